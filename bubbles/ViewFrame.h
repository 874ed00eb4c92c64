#pragma once
// The frames of the view, one after the other: what the last frame drew, so
// that the next one composes anew only the part of the view that has
// changed. While a bubble follows the pointer only that bubble changes; the
// rest of the visible part would come out the same pixel for pixel, and the
// buffer already holds it.
#include "BubbleGeometry.h"
#include "TDib.h"
#include "ViewComposer.h"

#include <QByteArray>
#include <QImage>
#include <QRect>

#include <vector>

class TDynaArray;

class TViewFrame {
public:
    // Composes the rectangle Region of the view into Buffer, which gets
    // Region's size (its pixel (0, 0) is Region's top-left pixel), with the
    // same result as ComposeViewRegion. When Buffer still holds the last
    // frame composed here, untouched, for the same rectangle, picture and
    // options, and only bubbles differ, only the part of the view that those
    // bubbles covered then or cover now is composed again. The walk of the
    // list ends on its last bubble. Returns the part composed (empty when
    // nothing had changed).
    QRect Compose(QImage& Buffer, const QRect& Region, const TDib& Picture, TDynaArray& Bubbles,
                  const TViewOptions& Options, TCanvasState& Canvas, TViewCaches& Caches);

    // The next frame composes its whole rectangle.
    void Forget() { FValid = false; }

private:
    struct TBubbleRecord {
        TFigureStamp Figure;
        bool HasText = false;
        QByteArray Text;
        QRect Extent; // every pixel the bubble may set: shadow, figure, text box
    };
    // Records the bubbles as they are now; the pen width they leave goes to
    // PenWidthAfter.
    void recordBubbles(TDynaArray& Bubbles, const TViewOptions& Options, std::int32_t PenWidth,
                       std::vector<TBubbleRecord>& Records, std::int32_t& PenWidthAfter) const;

    bool FValid = false;
    qint64 FBufferKey = 0;
    QRect FRegion;
    // The picture: its records and size (a new picture has new records).
    const void* FPictureInfo = nullptr;
    const void* FPictureBits = nullptr;
    const void* FPicturePalette = nullptr;
    int FPictureWidth = 0;
    int FPictureHeight = 0;
    TViewOptions FOptions;
    std::vector<TBubbleRecord> FBubbles;
};
