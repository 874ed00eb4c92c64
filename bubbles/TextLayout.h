#pragma once
// The layout of a bubble's text: which part of the text goes on which line,
// where each line is drawn, and whether all of it fits. A plain unit that
// measures with Qt's text layout and draws nothing by itself.
//
// With the default settings the lines are those the view has always drawn:
// the text wrapped at words into the text box, left-aligned from its top,
// one line below the other on whole pixels, the last line the first that
// reaches the box's bottom edge (and is cut there), a word wider than the
// box left whole (and cut at its right edge).
#include "TBubbleLook.h"

#include <QFont>
#include <QRect>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QTextLayout;

// The inside of a bubble's body: the ellipse that fills its box, or the box.
enum class TTextShape : std::uint8_t { Rectangle, Ellipse };

struct TTextLayoutSettings {
    TTextAlign Align = TTextAlign::Left; // within each line, on the screen (also for right-to-left text)
    // Of the block of lines in the text box; text that does not fit starts
    // at the top whatever this says, so that its beginning stays readable.
    TTextVAlign VAlign = TTextVAlign::Top;
    // Each line as wide as the body's inside (minus the margin) is at that
    // line's height, centred; the block of lines centred vertically. The
    // text box and VAlign are then not used.
    bool FollowShape = false;
    // A word wider than its line is broken between two characters (never
    // inside one: an accented letter, an emoji sequence stay whole) rather
    // than left whole and cut.
    bool BreakLongWords = false;
    // Any setting other than the defaults also keeps each line's ink inside
    // its room (following the shape: inside the ellipse over the ink's own
    // height; in the text box: between its left and right edges): a glyph
    // reaching beyond its advance (a "J" to the left) narrows its line. The
    // defaults lay out as the view always has, where such a glyph is clipped.
    friend bool operator==(const TTextLayoutSettings&, const TTextLayoutSettings&) = default;
};

struct TTextLayoutLine {
    int Start = 0;      // first character (QChar index into TTextLayout::Text)
    int Length = 0;     // characters, including the spaces it ends with
    QRectF Rect;        // the line's text as drawn (its natural width, without trailing spaces), view pixels
    qreal Baseline = 0; // y of the baseline, view pixels
    QRectF Box;         // the room the line was given: its width, and its height from ascent to descent
};

struct TTextLayout {
    QString Text;                       // the text as laid out (line ends as U+2028, "&" prefixes taken out)
    std::vector<TTextLayoutLine> Lines; // top to bottom; only lines that are at least partly visible
    bool Overflow = false;              // some of the text is cut: not laid out, or lying outside its room
    QRectF Used;                        // the lines' rectangles together (empty without lines)
    QRect Room;                         // the rectangle the text is drawn in and clipped to

    // Draws the lines in the painter's pen and font settings as laid out,
    // without clipping (the caller clips to Room, as the view does).
    void Draw(QPainter& Painter) const;

    std::shared_ptr<QTextLayout> Layout; // the measured layout itself, for drawing
};

// Lays out the text (UTF-8 as stored, lines separated by CR LF) in the font
// (already zoomed). Body: the body's box; TextBox: the text box (after the
// margin), both in view pixels. Shape and Margin (view pixels) are used when
// the lines follow the shape: the room is then the ellipse that fills Body
// with both half-axes shortened by Margin (or Body less Margin on every side).
TTextLayout LayOutText(const char* Utf8Text, const QFont& Font, const QRect& Body, const QRect& TextBox,
                       TTextShape Shape, qreal Margin, const TTextLayoutSettings& Settings = {});

// The text box of a body's box with the margin, as the view derives it: the
// box's inner square part (half-sizes times sin 45°) around its centre, less
// the margin on every side.
QRect TextBoxOfBody(const QRect& Body, qreal Margin);

// The smallest body box around Centre with the aspect (width / height) at
// which the text fits with the margin. Aspect 0 takes the text's own: that
// of the text laid out without wrapping. The text box is TextBoxOfBody.
// Where Accepts is given, the body is the lowest at least as high as that
// one (at the same aspect) in which the text fits and that Accepts takes
// (say, one that also fits the text at other zooms).
QRect FitBoxToText(const char* Utf8Text, const QFont& Font, QPoint Centre, qreal Aspect, TTextShape Shape,
                   qreal Margin, const TTextLayoutSettings& Settings = {},
                   const std::function<bool(const QRect& Body)>& Accepts = {});
// The aspect a kind's body fits its text at: 3:2 for the ellipse-like kinds.
constexpr qreal kEllipseTextAspect = 1.5;

// Qt's horizontal alignment for a text alignment.
Qt::Alignment AlignmentOf(TTextAlign Align);

// The inside of a kind's body, and the aspect its body fits its text at (0:
// the text's own). A bubble without a kind of its own (Page) has the shape
// the page's shape check box gives (RoundRect: the rounded rectangle).
TTextShape TextShapeOf(TBubbleKind Kind, bool RoundRect);
qreal TextAspectOf(TBubbleKind Kind, bool RoundRect);

// The largest pixel size, at most the font's own, at which the text fits in
// the body (1 when even that does not fit).
int FitFontToBox(const char* Utf8Text, const QFont& Font, const QRect& Body, TTextShape Shape, qreal Margin,
                 const TTextLayoutSettings& Settings = {});
// The same with the text box given (as the view derives it from the stored
// corners, which may lie a pixel off TextBoxOfBody).
int FitFontToBox(const char* Utf8Text, const QFont& Font, const QRect& Body, const QRect& TextBox,
                 TTextShape Shape, qreal Margin, const TTextLayoutSettings& Settings = {});

// Everything the layout of a bubble's text reads besides the text and the
// font: the rectangles in one frame of coordinates, the shape, the margin
// (view pixels), the settings and whether the font shrinks to fit.
struct TTextPlacement {
    QRect Body;
    QRect TextBox;
    TTextShape Shape = TTextShape::Ellipse;
    qreal Margin = 0;
    TTextLayoutSettings Settings;
    // The font at the largest pixel size, up to its own, at which the text
    // fits (FitFontToBox).
    bool FitFont = false;
    // The rectangle the text is drawn in: the body when the lines follow
    // its shape, else the text box.
    QRect Room() const { return Settings.FollowShape ? Body : TextBox; }
    // The same placement with Room()'s top-left at (0, 0).
    TTextPlacement AtRoomOrigin() const;
    friend bool operator==(const TTextPlacement&, const TTextPlacement&) = default;
};

// The text laid out as placed, in the font or the size it fits at.
TTextLayout LayOutPlacedText(const char* Utf8Text, const QFont& Font, const TTextPlacement& Placement);
