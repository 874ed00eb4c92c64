/*
 * Copies bubbles to and from the clipboard in two forms. EncodeBubbles writes a head of mark,
 * format version and count with TBigEndianWriter, then each bubble's project record. DecodeBubbles
 * checks size, mark, version and count before it reads the records back with TBigEndianReader, and
 * it refuses bytes left over. BubblesPicture puts the bubbles into a TOwnList of their own and
 * composes them twice over a one-pixel picture, once over black and once over white; it derives
 * the transparent picture from the pair. NewBubblesMimeData and BubblesFromMimeData wrap both
 * forms in QMimeData under BubblesMimeType.
 */
#include "BubbleClipboard.h"

#include "Bildkern2.h"
#include "ProjectRecords.h"
#include "TDynaArray.h"
#include "ViewComposer.h"
#include "ViewFrame.h"

#include <QMimeData>

#include <algorithm>
#include <cstring>

namespace {

// Compared with the first four bytes in DecodeBubbles; the array has no terminating zero, so
// sizeof Mark is 4.
constexpr char Mark[4] = {'p', 'l', 'W', 'B'};
// The mark, the version and the count.
constexpr std::size_t HeadBytes = 4 + 4 + 4;

// A list of the bubbles of its own, with their texts, freed when it goes.
class TOwnList {
public:
    // FCurrent is declared before FList, so its initialiser has run before the list receives its
    // address.
    explicit TOwnList(std::span<const TKeptBubble> bubbles)
        : FList(sizeof(TBubble), reinterpret_cast<void**>(&FCurrent))
    {
        // InsertBubbles' result is kept so that callers can check Filled before they draw the
        // list.
        FFilled = InsertBubbles(FList, 0, bubbles);
    }
    // ClearBubbles frees the bubbles and texts that InsertBubbles made; copying is deleted so that
    // this happens once per list.
    ~TOwnList() { ClearBubbles(FList); }
    TOwnList(const TOwnList&) = delete;
    TOwnList& operator=(const TOwnList&) = delete;

    bool Filled() const { return FFilled; }
    const TDynaArray& List() const { return FList; }

private:
    TBubble* FCurrent = nullptr;
    TDynaArray FList;
    bool FFilled = false;
};

// The view of the bubbles over a picture all of one colour, for the
// rectangle Region of the view.
QImage composedOver(QRgb background, const QRect& region, const TOwnList& list, std::span<const TBubbleLook> looks,
                    const TViewOptions& options)
{
    // RGB32 has no alpha: each composition is opaque, and BubblesPicture recovers the transparency
    // by comparing the two backgrounds.
    QImage buffer(region.size(), QImage::Format_RGB32);
    if (buffer.isNull())
        return buffer;
    buffer.fill(background);
    // The picture is drawn at the view's corner only; elsewhere the buffer's
    // fill is the background.
    TDib picture = newdib(1, 1, 24, nullptr, 0);
    if (picture.Bits == nullptr)
        return QImage();
    // The mask keeps red, green and blue and drops the alpha byte, so the single pixel has the
    // same colour as the fill.
    setpixel(picture, 0, 0, int(background & 0xFFFFFF));
    TCanvasState canvas;
    TViewCaches caches;
    // Region's top-left is the view position of the buffer's first pixel, so the bounds measured
    // in BubblesPicture select the part of the view the bubbles cover. A fresh canvas state and
    // fresh caches keep the two compositions alike.
    ComposeViewRegion(buffer, region.topLeft(), picture, list.List(), options, canvas, caches, looks);
    deldib(picture);
    return buffer;
}

} // namespace

QString BubblesMimeType()
{
    return QStringLiteral("application/x-plauderwolke-bubbles");
}

QByteArray EncodeBubbles(std::span<const TKeptBubble> Bubbles)
{
    // A single look that no project record holds makes the whole copy fail with empty bytes, which
    // NewBubblesMimeData then leaves out.
    if (!std::all_of(Bubbles.begin(), Bubbles.end(), [](const TKeptBubble& b) { return LookFitsProject(b.Look); }))
        return QByteArray();
    // Every WriteBubbleRecord gets this same version, so all records match the version in the
    // head.
    const std::uint32_t version = LeastVersionFor(Bubbles);
    TBigEndianWriter w;
    w.raw(QByteArray(Mark, sizeof Mark));
    w.u32(version);
    w.u32(static_cast<std::uint32_t>(Bubbles.size()));
    for (const TKeptBubble& b : Bubbles)
        WriteBubbleRecord(w, b, version);
    return w.result();
}

std::optional<std::vector<TKeptBubble>> DecodeBubbles(const QByteArray& Bytes)
{
    // Cheap checks before any parsing: too long, too short for mark, version and count, or a
    // different mark.
    if (Bytes.size() > BubblesMostBytes || std::size_t(Bytes.size()) < HeadBytes
        || std::memcmp(Bytes.constData(), Mark, sizeof Mark) != 0)
        return std::nullopt;
    // The reader starts after the mark, so it sees only the version, the count and the records.
    TBigEndianReader r(reinterpret_cast<const std::uint8_t*>(Bytes.constData()) + sizeof Mark,
                       std::size_t(Bytes.size()) - sizeof Mark);
    const std::uint32_t version = r.u32();
    const std::uint32_t count = r.u32();
    // The count is also bounded by the bytes left. With 100 bytes left and a least record of 20
    // bytes, more than 5 bubbles cannot fit, so the vector below is never sized by a count the
    // data cannot hold.
    if (r.Failed() || version == 0 || version > ProjectFormatVersion || count > BubblesMostCount
        || count > r.Left() / LeastBubbleBytes(version))
        return std::nullopt;
    std::vector<TKeptBubble> bubbles(count);
    for (TKeptBubble& b : bubbles) {
        if (ReadBubbleRecord(r, b, version) != TProjectError::None)
            return std::nullopt;
    }
    // Bytes after the last record count as damage.
    if (r.Left() != 0)
        return std::nullopt;
    return bubbles;
}

