// Writes the seed corpus of the project reader: a few small projects of
// different pictures, bubbles and options. Usage: fuzz_project_seeds FOLDER
#include "Bildkern2.h"
#include "ProjectFile.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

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

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_project_seeds FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());

    struct Seed {
        const char* name;
        int width, height, bits, bubbles;
        bool pointSized;
    };
    const Seed seeds[] = {
        {"leer.plauderwolke", 4, 3, 24, 0, false},
        {"farbig.plauderwolke", 9, 7, 24, 3, false},
        {"palette.plauderwolke", 8, 8, 8, 2, true},
        {"einfarbig.plauderwolke", 17, 5, 1, 1, false},
    };
    int failures = 0;
    for (const Seed& s : seeds) {
        TProject project;
        project.Options.Font = QFont(QStringLiteral("Comic Sans MS"));
        if (s.pointSized)
            project.Options.Font.setPointSizeF(12.5);
        else
            project.Options.Font.setPixelSize(19);
        for (int i = 0; i < s.bubbles; ++i)
            project.Bubbles.push_back({{i, i, 5 + i, 4 + i, 8, 6},
                                       i == 1 ? TKeptText() : TKeptText(i == 0 ? "Hallo" : "Grüße\r\nZeile")});
        const TDib dib = picture(s.width, s.height, s.bits);
        QString reason;
        if (!WriteProjectFile(folder.filePath(QString::fromLatin1(s.name)), dib, project, &reason)) {
            std::fprintf(stderr, "fuzz_project_seeds: %s: %s\n", s.name, qPrintable(reason));
            ++failures;
        }
        deldib(dib);
    }
    return failures == 0 ? 0 : 1;
}
