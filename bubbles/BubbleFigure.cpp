#include "BubbleFigure.h"

#include "BubbleOutline.h"
#include "SmoothFigure.h"

#include <QHashFunctions>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

namespace {

// Corner ellipse of a rounded body: 20 x 20 view pixels at every zoom.
constexpr qreal kCornerRadius = kFigureCornerRadius;

// The box spanned by two corners, whichever way round, shifted.
QRectF spannedBox(const TViewBox& box, TViewPoint offset)
{
    const qreal ox = offset.X, oy = offset.Y;
    const qreal left = std::min(box.Left, box.Right);
    const qreal top = std::min(box.Top, box.Bottom);
    return QRectF(left + ox, top + oy, std::abs(qreal(box.Right) - box.Left), std::abs(qreal(box.Bottom) - box.Top));
}

void drawShape(QPainter& painter, bool roundRect, const QRectF& box, qreal cornerRadius = kCornerRadius)
{
    if (roundRect)
        painter.drawRoundedRect(box, cornerRadius, cornerRadius, Qt::AbsoluteSize);
    else
        painter.drawEllipse(box);
}

// A body with a one-pixel outline is drawn from its rows rather than by
// stroking: a stroked hairline and a filled shape of the same box cover
// different pixels, so a covering shape filled on the box would paint over
// parts of the outline, and stop short of it elsewhere. Here the body is the
// set of pixels whose centres lie inside its shape inscribed in the pixels
// of its box (Width x Height pixels, both ways round the same); its outline
// is every pixel of that set with a neighbour outside it (to the left, right,
// above or below), its inside is the rest. The inside touches the picture
// nowhere, so covering exactly the inside keeps the outline closed.
class TThinBody {
public:
    TThinBody(std::int64_t width, std::int64_t height, bool roundRect)
        : FWidth(width), FHeight(height)
    {
        // The corner ellipse of a rounded body, 20 x 20 around its outline's
        // centre line, is 21 x 21 pixels; at most the whole side.
        const double radius = roundRect ? kCornerRadius + 0.5 : std::numeric_limits<double>::infinity();
        FRadiusX = std::min(radius, width / 2.0);
        FRadiusY = std::min(radius, height / 2.0);
    }

    // The first pixel of row `row` (0 .. height - 1) that belongs to the
    // body; the row is symmetric, its last pixel is width - 1 - first.
    std::int64_t First(std::int64_t row) const
    {
        const double centre = row + 0.5;
        double fromCorner = 0; // how far the row lies into a corner, vertically
        if (centre < FRadiusY)
            fromCorner = FRadiusY - centre;
        else if (centre > FHeight - FRadiusY)
            fromCorner = centre - (FHeight - FRadiusY);
        if (fromCorner <= 0)
            return 0;
        // How far the edge lies inside the corner's side: rx (1 - sqrt(1 - t²)),
        // written so that it stays exact for huge radii.
        const double t = std::min(fromCorner / FRadiusY, 1.0);
        const double inset = FRadiusX * t * t / (1.0 + std::sqrt(1.0 - t * t));
        // The pixel whose centre lies on the edge belongs to the body.
        const auto first = static_cast<std::int64_t>(std::ceil(inset - 0.5 - 1e-7));
        // Every row of the box holds at least its middle pixel(s).
        return std::clamp<std::int64_t>(first, 0, (FWidth - 1) / 2);
    }

    // The first inside pixel of the row; the inside is empty when it lies
    // beyond the middle.
    std::int64_t FirstInside(std::int64_t row) const
    {
        if (row <= 0 || row >= FHeight - 1)
            return FWidth;
        return std::max({First(row) + 1, First(row - 1), First(row + 1)});
    }

