#pragma once
// Composition of one frame of the view: the picture scaled by the zoom, and
// every bubble of the list drawn over it (shadow, body, tail, text).
#include "FigureSpanCache.h"
#include "TDib.h"
#include "TextSpriteCache.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

class TDynaArray;


// The option values, as the controls hold them at the moment of composing.
struct TViewOptions {
    std::int32_t Zoom = 100;    // percent
    std::int32_t PenW = 2;      // outline width, picture pixels
    std::int32_t Pfeil = 10;    // tail width, percent of the centre-to-tip distance
    std::int32_t Schatten = 4;  // shadow offset, picture pixels
    std::int32_t Rand = 5;      // text margin, picture pixels
    bool Shadow = true;
    bool RoundRect = false;
    QColor Fill = Qt::white;
    QColor Outline = Qt::black;
    QFont Font;
    QColor FontColor = Qt::black;
};

// What the buffer's canvas keeps from one frame to the next: the pen width
// that a bubble with a negative scaled width goes on using, and the bubble
// texts and figures already drawn (shared by copies of the state).
struct TCanvasState {
    std::int32_t PenWidth = 1;
    std::shared_ptr<TTextSpriteCache> Texts = std::make_shared<TTextSpriteCache>();
    std::shared_ptr<TFigureSpanCache> Figures = std::make_shared<TFigureSpanCache>();
};

// Raised when the view buffer cannot have the size the view needs.
class TBufferSizeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The message for a view buffer of that size that cannot be had.
std::string BufferSizeMessage(std::int64_t Width, std::int64_t Height);

// The view size of a picture at a zoom, by the zoom rule; either side may be
// 0 or negative.
struct TViewSize {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
};
TViewSize ViewSizeFor(const TDib& Picture, std::int32_t Zoom);

// Gives the buffer the size (RGB32). An empty size gives a null buffer.
// Throws TBufferSizeError, with a German message for the user, when a buffer
// that large cannot be had; the buffer is then null.
void SizeViewBuffer(QImage& Buffer, const TViewSize& Size);

// Draws the whole picture onto the whole buffer, then walks the list from the
// oldest bubble to the newest and draws each. The walk ends with the list's
// current element on the last bubble. A null buffer is left alone.
void ComposeView(QImage& Buffer, const TDib& Picture, TDynaArray& Bubbles, const TViewOptions& Options,
                 TCanvasState& Canvas);
