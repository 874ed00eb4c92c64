// Writes one picture per bubble kind into the folder given: a small painted
// picture with one bubble of that kind on it, composed as the view composes
// it at 100 % (shadow, outline, fill and text from the usual options).
//
//   kind_pictures docs/kinds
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

namespace {

// One picture to write: its file name inside the folder, the text the bubble carries, and the look
// that picks the bubble's kind.
struct TPictureCase {
    const char* File;
    const char* Text;
    TBubbleLook Look;
};

// Sets only kind, bow and tails; every other field of the look keeps what TBubbleLook starts with.
// The tails are moved in, not copied.
TBubbleLook lookOf(TBubbleKind kind, int bow = 0, std::vector<TTail> tails = {})
{
    TBubbleLook look;
    look.Kind = kind;
    look.Bow = bow;
    look.Tails = std::move(tails);
    return look;
}

} // namespace

int main(int argc, char** argv)
{
    // Made before anything else, since Qt's fonts and text drawing need a QGuiApplication.
    QGuiApplication app(argc, argv);
    // Exit code 2 means wrong usage; 1 means a folder or file could not be made.
    if (argc != 2) {
        std::fprintf(stderr, "usage: kind_pictures <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    // One case per kind. The last one repeats Speech, with a bow and one tail, to show bent tails.
    const TPictureCase cases[] = {
        {"sprechblase.png", "Sprechblase", lookOf(TBubbleKind::Speech)},
        {"kasten.png", "Kasten", lookOf(TBubbleKind::Box)},
        {"gedankenblase.png", "Gedankenblase", lookOf(TBubbleKind::Thought)},
        {"ruf.png", "Ruf!", lookOf(TBubbleKind::Shout)},
        {"fluestern.png", "Flüstern", lookOf(TBubbleKind::Whisper)},
        {"erzaehltext.png", "Erzähltext", lookOf(TBubbleKind::Caption)},
        {"gebogene-zipfel.png", "Zwei gebogene Zipfel", lookOf(TBubbleKind::Speech, 30, {{-140, 75, -25}})},
    };
    // One painted picture serves every case and is freed once, after the loop.
    TDib picture = PaintedPicture(360, 240);
    TViewOptions options;
    options.Font = QFont(QStringLiteral("DejaVu Sans"));
    options.Font.setPixelSize(17);
    int failed = 0;
    for (const TPictureCase& c : cases) {
        // Every case uses the same place, so pictures differ only in text and look. A failed write
        // is counted and the remaining cases are still written.
        if (!WriteBubblePicture(picture, options, TBubble{90, 25, 300, 145, 310, 210, nullptr}, c.Text, c.Look,
                                folder.filePath(QString::fromLatin1(c.File)))) {
            std::fprintf(stderr, "cannot write %s\n", c.File);
            ++failed;
        }
    }
    deldib(picture);
    return failed == 0 ? 0 : 1;
}
