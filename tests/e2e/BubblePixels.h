#pragma once
// Where a bubble's pixels must lie in a composed picture, worked out here on
// its own from the bubble's picture coordinates, the zoom and the options, and
// the checks that sample an image against it.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStringList>

#include <optional>

struct TExpectedBubble {
    // Picture pixels, as the drag gave them: press point, release point, tip.
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int TipX = 0;
    int TipY = 0;
    // The zoom of the image that is checked, and the option values.
    int Zoom = 100;
    int PenW = 2;
    int Pfeil = 10;
    int Rand = 5;
    int Schatten = 4;
    bool Shadow = true;

    // Picture to image pixels: times the zoom, divided by 100, truncated.
    static int Scale(int value, int zoom);
    int L() const { return Scale(Left, Zoom); }
    int T() const { return Scale(Top, Zoom); }
    int R() const { return Scale(Right, Zoom); }
    int B() const { return Scale(Bottom, Zoom); }
    int Pen() const { return Scale(PenW, Zoom); }
    int HalfPen() const { return Pen() / 2; }
    int ShadowOffset() const { return Shadow ? Scale(Schatten, Zoom) : 0; }
    QPoint Tip() const { return {Scale(TipX, Zoom), Scale(TipY, Zoom)}; }
    QPoint Centre() const;
    // The text box: the largest upright rectangle inside the body's ellipse
    // (centre ± sin 45° × half the size), less the zoomed margin. Left and
    // top are the first pixels of the box, right and bottom lie just past it.
    int TextLeft() const;
    int TextTop() const;
    int TextRight() const;
    int TextBottom() const;
    // The point a fraction of the way from the centre to the tip.
    QPoint TailPoint(double fraction) const;
    // Where a point lies against the body's ellipse: below 1 inside, above 1
    // outside; the semi-axes are shrunk by the given number of pixels.
    double EllipseRadius(QPointF p, double shrink = 0) const;
};

// What the text drawing left in a bubble: its dark pixels inside the body.
struct TTextInk {
    int Count = 0;
    QRect Bounds;
};

// Pixel classes. The fill and the outline are drawn without smoothing, so
// they are the exact colours; glyphs are smoothed.
bool IsWhite(QRgb pixel);
bool IsBlack(QRgb pixel);
bool IsInk(QRgb pixel);
bool IsColour(QRgb pixel, const QColor& colour, int tolerance = 6);
QString Describe(QRgb pixel);

// Each returns its findings, empty when the image shows what is expected.
// Background is the picture's colour around the bubble; without one (a black
// picture, on which outline and shadow cannot stand out) only the white parts
// are placed.
QStringList CheckBody(const QImage& image, const TExpectedBubble& bubble);
QStringList CheckOutlineAndShadow(const QImage& image, const TExpectedBubble& bubble,
                                  const std::optional<QColor>& background);
QStringList CheckTail(const QImage& image, const TExpectedBubble& bubble);
QStringList CheckText(const QImage& image, const TExpectedBubble& bubble, int fontPixels, TTextInk* ink);

// All of the above.
QStringList CheckBubble(const QImage& image, const TExpectedBubble& bubble,
                        const std::optional<QColor>& background, int fontPixels, TTextInk* ink = nullptr);
