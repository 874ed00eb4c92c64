// Writes the pictures of a long text in an ellipse into the folder given,
// composed as the window's view composes them at 100 %: before, laid out as
// the view always has (cut, with the mark the screen shows), and after, with
// "Mitte", "Zeilen folgen der Form" and "Schrift an Blase anpassen".
//
//   text_pictures docs/text
#include "Bildkern2.h"
#include "PaintedPicture.h"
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
    TDib picture = PaintedPicture(360, 240);
    TViewOptions options;
    options.Font = QFont(QStringLiteral("DejaVu Sans"));
    options.Font.setPixelSize(17);
    options.ShowOverflow = true; // as the window shows it
    int failed = 0;
    for (const TPictureCase& c : cases) {
        if (!WriteBubblePicture(picture, options, TBubble{60, 20, 300, 160, 310, 220, nullptr}, kText, c.Look,
                                folder.filePath(QString::fromLatin1(c.File)))) {
            std::fprintf(stderr, "cannot write %s\n", c.File);
            ++failed;
        }
    }
    deldib(picture);
    return failed == 0 ? 0 : 1;
}
