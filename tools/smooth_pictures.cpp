// Writes the README's pair of pictures of one page, its bubbles in several
// kinds: as drawn by default (sharp edges, hard black shadow) and with
// smooth edges and a soft shadow, composed as the saved picture is.
//
//   smooth_pictures docs/smooth
#include "Bildkern2.h"
#include "PaintedPicture.h"
#include "SavedPicture.h"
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

// One bubble of the page. Its text is copied onto the heap when it is added, because the bubble
// keeps a char pointer.
struct TPageBubble {
    TBubble Place;
    const char* Text;
    TBubbleKind Kind;
    int Bow;
};

} // namespace

int main(int argc, char** argv)
{
    // Made first, since Qt's fonts and text drawing need a QGuiApplication.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: smooth_pictures <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    // Three bubbles in different kinds, so both pictures show each kind's edges and shadow.
    const TPageBubble page[] = {
        {{20, 15, 200, 105, 120, 170, nullptr}, "Schön hier!", TBubbleKind::Speech, 25},
        {{230, 20, 400, 110, 330, 175, nullptr}, "Hm …", TBubbleKind::Thought, 0},
        {{250, 150, 410, 230, 200, 200, nullptr}, "Los!", TBubbleKind::Shout, 0},
    };
    // The array is handed the address of current, which the freeing loop at the end reads each
    // text through.
    TBubble* current = nullptr;
    TDynaArray bubbles(sizeof(TBubble), reinterpret_cast<void**>(&current));
    // Filled in the same order as bubbles, so the nth look belongs to the nth bubble added.
    std::vector<TBubbleLook> looks;
    for (const TPageBubble& b : page) {
        auto* bubble = static_cast<TBubble*>(bubbles.Add());
        *bubble = b.Place;
        // The copy outlives both compositions and is freed only after both files are written.
        bubble->Text = static_cast<char*>(std::malloc(std::strlen(b.Text) + 1));
        std::strcpy(bubble->Text, b.Text);
        TBubbleLook look;
        look.Kind = b.Kind;
        look.Bow = b.Bow;
        looks.push_back(look);
    }
    TDib picture = PaintedPicture(430, 250);
    TViewOptions options;
    options.Font = QFont(QStringLiteral("DejaVu Sans"));
    options.Font.setPixelSize(17);
    int failed = 0;
    // The same bubbles on the same picture are composed twice; only the edge and shadow options
    // change between the passes.
    for (const bool smooth : {false, true}) {
        options.Smooth = smooth;
        options.ShadowColor = smooth ? QColor(20, 30, 60, 140) : QColor(Qt::black);
        options.ShadowBlur = smooth ? 5 : 0;
        // Schatten is 6 for the smooth picture and 4 for the sharp one.
        options.Schatten = smooth ? 6 : 4;
        // Made anew in each pass, so the second composition starts from the same empty state as
        // the first.
        TCanvasState canvas;
        TViewCaches caches;
        const QImage composed = ComposePictureForSaving(picture, bubbles, options, canvas, caches, looks);
        const char* file = smooth ? "geglaettet.png" : "scharf.png";
        // A failed save is counted, and the other picture is still attempted.
        if (!composed.save(folder.filePath(QString::fromLatin1(file)))) {
            std::fprintf(stderr, "cannot write %s\n", file);
            ++failed;
        }
    }
    // Walks the array to free the heap copies of the texts.
    bubbles.First();
    while (bubbles.Next())
        std::free(current->Text);
    deldib(picture);
    // Exits with 1 if either picture could not be saved.
    return failed == 0 ? 0 : 1;
}
