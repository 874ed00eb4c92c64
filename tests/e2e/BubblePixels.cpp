/*
 * Works out where a bubble's pixels should fall in a zoomed image and samples the image at those
 * places. TExpectedBubble turns picture coordinates into image pixels through Scale, and from
 * those it derives the centre, the text box, points along the tail and a normalised ellipse
 * radius. CheckBubble runs the body, outline-and-shadow, tail and text checks and joins their
 * messages. Each check reads only the image and the expected bubble, so the order decides only the
 * order of the messages. The outline check scans each edge with scanEdge, then compares the dark
 * runs of opposite edges to measure the shadow.
 */
#include "BubblePixels.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

constexpr double kSin45 = 0.7071067811865475;

int grey(QRgb p)
{
    // Integer mean of the three channels, which IsInk compares with 128; for example
    // rgb(100,150,130) gives 380 / 3 = 126 and counts as ink.
    return (qRed(p) + qGreen(p) + qBlue(p)) / 3;
}

bool inside(const QImage& image, QPoint p)
{
    // Every image.pixel call below is guarded by this, so a scan or sample that runs off the image
    // becomes a message instead of a read.
    return p.x() >= 0 && p.y() >= 0 && p.x() < image.width() && p.y() < image.height();
}

QString at(QPoint p)
{
    return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
}

// One edge of the figure, scanned from outside the bubble inwards along a row
// or a column: the picture, then the dark outline (and on the shadow's sides
// the shadow behind it), then the white fill.
struct TEdge {
    const char* Name;
    QPoint Start;  // outside the figure
    QPoint Step;   // one pixel inwards
    // Upper bound on the pixels read before the scan gives up looking for white.
    int Steps;
    int Edge;      // the body's edge coordinate along the scan
};

// What a scan found: the dark pixels between the picture and the white fill.
struct TEdgeScan {
    bool Complete = false;  // picture, dark run and white fill all found
    // Pixels from the first black one up to, but not including, the first white one; stays 0
    // unless Complete.
    int DarkPixels = 0;
};

// Walks from Start by Step for at most Steps pixels and stops at the first white pixel. Before the
// outline, each pixel must match the background when one is given. Once black starts, each pixel
// up to the white must stay black; otherwise a message is added and an incomplete result returned.
// The white's position is then compared with the body edge plus half a pen.
TEdgeScan scanEdge(const QImage& image, const TEdge& e, const TExpectedBubble& b,
                   const std::optional<QColor>& background, QStringList& problems)
{
    TEdgeScan result;
    const QString name = QLatin1String(e.Name);
    // Picks the coordinate the scan moves along: x for horizontal steps, y for vertical ones.
    const auto coordinate = [&](QPoint p) { return e.Step.x() != 0 ? p.x() : p.y(); };
    const int inward = e.Step.x() + e.Step.y(); // +1 or -1

    // -1 means not yet seen; firstDark stays -1 when the scan meets white without passing any
    // black pixel.
    int firstDark = -1;
    int firstWhite = -1;
    QPoint p = e.Start;
    for (int i = 0; i < e.Steps; ++i, p += e.Step) {
        if (!inside(image, p)) {
            problems << QStringLiteral("%1 edge: scan left the image at %2").arg(name, at(p));
            return result;
        }
        const QRgb pixel = image.pixel(p);
        if (IsWhite(pixel)) {
            firstWhite = i;
            break;
        }
        if (firstDark < 0 && IsBlack(pixel))
            firstDark = i;
        // The pixel that just set firstDark is black, so it passes; any later pixel that is
        // neither black nor white breaks the run.
        if (firstDark >= 0 && !IsBlack(pixel)) {
            problems << QStringLiteral("%1 edge: %2 at %3 inside the dark outline").arg(name, Describe(pixel), at(p));
            return result;
        }
        // Without a background the pixels before the outline go unchecked, so a dark picture is
        // not taken for a wrong colour.
        if (firstDark < 0 && background && !IsColour(pixel, *background)) {
            problems << QStringLiteral("%1 edge: %2 at %3 where the picture (%4) should show")
                            .arg(name, Describe(pixel), at(p), background->name());
            return result;
        }
    }
    if (firstWhite < 0) {
        problems << QStringLiteral("%1 edge: no white fill found scanning from %2").arg(name, at(e.Start));
        return result;
    }
    const QPoint white = e.Start + e.Step * firstWhite;
    // The white begins half a pen inside the body's edge; where exactly, to a
    // pixel or two, depends on how the edges of a shape are rounded.
    const int expectedWhite = e.Edge + inward * b.HalfPen();
    // How far past the expected place the white begins, measured inwards. For a left edge at 100
    // with pen 4, white is expected at 102. White at 101 or 104 is accepted; white at 100 or 105
    // is reported.
    const int offBy = (coordinate(white) - expectedWhite) * inward;
    if (offBy < -1 || offBy > 2) {
        problems << QStringLiteral("%1 edge: white fill begins at %2, expected at %3 %4 (body edge %5, pen %6)")
                        .arg(name, at(white), QLatin1String(e.Step.x() != 0 ? "x" : "y"))
                        .arg(expectedWhite)
                        .arg(e.Edge)
                        .arg(b.Pen());
    }
    // Without a background the outline cannot be told from the picture, so only the white's place
    // is checked and the result stays incomplete.
    if (!background)
        return result;
    // 0 means the scan started on black, with no picture pixel before the outline; -1 means no
    // outline was seen at all.
    if (firstDark <= 0) {
        problems << QStringLiteral("%1 edge: no picture, then dark outline, before the white fill at %2")
                        .arg(name, at(white));
        return result;
    }
    result.Complete = true;
    // For example, dark from step 8 and white at step 12 gives 4 dark pixels.
    result.DarkPixels = firstWhite - firstDark;
    return result;
}

} // namespace

