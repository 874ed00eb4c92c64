#pragma once
// The frames of the view, one after the other: what the last frame drew, so
// that the next one composes anew only the part of the view that has
// changed. While a bubble follows the pointer only that bubble changes; the
// rest of the visible part would come out the same pixel for pixel, and the
// buffer already holds it.
#include "BubbleGeometry.h"
#include "TBubble.h"
#include "TBubbleLook.h"
#include "TDib.h"
#include "ViewComposer.h"

#include <QByteArray>
#include <QImage>
#include <QRect>

#include <optional>
#include <span>
#include <vector>

class TDynaArray;

class TViewFrame {
public:
    // Composes the rectangle Region of the view into Buffer, which gets
    // Region's size (its pixel (0, 0) is Region's top-left pixel), with the
    // same result as ComposeViewRegion. When Buffer still holds the last
    // frame composed here, untouched, for the same rectangle, picture and
    // options, and only bubbles differ, only the part of the view that those
    // bubbles covered then or cover now is composed again. The bubbles are
    // read in place; the list's cursor stays. Looks holds one look per
    // bubble (empty: all plain); a bubble whose look changes is a bubble
    // that differs. Returns the part composed (empty when nothing had
    // changed).
    QRect Compose(QImage& Buffer, const QRect& Region, const TDib& Picture, const TDynaArray& Bubbles,
                  const TViewOptions& Options, TCanvasState& Canvas, TViewCaches& Caches,
                  std::span<const TBubbleLook> Looks = {});

    // The next frame composes its whole rectangle.
    void Forget() { FKey.reset(); }

    // Every view pixel that a bubble at Place (its Text unused) may set, at
    // the page's options (their zoom) and its look's own style, drawn after
    // a bubble drawn with the pen PenBefore: shadow, figure and, when it has
    // text, the text box. And the pen it leaves to the bubble after it.
    static QRect BubbleExtent(const TBubble& Place, bool HasText, const TBubbleLook& Look, std::int32_t PenBefore,
                              const TViewOptions& PageOptions);
    static std::int32_t BubblePen(const TBubbleLook& Look, std::int32_t PenBefore,
                                  const TViewOptions& PageOptions);

private:
    // A bubble as the last frame drew it: where it lies, its text and its
    // look. With the same options and the same pen, the same record draws
    // the same pixels.
    struct TBubbleRecord {
        TBubble Place{};  // corners and tip; Text unused
        QByteArray Text;  // empty: no text
        TBubbleLook Look;
    };
    // Every pixel the bubble of this record may set, after a bubble drawn
    // with the pen PenBefore, at the page's options and its own style:
    // shadow, figure, text box.
    static QRect extentOf(const TBubbleRecord& Record, std::int32_t PenBefore, const TViewOptions& PageOptions);
    // The pen the bubble of this look is drawn with after one drawn with
    // PenBefore.
    static std::int32_t penOf(const TBubbleLook& Look, std::int32_t PenBefore, const TViewOptions& PageOptions);

    // Everything a frame depends on besides its bubbles: two frames with the
    // same key and the same bubbles are the same pixels.
    struct TFrameKey {
        qint64 BufferKey = 0;
        QRect Region;
        // The picture: its records and size (a new picture has new records).
        const void* PictureInfo = nullptr;
        const void* PictureBits = nullptr;
        const void* PicturePalette = nullptr;
        int PictureWidth = 0;
        int PictureHeight = 0;
        TViewOptions Options;
        std::int32_t PenWidth = 0; // the pen every bubble is drawn with
        friend bool operator==(const TFrameKey&, const TFrameKey&) = default;
    };

    std::optional<TFrameKey> FKey; // none: the next frame composes everything
    std::vector<TBubbleRecord> FBubbles;
};
