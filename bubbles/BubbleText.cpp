#include "BubbleText.h"

#include "BubbleFont.h"
#include "SmoothFigure.h"
#include "TextSpriteCache.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <vector>

namespace {

// Rooms of more pixels than this are drawn directly rather than cached.
constexpr qint64 kLargestTextSprite = 4 * 1024 * 1024;

// The mark's size in view pixels.
constexpr int kMarkWidth = 13;
constexpr int kMarkHeight = 7;

QRect bodyBox(const TBubbleGeometry& g)
{
    const int left = std::min(g.Box.Left, g.Box.Right), right = std::max(g.Box.Left, g.Box.Right);
    const int top = std::min(g.Box.Top, g.Box.Bottom), bottom = std::max(g.Box.Top, g.Box.Bottom);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The mark's whole rectangle, before it is cut to the body's box.
QRect wholeMark(const TBubbleGeometry& Geometry)
{
    const QRect body = bodyBox(Geometry);
    const int bottom = body.bottom() - Geometry.HalfPen - 2;
    return QRect(body.center().x() - kMarkWidth / 2, bottom - kMarkHeight + 1, kMarkWidth, kMarkHeight);
}

} // namespace

bool DefaultTextLayout(const TViewOptions& Options)
{
    return Options.Align == TTextAlign::Left && Options.VAlign == TTextVAlign::Top && !Options.FollowShape
           && !Options.FitFont;
}

TTextPlacement TextPlacementOf(const TBubbleGeometry& Geometry, const TViewOptions& Options, TBubbleKind Kind)
{
    TTextPlacement p;
    const TViewBox& box = Geometry.TextBox;
    p.Body = bodyBox(Geometry);
    p.TextBox = box.Right <= box.Left || box.Bottom <= box.Top
                    ? QRect()
                    : QRect(box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top);
    p.Shape = TextShapeOf(Kind, Options.RoundRect);
    p.Margin = static_cast<qreal>(Options.Rand) * Options.Zoom / 100.0;
    p.Settings.Align = Options.Align;
    p.Settings.VAlign = Options.VAlign;
    p.Settings.FollowShape = Options.FollowShape;
    p.FitFont = Options.FitFont;
    return p;
}

bool DrawPlacedText(QPainter& Painter, const QRect& Shown, const QRect& Frame, const TTextPlacement& Placement,
                    const char* Text, const QFont& Font, const QColor& Colour, TTextSpriteCache& Sprites,
                    bool AskCut)
{
    if (Text == nullptr || Text[0] == '\0')
        return false;
    const QRect room = Placement.Room();
    if (room.isEmpty())
        return true; // no room at all: none of the text is shown
    const QRect visible = room.intersected(Frame);
    const TTextPlacement local = Placement.AtRoomOrigin();
    if (static_cast<qint64>(visible.width()) * visible.height() > kLargestTextSprite) {
        // A room filling much of a large view: drawn directly, not cached.
        const TTextLayout layout = LayOutPlacedText(Text, Font, local);
        Painter.save();
        Painter.setClipRect(room.intersected(Shown));
        Painter.translate(room.topLeft());
        Painter.setPen(Colour);
        layout.Draw(Painter);
        Painter.restore();
        return layout.Overflow;
    }
    const QRect drawn = visible.intersected(Shown);
    if (drawn.isEmpty() && !AskCut)
        return false;
    // Only whether it is cut when nothing of it is shown.
    const QRect asked = drawn.isEmpty() ? QRect() : visible.translated(-room.topLeft());
    const TTextSpriteCache::TLaidOut sprite = Sprites.LaidOut(Text, Font, Colour, local, asked);
    if (!drawn.isEmpty())
        Painter.drawImage(drawn.topLeft(), sprite.Image, drawn.translated(-visible.topLeft()));
    return sprite.Overflow;
}

QRect OverflowMarkRect(const TBubbleGeometry& Geometry)
{
    return wholeMark(Geometry).intersected(bodyBox(Geometry));
}

void DrawOverflowMark(QPainter& Painter, const TBubbleGeometry& Geometry)
{
    const QRect clip = OverflowMarkRect(Geometry);
    if (clip.isEmpty())
        return;
    const QRect mark = wholeMark(Geometry);
    Painter.save();
    Painter.setClipRect(clip);
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QColor(220, 0, 0));
    const int middle = mark.left() + kMarkWidth / 2;
    const QPolygon triangle({QPoint(mark.left(), mark.top()), QPoint(mark.left() + kMarkWidth, mark.top()),
                             QPoint(middle + 1, mark.top() + kMarkHeight),
                             QPoint(middle, mark.top() + kMarkHeight)});
    Painter.drawPolygon(triangle);
    Painter.restore();
}

bool TextFitsAtZoom(const TBubble& Bubble, TBubbleKind Kind, const TViewOptions& Options, std::int32_t Zoom)
{
    if (Bubble.Text == nullptr || Bubble.Text[0] == '\0')
        return true;
    TViewOptions zoomed = Options;
    zoomed.Zoom = Zoom;
    const TBubbleGeometry g = ComputeBubbleGeometry(Bubble, Zoom, Options.PenW, Options.Pfeil, Options.Rand, 1);
    TTextPlacement placement = TextPlacementOf(g, zoomed, Kind);
    // A font that shrinks to fit keeps its own size wherever that fits.
    placement.FitFont = false;
    const QFont font = SmoothedFont(ZoomedFont(Options.Font, Zoom), Options.Smooth);
    return !LayOutPlacedText(Bubble.Text, font, placement).Overflow;
}

TBubbleShape ShapeFittedToText(const TBubble& Bubble, TBubbleKind Kind, const TViewOptions& Options,
                               std::span<const std::int32_t> Zooms)
{
    // The centre as the geometry finds it at 100 %, where view pixels are
    // picture pixels.
    const TBubbleGeometry g = ComputeBubbleGeometry(Bubble, 100, Options.PenW, Options.Pfeil, Options.Rand, 1);
    TTextLayoutSettings settings;
    settings.Align = Options.Align;
    settings.VAlign = Options.VAlign;
    settings.FollowShape = Options.FollowShape;
    const TTextShape shape = TextShapeOf(Kind, Options.RoundRect);
    // 100 % and the zooms asked for, each once, the one a body was last
    // found too small at first: the text may need a pixel more at another
    // zoom, where the font's size and the boxes are rounded on their own.
    std::vector<std::int32_t> zooms(Zooms.begin(), Zooms.end());
    zooms.push_back(100);
    std::sort(zooms.begin(), zooms.end());
    zooms.erase(std::unique(zooms.begin(), zooms.end()), zooms.end());
    const auto fitsEveryZoom = [&](const QRect& body) {
        TBubble tried = Bubble;
        tried.Left = body.left(), tried.Top = body.top();
        tried.Right = body.left() + body.width(), tried.Bottom = body.top() + body.height();
        for (auto at = zooms.begin(); at != zooms.end(); ++at)
            if (!TextFitsAtZoom(tried, Kind, Options, *at)) {
                std::rotate(zooms.begin(), at, at + 1);
                return false;
            }
        return true;
    };
    const QRect body = FitBoxToText(Bubble.Text, ZoomedFont(Options.Font, 100), QPoint(g.Centre.X, g.Centre.Y),
                                    TextAspectOf(Kind, Options.RoundRect), shape, Options.Rand, settings,
                                    fitsEveryZoom);
    return {body.left(), body.top(), body.left() + body.width(), body.top() + body.height(),
            Bubble.TipX, Bubble.TipY};
}
