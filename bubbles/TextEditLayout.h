#pragma once
// A bubble's text while it is edited in place: laid out exactly as the bubble
// draws it (LayOutPlacedText at the bubble's placement, in its font at the
// zoom, the size the text fits at when the font shrinks to fit), with the
// editor's positions mapped onto the laid-out lines: where the caret stands,
// which position a point falls on, where a line begins and ends and which
// position lies above or below another. A plain unit that draws only when
// asked to.
//
// Positions are those of the editor's text: one per character, lines ending
// in "\n" (or U+2028, U+2029). The laid-out text differs from it: line ends
// are U+2028, an "&" that marks the next character is taken out, and a U+009C
// ends it. A position maps to the laid-out character it stands before.
//
// Text that does not fit (beyond the last line the bubble draws) is laid out
// on further lines below the last, as wide as the widest, so that what is
// typed stays in sight; the bubble itself draws none of it, nor what of its
// lines reaches beyond its room. Both are shown faint, on the balloon's
// colour.
#include "TextLayout.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QTextLayout;

class TTextEditLayout {
public:
    // Placement: where the bubble's text is laid out; Font: the bubble's font
    // at the zoom, as the view draws it. Ratio: the device pixels the view
    // draws in to one of the caller's (logical) pixels: the placement and the
    // font are then those of the view at the device zoom, in device pixels
    // (the placement's (0, 0) on the caller's), and the text is laid out and
    // drawn at device pixels as the view draws it there, while every point,
    // rectangle and painter below is the caller's. Lays the current text out
    // again.
    void SetPlacement(const TTextPlacement& Placement, const QFont& Font, qreal Ratio = 1);
    // The editor's text; lays it out.
    void SetText(const QString& Text);
    const QString& Text() const { return FText; }

    // The text as a bubble keeps it: UTF-8, lines joined by CR LF, without
    // zero characters.
    static QByteArray StoredText(const QString& Text);

    // The text as the bubble draws it (its lines, in the placement's
    // coordinates: device pixels).
    const TTextLayout& Drawn() const { return FDrawn; }
    // The laid-out character (index into Drawn().Text) a position stands
    // before, and the first position of a laid-out character (its "&"
    // included); both take the end to the end.
    int LaidOutIndex(int Position) const;
    int PositionOf(int LaidOutIndex) const;

    // The lines shown: those the bubble draws, then those of the text that
    // does not fit.
    int LineCount() const { return static_cast<int>(FLines.size()); }
    int DrawnLineCount() const;
    // The line a position is shown on (at the end of a wrapped line: the
    // next one), -1 when no line is shown.
    int LineOf(int Position) const;
    // The caret before the position: a thin rectangle as high as its line.
    QRectF CaretRect(int Position) const;
    // The position nearest to the point: on the line whose band (from its top
    // to the next line's) holds it, the first or the last line above or below
    // them all.
    int PositionAt(QPointF Point) const;
    // The position on the line nearest to X.
    int PositionOnLine(int Line, qreal X) const;
    // The first position of a position's line, and the position at its end
    // (before the line end or the space at which it wraps).
    int LineStart(int Position) const;
    int LineEnd(int Position) const;

    // The room the bubble's text is drawn in and clipped to (every pixel of
    // the caller's it touches), and that with every line shown.
    QRect Room() const;
    QRectF Extent() const;

    // Draws the lines in Colour as the bubble does (clipped to the room), what
    // the bubble does not show in Colour at half its opacity on bands of
    // Backing (the balloon's colour, nearly opaque), and the selection
    // (positions From to To) in the highlight colours.
    void Draw(QPainter& Painter, const QColor& Colour, const QColor& Backing, int From, int To,
              const QColor& Highlight, const QColor& HighlightedText) const;
    // Draws the caret before the position in the painter's pen.
    void DrawCaret(QPainter& Painter, int Position) const;
    // Underlines the text from From to To (positions) in the painter's pen,
    // a pixel below each line's baseline.
    void DrawUnderline(QPainter& Painter, int From, int To) const;

private:
    struct TShownLine {
        QTextLayout* Layout = nullptr; // the bubble's layout, or that of the text beyond it
        int Line = 0;                  // the line's index in Layout
        int Offset = 0;                // the laid-out index of Layout's first character
    };
    void LayOut();
    // The bands of the lines (or their parts) the bubble does not show.
    QRegion Beyond() const;
    // The line's laid-out indices [first, end).
    int LineBegin(int Line) const;
    int LineFinish(int Line) const;
    int LaidOutOnLine(int Line, qreal X) const;
    // The laid-out index at the line's end (before the line end or the space
    // it wraps at when another line follows).
    int LineEndIndex(int Line) const;

    // The caret before the position, in device pixels.
    QRectF DeviceCaretRect(int Position) const;

    TTextPlacement FPlacement;
    QFont FFont;
    qreal FRatio = 1;
    QString FText;
    TTextLayout FDrawn;
    QRect FRoom;                         // device pixels, as everything from here on
    QPointF FOrigin;                     // where the layouts are drawn from
    std::shared_ptr<QTextLayout> FExtra; // the text that does not fit, or an empty text's caret
    bool FExtraShown = false;            // FExtra holds the text that does not fit
    std::vector<TShownLine> FLines;
    std::vector<int> FToLaidOut; // per position (and the end)
    std::vector<int> FToText;    // per laid-out character (and the end)
};
