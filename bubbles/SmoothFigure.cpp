#include "SmoothFigure.h"

#include "BubbleOutline.h"
#include "OutlineStroke.h"
#include "ShadowBlur.h"

#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Layers of more pixels than this (256 MB) are not made: the figure is
// drawn straight onto the view, faded as a whole but without its blur.
constexpr std::int64_t kLargestLayer = std::int64_t(64) * 1024 * 1024;
// Figures whose bounds reach farther than this either way are drawn
// straight onto the view too (their corners would not fit in 32 bits
// relative to their bounds).
constexpr std::int64_t kFarthestFigure = std::int64_t(1) << 30;

// A pen of odd width has its middle on pixel centres, as the sharp drawing
// sets the pixels right of and below a line; an even one on pixel edges.
qreal penShift(const TBubbleFigure& f)
{
    return std::max(f.PenWidth, 1) % 2 == 1 ? 0.5 : 0.0;
}

// Whether the outline is drawn by its distance (StrokeOutline): every solid
// outline wider than a pixel whose corners are round. A rectangle's square
// corners, dashes and the one-pixel outline (which the painter draws fast)
// are left to the painter's stroke.
bool strokesByDistance(const TBubbleFigure& f)
{
    return f.Shape != TBodyShape::Rect && f.Dashed == 0 && f.PenWidth > 1;
}

// The figure's outline path filled and stroked once, anti-aliased.
void drawSmooth(QPainter& painter, const TBubbleFigure& f)
{
    const QPainterPath area = FlatOutlinePath(f);
    const int width = std::max(f.PenWidth, 1);
    QPen outline(QColor::fromRgba(f.Pen), width, Qt::SolidLine, Qt::RoundCap,
                 f.Shape == TBodyShape::Rect ? Qt::MiterJoin : Qt::RoundJoin);
    if (f.Dashed != 0) {
        outline.setCapStyle(Qt::FlatCap);
        outline.setDashPattern(FigureDashPattern());
    }
    const qreal shift = penShift(f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(shift, shift);
    painter.setPen(outline);
    painter.setBrush(QColor::fromRgba(f.Brush));
    painter.drawPath(area);
    painter.restore();
}

// The same into an image of its own, the figure's (0, 0) at pixel At: the
// inside filled by the painter, the outline drawn by its distance.
void drawSmoothLayer(QImage& image, QPoint at, const TBubbleFigure& f)
{
    const qreal shift = penShift(f);
    const QPainterPath area = FlatOutlinePath(f).translated(at.x() + shift, at.y() + shift);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(f.Brush));
        painter.drawPath(area);
    }
    StrokeOutline(image, area, std::max(f.PenWidth, 1), f.Pen);
}

// The figure's own drawing, opaque and sharp or smooth, without blur.
void drawFigure(QPainter& painter, const TBubbleFigure& f)
{
    TBubbleFigure plain = f;
    plain.Opacity = 255;
    plain.Blur = 0;
    plain.Smooth = 0;
    if (f.Smooth != 0) {
        drawSmooth(painter, plain);
    } else {
        painter.setRenderHint(QPainter::Antialiasing, false);
        DrawBubbleFigure(painter, plain);
    }
}

bool isNear(const TFigureBounds& bounds)
{
    return bounds.Width() < kFarthestFigure && bounds.Height() < kFarthestFigure
           && std::max(std::abs(bounds.Left), std::abs(bounds.Top)) < kFarthestFigure;
}

// The byte of a premultiplied ARGB32 pixel that holds its alpha.
constexpr int kAlphaByte = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;

// The shades of a colour at each level of coverage, faded.
std::array<std::uint32_t, 256> shadesOf(QRgb colour, int opacity)
{
    std::array<std::uint32_t, 256> shades;
    for (int a = 0; a < 256; ++a)
        shades[static_cast<std::size_t>(a)] = qPremultiply(
            qRgba(qRed(colour), qGreen(colour), qBlue(colour), (a * opacity + 127) / 255));
    return shades;
}