int TExpectedBubble::Scale(int value, int zoom)
{
    // Widened to 64 bits before the multiply so value times zoom cannot overflow; the division
    // truncates toward zero, so Scale(-7, 15) is -105 / 100 = -1.
    return static_cast<int>(static_cast<qint64>(value) * zoom / 100);
}

QPoint TExpectedBubble::Centre() const
{
    // Half the extent is truncated toward zero, so with L 10 and R 15 the centre x is 12.
    return {L() + (R() - L()) / 2, T() + (B() - T()) / 2};
}

namespace {

int truncated(double v)
{
    // Truncates toward zero for negatives too, so -2.7 becomes -2, matching Scale's integer
    // division.
    return static_cast<int>(std::trunc(v));
}

} // namespace

int TExpectedBubble::TextLeft() const
{
    // Both ends of the inscribed span are truncated before the smaller is taken, so the result
    // holds even when R lies left of L. With L 0 and R 200, half is 70.71 and the ends are 29 and
    // 170; a Rand of 5 at zoom 100 gives 34, and at zoom 150 gives 36.5, truncated to 36.
    const double half = kSin45 * (R() - L()) / 2;
    const int a = truncated(Centre().x() - half);
    const int b = truncated(Centre().x() + half);
    return truncated(std::min(a, b) + Rand * Zoom / 100.0);
}

int TExpectedBubble::TextRight() const
{
    const double half = kSin45 * (R() - L()) / 2;
    const int a = truncated(Centre().x() - half);
    const int b = truncated(Centre().x() + half);
    // Mirrors TextLeft on the larger end: with L 0, R 200 and Rand 5 at zoom 100 it gives 170 - 5
    // = 165.
    return truncated(std::max(a, b) - Rand * Zoom / 100.0);
}

int TExpectedBubble::TextTop() const
{
    // Same derivation as TextLeft, on the vertical axis.
    const double half = kSin45 * (B() - T()) / 2;
    const int a = truncated(Centre().y() - half);
    const int b = truncated(Centre().y() + half);
    return truncated(std::min(a, b) + Rand * Zoom / 100.0);
}

int TExpectedBubble::TextBottom() const
{
    const double half = kSin45 * (B() - T()) / 2;
    const int a = truncated(Centre().y() - half);
    const int b = truncated(Centre().y() + half);
    return truncated(std::max(a, b) - Rand * Zoom / 100.0);
}