    std::int64_t Width() const { return FWidth; }
    std::int64_t Height() const { return FHeight; }

private:
    std::int64_t FWidth, FHeight;
    double FRadiusX, FRadiusY;
};

// Fills the pixels first .. last (inclusive) of rows top .. bottom, clipped
// to the area (which keeps every coordinate within the painter's range).
void fillPixels(QPainter& painter, const QRect& area, std::int64_t first, std::int64_t last, std::int64_t top,
                std::int64_t bottom, const QColor& colour)
{
    first = std::max<std::int64_t>(first, area.left());
    last = std::min<std::int64_t>(last, area.right());
    top = std::max<std::int64_t>(top, area.top());
    bottom = std::min<std::int64_t>(bottom, area.bottom());
    if (first > last || top > bottom)
        return;
    painter.fillRect(QRect(static_cast<int>(first), static_cast<int>(top), static_cast<int>(last - first + 1),
                           static_cast<int>(bottom - top + 1)),
                     colour);
}

// Draws a thin body with the box's pixels from (left, top): its outline in
// one colour and its inside in another, either left out when null. Rows that
// look alike are filled together; an outline and inside of one colour are
// filled as one.
void drawThinBody(QPainter& painter, const TThinBody& body, std::int64_t left, std::int64_t top,
                  const QColor* outline, const QColor* inside)
{
    QRect area(INT_MIN / 2, INT_MIN / 2, INT_MAX, INT_MAX);
    if (const std::optional<QRect> paintable = PaintableArea(painter))
        area = *paintable;
    const std::int64_t firstRow = std::max<std::int64_t>(0, std::int64_t(area.top()) - top);
    const std::int64_t lastRow = std::min<std::int64_t>(body.Height() - 1, std::int64_t(area.bottom()) - top);
    const std::int64_t last = body.Width() - 1;
    const bool oneColour = outline != nullptr && inside != nullptr && *outline == *inside;

    // A band of rows with the same first pixel and first inside pixel.
    std::int64_t bandFrom = firstRow, bandFirst = 0, bandInside = 0;
    const auto flush = [&](std::int64_t bandTo) {
        if (bandTo < bandFrom)
            return;
        const std::int64_t y0 = top + bandFrom, y1 = top + bandTo;
        const bool hasInside = 2 * bandInside <= last;
        if (oneColour || (outline != nullptr && !hasInside)) {
            fillPixels(painter, area, left + bandFirst, left + last - bandFirst, y0, y1, *outline);
            return;
        }
        if (outline != nullptr) {
            fillPixels(painter, area, left + bandFirst, left + bandInside - 1, y0, y1, *outline);
            fillPixels(painter, area, left + last - bandInside + 1, left + last - bandFirst, y0, y1, *outline);
        }
        if (inside != nullptr && hasInside)
            fillPixels(painter, area, left + bandInside, left + last - bandInside, y0, y1, *inside);
    };
    for (std::int64_t row = firstRow; row <= lastRow; ++row) {
        const std::int64_t first = body.First(row);
        const std::int64_t firstInside = body.FirstInside(row);
        if (row == firstRow || first != bandFirst || firstInside != bandInside) {
            flush(row - 1);
            bandFrom = row;
            bandFirst = first;
            bandInside = firstInside;
        }
    }
    flush(lastRow);
}

// A figure of any other kind is drawn as one area: body and tails joined, so
// that its edge is the one outline, with no seam where a tail meets the body.
// With a one-pixel pen the area is the set of pixels whose centres lie in it,
// its outline every pixel of the set with a neighbour outside it (left,
// right, above or below) and its inside the rest, as for a thin body: the
// outline is closed at every zoom. A dashed outline keeps the pixels of that
// outline that a dashed line along the edge, three pixels wide, crosses;
// the others show the inside colour.
constexpr std::int64_t kLargestThinArea = std::int64_t(16) * 1024 * 1024;

bool drawThinArea(QPainter& painter, const QPainterPath& area, const TFigureBounds& bounds, const QColor& outline,
                  const QColor& inside, bool dashed)
{
    const std::optional<QRect> paintable = PaintableArea(painter);
    if (!paintable)
        return false;
    const std::int64_t left = std::max<std::int64_t>(bounds.Left, paintable->left());
    const std::int64_t top = std::max<std::int64_t>(bounds.Top, paintable->top());
    const std::int64_t right = std::min<std::int64_t>(bounds.Right, std::int64_t(paintable->right()) + 1);
    const std::int64_t bottom = std::min<std::int64_t>(bounds.Bottom, std::int64_t(paintable->bottom()) + 1);
    if (left >= right || top >= bottom)
        return true; // nothing of it can show
    if ((right - left + 2) * (bottom - top + 2) > kLargestThinArea)
        return false;
    // The pixels of the rectangle and one more on every side (to tell the
    // outline), with (left - 1, top - 1) at (0, 0).
    const int width = static_cast<int>(right - left + 2), height = static_cast<int>(bottom - top + 2);
    const auto rendered = [&](const QPen& pen, const QBrush& brush) {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(qreal(1 - left), qreal(1 - top));
        p.setPen(pen);
        p.setBrush(brush);
        p.drawPath(area);
        return image;
    };
    // The area filled and its edge drawn as a one-pixel line (which keeps
    // sharp tips that hold no pixel centre), with any pixels they enclose.
    const QImage drawn = rendered(QPen(Qt::white, 0), Qt::white);
    if (drawn.isNull())
        return false;
    std::vector<std::uint8_t> set(static_cast<std::size_t>(width) * height, 1);
    {
        std::vector<std::size_t> stack;
        const auto reach = [&](int x, int y) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            if (set[i] != 0 && reinterpret_cast<const std::uint32_t*>(drawn.constScanLine(y))[x] == 0) {
                set[i] = 0;
                stack.push_back(i);
            }
        };
        for (int x = 0; x < width; ++x) {
            reach(x, 0);
            reach(x, height - 1);
        }
        for (int y = 0; y < height; ++y) {
            reach(0, y);
            reach(width - 1, y);
        }
        while (!stack.empty()) {
            const std::size_t i = stack.back();
            stack.pop_back();
            const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
            if (x > 0)
                reach(x - 1, y);
            if (x + 1 < width)
                reach(x + 1, y);
            if (y > 0)
                reach(x, y - 1);
            if (y + 1 < height)
                reach(x, y + 1);
        }
    }
    QImage dashes;
    if (dashed) {
        QPen line(Qt::white, 3, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        line.setDashPattern(
            {FigureDashPattern()[0] * 5.0 / 9.0, FigureDashPattern()[1] * 5.0 / 9.0}); // 5 on, 3 off
        dashes = rendered(line, Qt::NoBrush);
    }
    const auto in = [&](int x, int y) { return set[static_cast<std::size_t>(y) * width + x] != 0; };
    for (int y = 1; y < height - 1; ++y) {
        // Runs of outline (1) and inside (2) along the row.
        int runStart = 1, runKind = 0;
        const auto flush = [&](int end) {
            if (runKind != 0)
                fillPixels(painter, QRect(INT_MIN / 2, INT_MIN / 2, INT_MAX, INT_MAX), left - 1 + runStart,
                           left - 1 + end - 1, top - 1 + y, top - 1 + y, runKind == 1 ? outline : inside);
        };
        for (int x = 1; x < width - 1; ++x) {
            int kind = 0;
            if (in(x, y)) {
                const bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
                kind = edge && (!dashed || reinterpret_cast<const std::uint32_t*>(dashes.constScanLine(y))[x] != 0)
                           ? 1
                           : 2;
            }
            if (kind != runKind) {
                flush(x);
                runStart = x;
                runKind = kind;
            }
        }
        flush(width - 1);
    }
    return true;
}

void drawJoinedFigure(QPainter& painter, const TBubbleFigure& f)
{
    const QPainterPath area = FigureOutlinePath(f);
    const QColor pen = QColor::fromRgba(f.Pen);
    const QColor brush = QColor::fromRgba(f.Brush);
    const bool dashed = f.Dashed != 0;
    if (f.PenWidth <= 1
        && drawThinArea(painter, area, BubbleFigureBounds(f), pen, f.Pen == f.Brush ? pen : brush, dashed))
        return;
    QPen outline(pen, f.PenWidth, Qt::SolidLine, Qt::RoundCap,
                 f.Shape == TBodyShape::Rect ? Qt::MiterJoin : Qt::RoundJoin);
    if (dashed) {
        outline.setCapStyle(Qt::FlatCap);
        outline.setDashPattern(FigureDashPattern());
    }
    painter.setPen(outline);
    painter.setBrush(brush);
    painter.drawPath(area);
}

} // namespace