// A figure of one colour, blurred: its coverage (the alpha) alone is
// blurred, then every pixel made that colour at its coverage, faded.
void blurOneColour(QImage& image, QRgb colour, int opacity, int radius)
{
    BlurChannel(image.bits() + kAlphaByte, image.width(), image.height(), image.bytesPerLine(), 4, radius);
    const std::array<std::uint32_t, 256> shades = shadesOf(colour, opacity);
    const int width = image.width(), height = image.height();
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bits + y * stride);
        for (int x = 0; x < width; ++x)
            row[x] = shades[qAlpha(row[x])];
    }
}

// Any other figure: every channel blurred alike, then all faded alike (the
// channels are premultiplied, so this fades the colours with their alpha).
void blurAndFade(QImage& image, int opacity, int radius)
{
    for (int channel = 0; channel < 4 && radius > 0; ++channel)
        BlurChannel(image.bits() + channel, image.width(), image.height(), image.bytesPerLine(), 4, radius);
    if (opacity >= 255)
        return;
    std::array<std::uint8_t, 256> faded;
    for (int v = 0; v < 256; ++v)
        faded[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>((v * opacity + 127) / 255);
    const int bytes = 4 * image.width(), height = image.height();
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bits + y * stride;
        for (int i = 0; i < bytes; ++i)
            row[i] = faded[row[i]];
    }
}

// A layer drawn opaque, blurred and faded as the figure asks. A figure of one
// colour is its coverage (the alpha) in that colour, so that a layer made
// from another figure's coverage (CoverageLayer) has the same pixels.
void finishLayer(QImage& image, const TBubbleFigure& f)
{
    const int opacity = std::clamp(f.Opacity, 0, 255);
    const int blur = std::max(f.Blur, 0);
    if (f.Pen == f.Brush)
        blurOneColour(image, f.Pen, opacity, blur);
    else if (blur > 0 || opacity < 255)
        blurAndFade(image, opacity, blur);
}

} // namespace

bool DrawsAsSprite(const TBubbleFigure& f)
{
    return f.Smooth != 0 || f.Blur > 0 || f.Opacity < 255;
}

QImage FigureSprite(const TBubbleFigure& f, const QRect& Area)
{
    QImage image(Area.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(0);
    const TFigureBounds bounds = BubbleFigureBounds(f);
    if (f.Smooth != 0 && strokesByDistance(f) && isNear(bounds)) {
        TBubbleFigure plain = FigureAtCorner(f, bounds);
        plain.Opacity = 255;
        plain.Blur = 0;
        const QPoint at(static_cast<int>(bounds.Left - Area.left()), static_cast<int>(bounds.Top - Area.top()));
        drawSmoothLayer(image, at, plain);
        finishLayer(image, f);
        return image;
    }
    {
        QPainter painter(&image);
        // Drawn with its corners relative to its bounds, so that every part
        // of a figure is drawn from the same numbers wherever it lies.
        if (isNear(bounds)) {
            painter.translate(qreal(bounds.Left - Area.left()), qreal(bounds.Top - Area.top()));
            drawFigure(painter, FigureAtCorner(f, bounds));
        } else {
            painter.translate(-Area.topLeft());
            drawFigure(painter, f);
        }
    }
    finishLayer(image, f);
    return image;
}

bool SharesCoverage(const TBubbleFigure& Figure, const TBubbleFigure& Other)
{
    if (Figure.Smooth == 0 || Figure.Pen != Figure.Brush || qAlpha(Other.Pen) != 255 || qAlpha(Other.Brush) != 255)
        return false;
    TBubbleFigure same = Figure;
    same.Pen = Other.Pen;
    same.Brush = Other.Brush;
    same.Offset = Other.Offset;
    same.Opacity = Other.Opacity;
    same.Blur = Other.Blur;
    return same == Other;
}

QImage ShadowCoverage(const TBubbleFigure& Figure, const QImage& Other)
{
    const int margin = std::max(Figure.Blur, 0);
    QImage plane(Other.width() + 2 * margin, Other.height() + 2 * margin, QImage::Format_Alpha8);
    if (plane.isNull())
        return plane;
    const int width = Other.width(), height = Other.height();
    uchar* bits = plane.bits();
    const qsizetype stride = plane.bytesPerLine();
    for (int y = 0; y < plane.height(); ++y) {
        std::uint8_t* to = bits + y * stride;
        if (y < margin || y >= margin + height) {
            std::fill(to, to + plane.width(), std::uint8_t(0));
            continue;
        }
        const auto* from = reinterpret_cast<const QRgb*>(Other.constScanLine(y - margin));
        std::fill(to, to + margin, std::uint8_t(0));
        int x = 0;
#if defined(__SSE2__)
        // Sixteen alphas at a time: each pixel's top byte, packed down.
        for (; x + 16 <= width; x += 16) {
            const auto* p = reinterpret_cast<const __m128i*>(from + x);
            const __m128i a0 = _mm_srli_epi32(_mm_loadu_si128(p), 24), a1 = _mm_srli_epi32(_mm_loadu_si128(p + 1), 24);
            const __m128i a2 = _mm_srli_epi32(_mm_loadu_si128(p + 2), 24), a3 = _mm_srli_epi32(_mm_loadu_si128(p + 3), 24);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + margin + x),
                             _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3)));
        }