QPoint TExpectedBubble::TailPoint(double fraction) const
{
    const QPoint c = Centre();
    const QPoint tip = Tip();
    // Rounds to the nearest pixel, unlike the truncation used for the body; fraction 0 gives the
    // centre and 1 the tip.
    return {qRound(c.x() + fraction * (tip.x() - c.x())), qRound(c.y() + fraction * (tip.y() - c.y()))};
}

double TExpectedBubble::EllipseRadius(QPointF p, double shrink) const
{
    // Uses the unrounded midpoint rather than Centre(), so the ellipse stays symmetric between the
    // scaled edges.
    const double cx = (L() + R()) / 2.0;
    const double cy = (T() + B()) / 2.0;
    const double a = std::abs(R() - L()) / 2.0 - shrink;
    const double b = std::abs(B() - T()) / 2.0 - shrink;
    // A shrink that uses up a semi-axis makes every point read as far outside, so CheckText then
    // finds no ink at all.
    if (a <= 0 || b <= 0)
        return 1e9;
    const double dx = (p.x() - cx) / a;
    const double dy = (p.y() - cy) / b;
    // Exactly 1 on the ellipse; with semi-axes 100 and 50, a point 50 right of and 25 below the
    // centre gives sqrt(0.25 + 0.25) ≈ 0.71.
    return std::sqrt(dx * dx + dy * dy);
}

bool IsWhite(QRgb p)
{
    return qRed(p) >= 245 && qGreen(p) >= 245 && qBlue(p) >= 245;
}

bool IsBlack(QRgb p)
{
    return qRed(p) <= 30 && qGreen(p) <= 30 && qBlue(p) <= 30;
}

bool IsInk(QRgb p)
{
    // Anything darker than mid-grey counts, so smoothed glyph edges count until they are more than
    // halfway to white.
    return grey(p) < 128;
}

bool IsColour(QRgb p, const QColor& colour, int tolerance)
{
    // Each channel is compared separately; alpha is ignored.
    return std::abs(qRed(p) - colour.red()) <= tolerance && std::abs(qGreen(p) - colour.green()) <= tolerance
           && std::abs(qBlue(p) - colour.blue()) <= tolerance;
}

QString Describe(QRgb p)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p));
}

QStringList CheckBody(const QImage& image, const TExpectedBubble& b)
{
    // On the axes, 85 % of the way out: inside the body, outside the text box.
    QStringList problems;
    const QPoint c = b.Centre();
    const int a = (b.R() - b.L()) / 2;
    const int v = (b.B() - b.T()) / 2;
    // 85 % of each half-axis in integer arithmetic: with a half-width of 100 the side samples lie
    // 85 pixels either side of the centre.
    const QPoint samples[] = {
        {c.x() - a * 85 / 100, c.y()},
        {c.x() + a * 85 / 100, c.y()},
        {c.x(), c.y() - v * 85 / 100},
        {c.x(), c.y() + v * 85 / 100},
    };
    for (const QPoint& p : samples) {
        if (!inside(image, p)) {
            problems << QStringLiteral("body: sample %1 lies outside the image").arg(at(p));
            // An off-image sample is reported, and the remaining samples are still checked.
            continue;
        }
        const QRgb pixel = image.pixel(p);
        if (!IsWhite(pixel))
            problems << QStringLiteral("body: %1 at %2, expected the white fill").arg(Describe(pixel), at(p));
    }
    return problems;
}

