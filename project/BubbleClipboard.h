#pragma once
// Bubbles on the clipboard. A copy puts the bubbles there twice: as bytes of
// a MIME type of the program's own, which a paste reads back whole (box,
// tip, text, kind, tails and own style), and as a picture of the bubbles
// alone on a transparent background, for other programs. The bytes are made
// of the records of the project file (docs/project-file.md).
#include "BubbleList.h"
#include "TViewOptions.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class QMimeData;

// "application/x-plauderwolke-bubbles".
QString BubblesMimeType();

// The most bytes and the most bubbles read back; more is refused unread.
constexpr qsizetype BubblesMostBytes = qsizetype(16) << 20;
constexpr std::uint32_t BubblesMostCount = 100000;
// The most pixels the picture of copied bubbles may have.
constexpr std::int64_t BubblesPictureMostPixels = std::int64_t(4096) * 4096;

// The bubbles, in their order, as bytes: the mark "plWB", the format version
// of the records (the oldest that holds the bubbles, as a project file is
// written), the bubble count, then each bubble as a project file of that
// version holds it. Empty when a bubble has a look that no project file holds
// (more tails or a stronger bend, see ProjectLooksFit).
QByteArray EncodeBubbles(std::span<const TKeptBubble> Bubbles);

// The bubbles of the bytes; none when the bytes are not bubbles of this
// program, are longer than BubblesMostBytes, hold more than
// BubblesMostCount bubbles, are damaged in any way (a value
// out of range, a text that is not UTF-8, short or surplus data), or come
// from a newer format version.
std::optional<std::vector<TKeptBubble>> DecodeBubbles(const QByteArray& Bytes);

// The picture of the bubbles alone, as the saved picture draws them (at
// 100 %, picture pixels) with the page's options and each bubble's own
// style, on a transparent background, cropped to the pixels they set
// (QImage::Format_ARGB32). TopLeft, when given, gets the picture pixel of
// its top-left corner. Null when there are no bubbles, or when the bubbles'
// bounds hold more than BubblesPictureMostPixels pixels.
QImage BubblesPicture(std::span<const TKeptBubble> Bubbles, const TViewOptions& PageOptions,
                      QPoint* TopLeft = nullptr);

// The clipboard data of a copy: the bytes under BubblesMimeType() and the
// picture as image data, each when there is one. The caller owns it
// (QClipboard::setMimeData takes it over).
QMimeData* NewBubblesMimeData(std::span<const TKeptBubble> Bubbles, const TViewOptions& PageOptions);

// The bubbles of clipboard data, when it holds bubbles of this program that
// DecodeBubbles reads.
std::optional<std::vector<TKeptBubble>> BubblesFromMimeData(const QMimeData& Data);