#endif
        for (; x < width; ++x)
            to[margin + x] = static_cast<std::uint8_t>(qAlpha(from[x]));
        std::fill(to + margin + width, to + plane.width(), std::uint8_t(0));
    }
    BlurChannel(bits, plane.width(), plane.height(), stride, 1, margin);
    return plane;
}

std::array<QRgb, 256> ShadowShades(const TBubbleFigure& Figure)
{
    return shadesOf(Figure.Pen, std::clamp(Figure.Opacity, 0, 255));
}

QImage ShadedCoverage(const QImage& Coverage, const std::array<QRgb, 256>& Shades)
{
    QImage image(Coverage.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    const int width = Coverage.width(), height = Coverage.height();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = Coverage.constScanLine(y);
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            to[x] = Shades[from[x]];
    }
    return image;
}

QImage CoverageLayer(const TBubbleFigure& Figure, const QImage& Other)
{
    const QImage plane = ShadowCoverage(Figure, Other);
    return plane.isNull() ? QImage() : ShadedCoverage(plane, ShadowShades(Figure));
}

void DrawFigureSprite(QPainter& Painter, const TBubbleFigure& f)
{
    if (f.Opacity <= 0)
        return;
    const TFigureBounds bounds = BubbleFigureBounds(f);
    std::int64_t left = bounds.Left, top = bounds.Top, right = bounds.Right, bottom = bounds.Bottom;
    if (const std::optional<QRect> paintable = PaintableArea(Painter)) {
        // What the blur carries into the paintable part lies within its reach.
        const std::int64_t reach = std::max(f.Blur, 0);
        left = std::max<std::int64_t>(left, paintable->left() - reach);
        top = std::max<std::int64_t>(top, paintable->top() - reach);
        right = std::min<std::int64_t>(right, std::int64_t(paintable->right()) + 1 + reach);
        bottom = std::min<std::int64_t>(bottom, std::int64_t(paintable->bottom()) + 1 + reach);
    }
    if (left >= right || top >= bottom)
        return;
    QImage sprite;
    if ((right - left) * (bottom - top) <= kLargestLayer
        && std::max(std::abs(left), std::abs(top)) < kFarthestFigure
        && std::max(std::abs(right), std::abs(bottom)) < kFarthestFigure)
        sprite = FigureSprite(f, QRect(static_cast<int>(left), static_cast<int>(top),
                                       static_cast<int>(right - left), static_cast<int>(bottom - top)));
    if (sprite.isNull()) {
        // Too large for a layer: faded as a whole, its parts blending where
        // they overlap, and not blurred.
        Painter.save();
        Painter.setOpacity(std::clamp(f.Opacity, 0, 255) / 255.0);
        drawFigure(Painter, f);
        Painter.restore();
        return;
    }
    Painter.drawImage(QPoint(static_cast<int>(left), static_cast<int>(top)), sprite);
}

QFont SmoothedFont(const QFont& Font, bool Smooth)
{
    if (!Smooth)
        return Font;
    QFont smooth(Font);
    const int strategy = (Font.styleStrategy() & ~QFont::NoAntialias) | QFont::PreferAntialias;
    smooth.setStyleStrategy(static_cast<QFont::StyleStrategy>(strategy));
    return smooth;
}
