// Writes the pictures of a long text in an ellipse into the folder given,
// composed as the window's view composes them at 100 %: before, laid out as
// the view always has (cut, with the mark the screen shows), and after, with
// "Mitte", "Zeilen folgen der Form" and "Schrift an Blase anpassen".
//
//   text_pictures docs/text
#include "Bildkern2.h"
#include "TBubble.h"
#include "TBubbleLook.h"
#include "TDynaArray.h"
#include "ViewComposer.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A sky over a meadow, in soft steps: something for the bubble to lie on.
TDib paintedPicture(int width, int height)
{
    TDib dib = newdib(width, height, 24, nullptr, 0);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const int y = height - 1 - row; // the picture's rows run bottom up
            const bool meadow = y > height * 3 / 4 + (x % 97) / 20;
            const int r = meadow ? 90 + y % 23 : 150 + y * 60 / height;
            const int g = meadow ? 150 + (x * 7 + y) % 31 : 190 + y * 40 / height;
            const int b = meadow ? 70 : 235;
            setpixel(dib, x, row, b | (g << 8) | (r << 16));
        }
    return dib;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: text_pictures <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    const char* const kText = "Hast du gesehen? Über der Wiese fliegen heute Abend ganz viele bunte Drachen, "
                              "und der größte ist ein roter Fisch!";
    TBubbleLook after;
    after.Kind = TBubbleKind::Speech;
    after.Style.Align = TTextAlign::Centre;
    after.Style.FollowShape = true;
    after.Style.FitFont = true;
    TBubbleLook before;
    before.Kind = TBubbleKind::Speech;
    struct TPictureCase {
        const char* File;
        TBubbleLook Look;
    };
    const TPictureCase cases[] = {{"vorher.png", before}, {"nachher.png", after}};
    TDib picture = paintedPicture(360, 240);
    TViewOptions options;
    options.Font = QFont(QStringLiteral("DejaVu Sans"));
    options.Font.setPixelSize(17);
    options.ShowOverflow = true; // as the window shows it
    int failed = 0;
    for (const TPictureCase& c : cases) {
        TBubble* current = nullptr;
        TDynaArray bubbles(sizeof(TBubble), reinterpret_cast<void**>(&current));
        auto* bubble = static_cast<TBubble*>(bubbles.Add());
        char* text = static_cast<char*>(std::malloc(std::strlen(kText) + 1));
        std::strcpy(text, kText);
        *bubble = TBubble{60, 20, 300, 160, 310, 220, text};
        const std::vector<TBubbleLook> looks{c.Look};
        TCanvasState canvas;
        TViewCaches caches;
        QImage view;
        SizeViewBuffer(view, ViewSizeFor(picture, options.Zoom));
        ComposeView(view, picture, bubbles, options, canvas, caches, looks);
        std::free(text);
        if (!view.save(folder.filePath(QString::fromLatin1(c.File)))) {
            std::fprintf(stderr, "cannot write %s\n", c.File);
            ++failed;
        }
    }
    deldib(picture);
    return failed == 0 ? 0 : 1;
}
