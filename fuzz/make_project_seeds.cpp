// Writes the seed corpus of the project reader: a few small projects of
// different pictures, bubbles and options, of format 1 (plain bubbles),
// format 2 (bubbles of every kind, with further tails and bends) and format 3
// (bubbles with styles of their own, every value given in one of them, and
// the page's further options); and, when a second folder is given, the
// bubbles of each as they are put on the clipboard.
// Usage: fuzz_project_seeds FOLDER [CLIPBOARD-FOLDER]
#include "Bildkern2.h"
#include "BubbleClipboard.h"
#include "ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstddef>
#include <cstdio>
#include <utility>

namespace {

TDib picture(int width, int height, int bits)
{
    TDib dib = newdib(width, height, bits, nullptr, 0);
    if (bits <= 8) {
        for (int i = 0; i < (1 << bits); ++i)
            dib.Info->bmiColors[i] = platform::RGBQUAD{std::uint8_t(i * 3), std::uint8_t(i * 5), std::uint8_t(255 - i), 0};
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            setpixel(dib, x, y, x * 31 + y * 17);
    return dib;
}

// The own style of bubble Index: every value for the first, a few for the
// next ones, none for the fourth.
TBubbleStyle style(int index)
{
    TBubbleStyle s;
    switch (index % 4) {
    case 0:
        s.Outline = QColor(200, 10, 10);
        s.PenW = 3;
        s.Rand = 1;
        s.Shadow = true;
        s.Schatten = -2;
        s.RoundRect = true;
        s.FontColor = QColor(0, 0, 255);
        s.VAlign = TTextVAlign::Middle;
        s.FollowShape = true;
        s.FitFont = true;
        s.Smooth = true;
        s.ShadowColor = QColor(0, 0, 0, 128);
        s.ShadowBlur = 4;
        [[fallthrough]];
    case 1:
        s.Fill = QColor(255, 255, 180);
        s.Pfeil = 30;
        s.Font = QFont(QStringLiteral("Grüße Schrift"));
        s.Font->setPointSizeF(9.5);
        s.Font->setWeight(QFont::Bold);
        s.Font->setStyleName(QStringLiteral("Fett"));
        [[fallthrough]];
    case 2:
        s.Align = TTextAlign::Centre;
        break;
    default:
        break;
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_project_seeds FOLDER [CLIPBOARD-FOLDER]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());
    const QString clipboardFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (!clipboardFolder.isEmpty())
        QDir().mkpath(clipboardFolder);

    struct Seed {
        const char* name;
        int width, height, bits, bubbles;
        bool pointSized;
        int firstKind; // -1: plain bubbles; else the first bubble's kind, the next ones' following
        int styled = 0; // 0: no own styles; 1: styles of the bubbles; 2: and the page's further options
    };
    const Seed seeds[] = {
        {"leer.plauderwolke", 4, 3, 24, 0, false, -1, 0},
        {"farbig.plauderwolke", 9, 7, 24, 3, false, -1, 0},
        {"palette.plauderwolke", 8, 8, 8, 2, true, -1, 0},
        {"einfarbig.plauderwolke", 17, 5, 1, 1, false, -1, 0},
        {"arten.plauderwolke", 6, 5, 24, kBubbleKindCount, false, 0, 0},
        {"ruf.plauderwolke", 5, 4, 8, 2, true, int(TBubbleKind::Shout), 0},
        {"bogen.plauderwolke", 3, 3, 1, 1, false, int(TBubbleKind::Page), 0},
        {"stile.plauderwolke", 6, 4, 24, 4, false, -1, 1},
        {"stile-arten.plauderwolke", 4, 4, 8, 3, true, int(TBubbleKind::Thought), 1},
        {"seite.plauderwolke", 3, 2, 24, 1, true, -1, 2},
    };
    int failures = 0;
    for (const Seed& s : seeds) {
        TProject project;
        project.Options.Font = QFont(QStringLiteral("Comic Sans MS"));
        if (s.pointSized)
            project.Options.Font.setPointSizeF(12.5);
        else
            project.Options.Font.setPixelSize(19);
        for (int i = 0; i < s.bubbles; ++i) {
            TKeptBubble bubble{{i, i, 5 + i, 4 + i, 8, 6},
                               i == 1 ? TKeptText() : TKeptText(i == 0 ? "Hallo" : "Grüße\r\nZeile")};
            if (s.firstKind >= 0) {
                // Up to the most tails a file holds, bent either way, the
                // bends up to their limits.
                bubble.Look.Kind = static_cast<TBubbleKind>((s.firstKind + i) % kBubbleKindCount);
                bubble.Look.Bow = i % 2 == 0 ? -3 * i - 1 : ProjectLargestBow;
                for (std::size_t t = 0; t < (std::size_t(i) + 1) % (ProjectMostTails + 1); ++t)
                    bubble.Look.Tails.push_back(
                        {int(t) * 4 - 9, 7 - int(t) * 3, t == 2 ? -ProjectLargestBow : int(t)});
            }
            if (s.styled > 0)
                bubble.Look.Style = style(i);
            project.Bubbles.push_back(std::move(bubble));
        }
        if (s.styled > 1) {
            TViewOptions& o = project.Options;
            o.Align = TTextAlign::Right;
            o.VAlign = TTextVAlign::Middle;
            o.FollowShape = o.FitFont = o.Smooth = true;
            o.ShadowColor = QColor(20, 30, 40, 100);
            o.ShadowBlur = 6;
        }
        const TDib dib = picture(s.width, s.height, s.bits);
        QString reason;
        if (!WriteProjectFile(folder.filePath(QString::fromLatin1(s.name)), dib, project, &reason)) {
            std::fprintf(stderr, "fuzz_project_seeds: %s: %s\n", s.name, qPrintable(reason));
            ++failures;
        }
        deldib(dib);
        if (!clipboardFolder.isEmpty()) {
            QFile bubbles(QDir(clipboardFolder).filePath(QString::fromLatin1(s.name) + QStringLiteral(".blasen")));
            if (!bubbles.open(QIODevice::WriteOnly) || bubbles.write(EncodeBubbles(project.Bubbles)) < 0) {
                std::fprintf(stderr, "fuzz_project_seeds: %s: cannot write the clipboard seed\n", s.name);
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