QImage BubblesPicture(std::span<const TKeptBubble> Bubbles, const TViewOptions& PageOptions, QPoint* TopLeft)
{
    TViewOptions options = PageOptions;
    // At 100 % one picture pixel is one view pixel, so bounds, buffer and TopLeft share one scale.
    options.Zoom = 100;
    std::vector<TBubbleLook> looks;
    looks.reserve(Bubbles.size());
    // Every pixel the bubbles may set, with the pens they are drawn with one
    // after the other; a blurred shadow may reach further by its blur.
    QRect bounds;
    // Starts at a fresh canvas's pen width; BubblePen gives the pen that the next bubble starts
    // with.
    std::int32_t pen = TCanvasState{}.PenWidth;
    std::int32_t blur = std::max(options.ShadowBlur, 0);
    for (const TKeptBubble& b : Bubbles) {
        looks.push_back(b.Look);
        const TBubbleShape& s = b.Shape;
        // A TBubble without text, built only so that BubbleExtent can measure the shape; whether
        // there is text is passed on its own.
        const TBubble place{s.Left, s.Top, s.Right, s.Bottom, s.TipX, s.TipY, nullptr};
        bounds |= TViewFrame::BubbleExtent(place, b.Text && !b.Text->empty(), b.Look, pen, options);
        pen = TViewFrame::BubblePen(b.Look, pen, options);
        blur = std::max(blur, b.Look.Style.ShadowBlur.value_or(0));
    }
    blur = std::min(blur, ProjectLargestBlur);
    // Capped blur plus one pixel on each side: with a blur of 8, bounds of 100×50 grow to 118×68.
    bounds.adjust(-blur - 1, -blur - 1, blur + 1, blur + 1);
    // Empty bounds, as with no bubbles, or too many pixels give a null picture before anything is
    // drawn.
    if (bounds.isEmpty() || std::int64_t(bounds.width()) * bounds.height() > BubblesPictureMostPixels)
        return QImage();
    const TOwnList list(Bubbles);
    if (!list.Filled())
        return QImage();

    // Over black a pixel of opacity a and colour c is a·c, over white
    // a·c + (1 − a)·255: the two give the opacity and the premultiplied colour.
    const QImage black = composedOver(qRgb(0, 0, 0), bounds, list, looks, options);
    const QImage white = composedOver(qRgb(255, 255, 255), bounds, list, looks, options);
    QImage picture(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    if (black.isNull() || white.isNull() || picture.isNull())
        return QImage();
    int left = bounds.width(), top = bounds.height(), right = -1, bottom = -1;
    for (int y = 0; y < bounds.height(); ++y) {
        const auto* overBlack = reinterpret_cast<const QRgb*>(black.constScanLine(y));
        const auto* overWhite = reinterpret_cast<const QRgb*>(white.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < bounds.width(); ++x) {
            const QRgb b = overBlack[x], w = overWhite[x];
            // Example: colour 200 at half opacity gives 100 over black and 228 over white; the
            // difference is 128, so alpha is 127. Taking the least difference of the three
            // channels gives the highest alpha, and the clamp catches a pixel that is darker over
            // white.
            const int alpha = std::clamp(
                255 - std::min({qRed(w) - qRed(b), qGreen(w) - qGreen(b), qBlue(w) - qBlue(b)}), 0, 255);
            // Premultiplied channels may not exceed alpha, so the over-black colour is capped at
            // alpha.
            out[x] = qRgba(std::min(qRed(b), alpha), std::min(qGreen(b), alpha), std::min(qBlue(b), alpha), alpha);
            // Tracks the box of the pixels with any opacity, for the crop below.
            if (alpha != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return QImage();
    if (TopLeft != nullptr)
        *TopLeft = bounds.topLeft() + QPoint(left, top);
    // Cropped to that box and converted from premultiplied to straight ARGB32.
    return picture.copy(left, top, right - left + 1, bottom - top + 1).convertToFormat(QImage::Format_ARGB32);
}

QMimeData* NewBubblesMimeData(std::span<const TKeptBubble> Bubbles, const TViewOptions& PageOptions)
{
    // Returned even when neither form could be made, so the copy then puts empty data on the
    // clipboard.
    auto* data = new QMimeData;
    const QByteArray bytes = EncodeBubbles(Bubbles);
    if (!bytes.isEmpty())
        data->setData(BubblesMimeType(), bytes);
    const QImage picture = BubblesPicture(Bubbles, PageOptions);
    if (!picture.isNull())
        data->setImageData(picture);
    return data;
}

std::optional<std::vector<TKeptBubble>> BubblesFromMimeData(const QMimeData& Data)
{
    if (!Data.hasFormat(BubblesMimeType()))
        return std::nullopt;
    // The bytes go through every check of DecodeBubbles, whatever program put them there.
    return DecodeBubbles(Data.data(BubblesMimeType()));
}
