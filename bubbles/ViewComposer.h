#pragma once
// Composition of one frame of the view, or of a rectangle of it: the picture
// scaled by the zoom, and every bubble of the list drawn over it (shadow,
// body, tail, text).
#include "BubbleFigure.h"
#include "BubbleGeometry.h"
#include "FigureSpanCache.h"
#include "TBubbleLook.h"
#include "TDib.h"
#include "TextSpriteCache.h"
#include "TViewOptions.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRgb>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

class TDynaArray;



// The figures one bubble draws, as built from its geometry, its look and the
// options: the shadow (when shown) and the body with its tails. Equal stamps
// draw the same pixels.
struct TFigureStamp {
    std::optional<TBubbleFigure> Shadow;
    TBubbleFigure Body;
    friend bool operator==(const TFigureStamp&, const TFigureStamp&) = default;
};
TFigureStamp FigureStampOf(const TBubbleGeometry& Geometry, const TViewOptions& Options,
                           const TLookGeometry& Look = {});

// What the buffer's canvas carries from one frame to the next: the pen
// width, which a bubble with a negative scaled width goes on using.
struct TCanvasState {
    std::int32_t PenWidth = 1;
};

// What the view holds from one frame to the next only to compose faster; the
// pixels are the same without it. The caches of bubble texts and figures
// (shared by copies of this struct), and each bubble's figures as a frame
// last drew them. A figure that is the same as then is drawn through the
// figure cache; one that has changed (the bubble that follows the pointer,
// every bubble after a zoom change) is drawn directly, since it is likely to
// change again.
struct TViewCaches {
    std::shared_ptr<TTextSpriteCache> Texts = std::make_shared<TTextSpriteCache>();
    std::shared_ptr<TFigureSpanCache> Figures = std::make_shared<TFigureSpanCache>();
    std::vector<TFigureStamp> LastFigures;
};

// Raised when a buffer for a whole view (or picture) cannot be had.
class TBufferSizeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The view size of a picture at a zoom, by the zoom rule; either side may be
// 0 or negative.
struct TViewSize {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
};
TViewSize ViewSizeFor(const TDib& Picture, std::int32_t Zoom);

// Gives the buffer the size (RGB32), for a whole view. An empty size gives a
// null buffer. Throws TBufferSizeError when a buffer that large cannot be
// had; the buffer is then null.
void SizeViewBuffer(QImage& Buffer, const TViewSize& Size);

// Composes the rectangle of the view that Buffer holds: Buffer's pixel (0, 0)
// is view pixel Origin. The whole picture is drawn onto the whole view (the
// view size at the zoom), of which only the rectangle is worked out; then the
// bubbles are drawn from the oldest to the newest, each with the geometry of
// the whole view. Every pixel is the one that composing the whole view gives
// it. The bubbles are read in place: the list's cursor and its owner's mirror
// of the current element stay as they were. A null buffer is left alone.
// Frame, when given, is the rectangle of a frame of which Buffer holds a
// part: the texts are then cached as that frame shows them, for the next
// part of it to reuse. Looks holds each bubble's look, one per bubble in the
// list's order (empty: every bubble plain).
void ComposeViewRegion(QImage& Buffer, QPoint Origin, const TDib& Picture, const TDynaArray& Bubbles,
                       const TViewOptions& Options, TCanvasState& Canvas, TViewCaches& Caches,
                       std::span<const TBubbleLook> Looks = {}, const QRect& Frame = QRect());

// The whole view in a buffer of the view's size.
void ComposeView(QImage& Buffer, const TDib& Picture, const TDynaArray& Bubbles, const TViewOptions& Options,
                 TCanvasState& Canvas, TViewCaches& Caches, std::span<const TBubbleLook> Looks = {});