QStringList CheckOutlineAndShadow(const QImage& image, const TExpectedBubble& b,
                                  const std::optional<QColor>& background)
{
    const QPoint c = b.Centre();
    // Each scan starts this far outside the edge (past the shadow too on the right and bottom),
    // and Steps adds half a pen plus 8 so it can reach the white with slack.
    const int margin = 8;
    const int d = b.ShadowOffset();
    const int h = b.HalfPen();
    QStringList problems;
    // The shadow lies D to the right and D down: it shows beyond the right
    // and the bottom edge and hides under the body on the left and the top.
    // Left and top show the outline alone.
    const TEdgeScan left = scanEdge(image, {"left", {b.L() - margin, c.y()}, {1, 0}, margin + h + 8, b.L()}, b,
                                    background, problems);
    const TEdgeScan top = scanEdge(image, {"top", {c.x(), b.T() - margin}, {0, 1}, margin + h + 8, b.T()}, b,
                                   background, problems);
    const TEdgeScan right = scanEdge(image, {"right", {b.R() + d + margin, c.y()}, {-1, 0}, d + margin + h + 8, b.R()},
                                     b, background, problems);
    // The bottom column is moved D right, onto the shadow's own centre column.
    const TEdgeScan bottom = scanEdge(
        image, {"bottom", {c.x() + d, b.B() + d + margin}, {0, -1}, d + margin + h + 8, b.B()}, b, background, problems);
    // Without a background every scan is incomplete, so the comparisons below would find nothing
    // to compare.
    if (!background)
        return problems;

    for (const auto& [name, edge] : {std::pair{"left", left}, std::pair{"top", top}}) {
        // Accepts from pen - 1 (but at least 1) to pen + 1 dark pixels; with pen 4 that is 3 to 5.
        if (edge.Complete && (edge.DarkPixels < std::max(1, b.Pen() - 1) || edge.DarkPixels > b.Pen() + 1))
            problems << QStringLiteral("%1 edge: an outline %2 pixels wide, expected the pen's %3")
                            .arg(QLatin1String(name))
                            .arg(edge.DarkPixels)
                            .arg(b.Pen());
    }
    // Beyond the right and the bottom edge the shadow adds its offset to the
    // outline, give or take the pixel that the rounding of the edges moves.
    const auto checkShadow = [&](const char* name, const TEdgeScan& shadowSide, const char* otherName,
                                 const TEdgeScan& plainSide) {
        // Skipped when either side is incomplete; that scan has already added its own message.
        if (!shadowSide.Complete || !plainSide.Complete)
            return;
        // The outline width cancels out: 9 dark pixels on the right against 4 on the left is a
        // shadow of 5, which is accepted for an offset of 4 to 6.
        const int shadow = shadowSide.DarkPixels - plainSide.DarkPixels;
        if (std::abs(shadow - d) > 1)
            problems << QStringLiteral("%1 edge: %2 dark pixels against the %3 edge's %4: a shadow of %5, expected %6")
                            .arg(QLatin1String(name))
                            .arg(shadowSide.DarkPixels)
                            .arg(QLatin1String(otherName))
                            .arg(plainSide.DarkPixels)
                            .arg(shadow)
                            .arg(d);
    };
    checkShadow("right", right, "left", left);
    checkShadow("bottom", bottom, "top", top);
    return problems;
}

QStringList CheckTail(const QImage& image, const TExpectedBubble& b)
{
    QStringList problems;
    const QPoint c = b.Centre();
    const QPoint tip = b.Tip();
    const double distance = std::hypot(tip.x() - c.x(), tip.y() - c.y());
    // Find a point on the tail's middle line outside the body that is still
    // wide enough to hold white between its outlines.
    for (int step = 12; step >= 3; --step) {
        // Fractions 0.6 down to 0.15 in steps of 0.05, nearest the tip first, so the point
        // furthest out that qualifies is the one used.
        const double fraction = step / 20.0;
        const QPoint p = b.TailPoint(fraction);
        // The tail's half-width is taken to shrink linearly toward the tip from Pfeil percent of
        // the centre-to-tip distance; Pfeil 10, distance 200 and fraction 0.6 give 8 pixels.
        const double halfWidth = (1 - fraction) * b.Pfeil / 100.0 * distance;
        // A radius above 1.1 keeps the point clear of the body's outline; pen + 2 leaves room for
        // white between the tail's two outlines.
        if (b.EllipseRadius(p) < 1.1 || halfWidth < b.Pen() + 2)
            continue;
        if (!inside(image, p)) {
            problems << QStringLiteral("tail: %1 lies outside the image").arg(at(p));
            return problems;
        }
        const QRgb pixel = image.pixel(p);
        if (!IsWhite(pixel))
            problems << QStringLiteral("tail: %1 at %2 on the tail's middle line, expected the white fill")
                            .arg(Describe(pixel), at(p));
        // Returns after the first usable point, so only one tail pixel is ever sampled.
        return problems;
    }
    problems << QStringLiteral("tail: the tip lies too close to the body to sample the tail");
    return problems;
}