static_assert(std::has_unique_object_representations_v<TBubbleFigure>,
              "a figure's bytes must be its members alone for the hash to read them");

std::size_t qHash(const TBubbleFigure& Figure, std::size_t Seed) noexcept
{
    return qHashBits(&Figure, sizeof Figure, Seed);
}

TBubbleFigure BubbleFigureOf(const TBubbleGeometry& g, bool RoundRect, QRgb Pen, QRgb Brush, TViewPoint Offset)
{
    return {g.PenWidth, g.Box,  g.Inset,
            g.Tip,      g.Base1, g.Base2,
            RoundRect ? TBodyShape::RoundRect : TBodyShape::Ellipse,
            Pen,        Brush,  Offset};
}

TBubbleFigure BubbleFigureOf(const TBubbleGeometry& g, const TLookGeometry& Look, bool RoundRect, QRgb Pen,
                             QRgb Brush, TViewPoint Offset)
{
    TBubbleFigure f = BubbleFigureOf(g, RoundRect, Pen, Brush, Offset);
    switch (Look.Kind) {
    case TBubbleKind::Page:
        break;
    case TBubbleKind::Speech:
    case TBubbleKind::Whisper:
        f.Shape = TBodyShape::Ellipse;
        break;
    case TBubbleKind::Box:
        f.Shape = TBodyShape::RoundRect;
        break;
    case TBubbleKind::Thought:
        f.Shape = TBodyShape::Cloud;
        break;
    case TBubbleKind::Shout:
        f.Shape = TBodyShape::Burst;
        break;
    case TBubbleKind::Caption:
        f.Shape = TBodyShape::Rect;
        break;
    }
    f.Dashed = Look.Kind == TBubbleKind::Whisper ? 1 : 0;
    f.Lobes = Look.Lobes;
    if (f.Shape == TBodyShape::Rect) {
        // No tail: the own tail's points rest on the centre.
        f.Tip = f.Base1 = f.Base2 = g.Centre;
        return f;
    }
    f.Bow = Look.OwnBow;
    f.TailCount = std::clamp(Look.FurtherCount, 0, kMaxFurtherTails);
    for (int i = 0; i < f.TailCount; ++i)
        f.Tails[i] = Look.Further[i];
    return f;
}