QStringList CheckText(const QImage& image, const TExpectedBubble& b, int fontPixels, TTextInk* result)
{
    QStringList problems;
    TTextInk ink;
    // Bounding box of the body clamped to the image; min and max allow for a drag that ran right
    // to left or upwards.
    const int x0 = std::max(0, std::min(b.L(), b.R()));
    const int x1 = std::min(image.width() - 1, std::max(b.L(), b.R()));
    const int y0 = std::max(0, std::min(b.T(), b.B()));
    const int y1 = std::min(image.height() - 1, std::max(b.T(), b.B()));
    // The body's inside, clear of the outline.
    const double shrink = b.HalfPen() + 2;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // Only pixels at least half a pen plus 2 inside the ellipse are read, so the outline's
            // inner edge never counts as ink.
            if (b.EllipseRadius(QPointF(x, y), shrink) > 1)
                continue;
            if (!IsInk(image.pixel(x, y)))
                continue;
            ++ink.Count;
            // Uniting a null QRect with a pixel gives that pixel, so the first ink pixel starts
            // the bounds.
            ink.Bounds = ink.Bounds.united(QRect(x, y, 1, 1));
        }
    }
    // Handed out before the checks, so the caller gets the ink even when a check fails.
    if (result != nullptr)
        *result = ink;

    // TextRight and TextBottom lie one past the box, hence the -1 for QRect's inclusive corners.
    const QRect box(QPoint(b.TextLeft(), b.TextTop()), QPoint(b.TextRight() - 1, b.TextBottom() - 1));
    const auto boxText = [&] {
        return QStringLiteral("x %1..%2, y %3..%4").arg(box.left()).arg(box.right()).arg(box.top()).arg(box.bottom());
    };
    // The minimum grows with the font's area: a 20-pixel font needs 20 ink pixels, a 10-pixel font
    // max(10, 5) = 10.
    const int least = std::max(10, fontPixels * fontPixels / 20);
    if (ink.Count < least) {
        problems << QStringLiteral("text: %1 dark pixels inside the body, expected at least %2 in the text box %3")
                        .arg(ink.Count)
                        .arg(least)
                        .arg(boxText());
        // Stops here: with too little ink the bounds say nothing reliable about placement.
        return problems;
    }
    // One pixel of slack on each side of the box.
    if (!box.adjusted(-1, -1, 1, 1).contains(ink.Bounds)) {
        problems << QStringLiteral("text: dark pixels inside the body reach x %1..%2, y %3..%4, beyond the "
                                   "text box %5")
                        .arg(ink.Bounds.left())
                        .arg(ink.Bounds.right())
                        .arg(ink.Bounds.top())
                        .arg(ink.Bounds.bottom())
                        .arg(boxText());
    }
    // The first line begins at the box's top-left corner: the first glyph's
    // side bearing and the font's leading lie in between.
    const int leftGap = ink.Bounds.left() - box.left();
    const int topGap = ink.Bounds.top() - box.top();
    // For a 24-pixel font this allows a left gap of 5 and a top gap of 48 / 5 = 9.
    if (leftGap > 1 + fontPixels / 6)
        problems << QStringLiteral("text: begins %1 pixels right of the text box's left edge %2").arg(leftGap).arg(box.left());
    if (topGap > fontPixels * 2 / 5)
        problems << QStringLiteral("text: begins %1 pixels below the text box's top edge %2").arg(topGap).arg(box.top());
    // For a 24-pixel font, heights from 8 to 36 pass.
    if (ink.Bounds.height() < fontPixels / 3 || ink.Bounds.height() > fontPixels * 3 / 2)
        problems << QStringLiteral("text: %1 pixels high, expected about the font's %2 pixels")
                        .arg(ink.Bounds.height())
                        .arg(fontPixels);
    return problems;
}

QStringList CheckBubble(const QImage& image, const TExpectedBubble& bubble, const std::optional<QColor>& background,
                        int fontPixels, TTextInk* ink)
{
    QStringList problems;
    // Each check runs whatever the others found, and the messages keep this order.
    problems << CheckBody(image, bubble);
    problems << CheckOutlineAndShadow(image, bubble, background);
    problems << CheckTail(image, bubble);
    problems << CheckText(image, bubble, fontPixels, ink);
    return problems;
}