bool IsClassicFigure(const TBubbleFigure& f)
{
    if ((f.Shape != TBodyShape::Ellipse && f.Shape != TBodyShape::RoundRect) || f.Dashed != 0 || f.Bow != 0)
        return false;
    for (int i = 0; i < f.TailCount; ++i) {
        if (f.Tails[i].Bow != 0)
            return false;
    }
    return true;
}

// In one colour (the shadow) a body with a wide pen is stroked and filled in
// that colour, so that it covers exactly the pixels of the body drawn in two:
// a shape grown by half the pen and filled would be cheaper, but the outer
// edge of a wide stroke round an ellipse is no ellipse, and the grown one
// shows beside the body where the shadow lies under it. A thin body is its
// pixels in one colour; and the covering shape would change nothing.
void DrawBubbleFigure(QPainter& Painter, const TBubbleFigure& f)
{
    if (DrawsAsSprite(f)) {
        DrawFigureSprite(Painter, f);
        return;
    }
    if (!IsClassicFigure(f)) {
        drawJoinedFigure(Painter, f);
        return;
    }
    const bool roundRect = f.Shape == TBodyShape::RoundRect;
    const QColor pen = QColor::fromRgba(f.Pen);
    const QColor brush = QColor::fromRgba(f.Brush);
    const bool oneColour = f.Pen == f.Brush;
    // A pen of width 0 or 1 draws a one-pixel outline.
    const bool thin = f.PenWidth <= 1;
    const std::int64_t bodyLeft = std::int64_t(std::min(f.Box.Left, f.Box.Right)) + f.Offset.X;
    const std::int64_t bodyTop = std::int64_t(std::min(f.Box.Top, f.Box.Bottom)) + f.Offset.Y;
    const TThinBody body(std::abs(std::int64_t(f.Box.Right) - f.Box.Left) + 1,
                         std::abs(std::int64_t(f.Box.Bottom) - f.Box.Top) + 1, roundRect);

    if (thin) {
        // An opaque inside is painted once, by the covering shape below.
        const bool insideNow = oneColour || qAlpha(f.Brush) != 255;
        drawThinBody(Painter, body, bodyLeft, bodyTop, &pen, insideNow ? &brush : nullptr);
    } else if (oneColour) {
        // Stroking a curve too tight for the pen leaves pinholes only inside
        // the stroke, where the fill of the same colour lies.
        Painter.setPen(QPen(pen, f.PenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        Painter.setBrush(pen);
        drawShape(Painter, roundRect, spannedBox(f.Box, f.Offset));
    } else {
        // A pen wider than the body leaves it no inside, and stroking a curve
        // that tight leaves pinholes of the picture in the middle. The shape
        // grown by a little less than half the pen lies within the stroke:
        // filled in the pen colour beforehand it shows only through those.
        if (2 * std::int64_t(f.PenWidth / 2) > std::min(body.Width(), body.Height()) - 1) {
            const qreal grow = f.PenWidth / 2.0 - 0.5;
            Painter.setPen(Qt::NoPen);
            Painter.setBrush(pen);
            drawShape(Painter, roundRect, spannedBox(f.Box, f.Offset).adjusted(-grow, -grow, grow, grow),
                      kCornerRadius + grow);
        }
        Painter.setPen(QPen(pen, f.PenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        Painter.setBrush(brush);
        drawShape(Painter, roundRect, spannedBox(f.Box, f.Offset));
    }

    // Each tail is one closed path, stroked and filled in one operation.
    Painter.setPen(QPen(pen, f.PenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    Painter.setBrush(brush);
    const auto moved = [&f](TViewPoint p) { return QPointF(qreal(p.X) + f.Offset.X, qreal(p.Y) + f.Offset.Y); };
    for (int i = 0; i < FigureTailCount(f); ++i) {
        const TTailGeometry t = FigureTail(f, i);
        const QPointF tail[] = {moved(t.Base1), moved(t.Tip), moved(t.Base2)};
        Painter.drawPolygon(tail, 3);
    }

    // The covering shape hides the part of the tail inside the body, so that
    // body and tail show one outline. Under a one-pixel outline it is the
    // body's inside, up to the outline and never on it. Under a wider one its
    // area reaches half a pixel less far than the inset box.
    if (oneColour)
        return;
    if (thin) {
        drawThinBody(Painter, body, bodyLeft, bodyTop, nullptr, &brush);
        return;
    }
    const QRectF cover = spannedBox(f.Inset, f.Offset);
    if (cover.width() >= 1 && cover.height() >= 1) {
        Painter.setPen(Qt::NoPen);
        drawShape(Painter, roundRect, cover.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

TFigureBounds BubbleFigureBounds(const TBubbleFigure& f)
{
    // Every shape lies within the body's box and the tail's corners; a wide
    // pen reaches half its width beyond them, its round caps and joins no
    // farther. Two pixels more cover the rasterizer's rounding.
    const std::int64_t ox = f.Offset.X, oy = f.Offset.Y;
    if (!IsClassicFigure(f)) {
        // The parts' curves lie within their control points; a square
        // corner's mitre reaches farther than half the pen, less than all
        // of it.
        const QRectF parts = FigureReach(f);
        const std::int64_t reach = std::max<std::int64_t>(f.PenWidth, 1) + 3 + std::max(f.Blur, 0);
        const auto down = [](qreal v) {
            return static_cast<std::int64_t>(std::floor(std::clamp(v, -4e15, 4e15)));
        };
        return {down(parts.left()) - reach, down(parts.top()) - reach, down(parts.right()) + reach + 1,
                down(parts.bottom()) + reach + 1};
    }
    const std::int64_t reach = std::max<std::int64_t>(f.PenWidth, 1) / 2 + 3 + std::max(f.Blur, 0);
    std::int64_t left = f.Box.Left, right = f.Box.Left, top = f.Box.Top, bottom = f.Box.Top;
    const auto take = [&](TViewPoint p) {
        left = std::min<std::int64_t>(left, p.X);
        right = std::max<std::int64_t>(right, p.X);
        top = std::min<std::int64_t>(top, p.Y);
        bottom = std::max<std::int64_t>(bottom, p.Y);
    };
    for (const TViewPoint p : {TViewPoint{f.Box.Right, f.Box.Bottom}, f.Tip, f.Base1, f.Base2})
        take(p);
    for (int i = 0; i < f.TailCount; ++i) {
        for (const TViewPoint p : {f.Tails[i].Tip, f.Tails[i].Base1, f.Tails[i].Base2})
            take(p);
    }
    return {left + ox - reach, top + oy - reach, right + ox + reach + 1, bottom + oy + reach + 1};
}

TBubbleFigure FigureAtCorner(const TBubbleFigure& f, const TFigureBounds& bounds)
{
    const std::int64_t dx = f.Offset.X - bounds.Left;
    const std::int64_t dy = f.Offset.Y - bounds.Top;
    const auto point = [&](TViewPoint p) {
        return TViewPoint{static_cast<std::int32_t>(p.X + dx), static_cast<std::int32_t>(p.Y + dy)};
    };
    const auto box = [&](TViewBox b) {
        return TViewBox{static_cast<std::int32_t>(b.Left + dx), static_cast<std::int32_t>(b.Top + dy),
                        static_cast<std::int32_t>(b.Right + dx), static_cast<std::int32_t>(b.Bottom + dy)};
    };
    TBubbleFigure own = f;
    own.Box = box(f.Box);
    own.Inset = box(f.Inset);
    own.Tip = point(f.Tip);
    own.Base1 = point(f.Base1);
    own.Base2 = point(f.Base2);
    for (int i = 0; i < f.TailCount; ++i) {
        own.Tails[i].Base1 = point(f.Tails[i].Base1);
        own.Tails[i].Tip = point(f.Tails[i].Tip);
        own.Tails[i].Base2 = point(f.Tails[i].Base2);
    }
    own.Offset = {};
    return own;
}

std::optional<QRect> PaintableArea(const QPainter& Painter)
{
    if (Painter.device() == nullptr || Painter.transform().type() > QTransform::TxTranslate)
        return std::nullopt;
    QRectF area = Painter.transform().inverted().mapRect(
        QRectF(0, 0, Painter.device()->width(), Painter.device()->height()));
    if (Painter.hasClipping())
        area &= Painter.clipBoundingRect();
    return area.toAlignedRect().adjusted(-1, -1, 1, 1);
}
