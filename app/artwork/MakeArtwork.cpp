// Draws the program's pictures: the program icon, the button pictures and
// the About picture. Run it once with the resources folder as argument; the
// results are kept in the repository.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <cmath>
#include <cstdio>

namespace {

// A speech bubble: an ellipse in the box with a tail towards the tip.
QPainterPath bubblePath(const QRectF& box, const QPointF& tip, qreal tailWidth)
{
    // The tail is a triangle whose base runs through the ellipse's centre, perpendicular to the
    // line from the centre to the tip, tailWidth to each side. The ellipse hides the base, so only
    // the pointed part shows.
    QPainterPath body;
    body.addEllipse(box);
    const QPointF centre = box.center();
    const QPointF toTip = tip - centre;
    // across is toTip turned a quarter turn. In programIcon the centre is (32,25) and the tip
    // (14,60), so toTip is (-18,35) and across is (-35,-18), of length about 39.36. With width 7,
    // side is about (-6.22,-3.20), which puts the base at about (25.78,21.80) and (38.22,28.20).
    const QPointF across(-toTip.y(), toTip.x());
    const qreal length = std::hypot(across.x(), across.y());
    const QPointF side = across / length * tailWidth;
    QPainterPath tail;
    tail.moveTo(centre + side);
    tail.lineTo(tip);
    tail.lineTo(centre - side);
    tail.closeSubpath();
    // Joining the two shapes into one outline means a stroke follows only the outer edge and draws
    // no line where the tail meets the body.
    return body.united(tail);
}

QImage programIcon(int size)
{
    // The background is transparent, so only the bubble and its shadow cover the icon.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The figure is laid out in a 64 by 64 grid and scaled to the requested size. At size 16 every
    // unit becomes a quarter pixel, so one drawing serves both icon sizes.
    p.scale(size / 64.0, size / 64.0);
    const QPainterPath bubble = bubblePath(QRectF(4, 6, 56, 38), QPointF(14, 60), 7);
    p.setPen(Qt::NoPen);
    // The shadow is the same outline shifted by (3,3) in translucent black. It is drawn first so
    // the white bubble covers all of it but the offset edge.
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawPath(bubble.translated(3, 3));
    p.setPen(QPen(QColor(30, 30, 30), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(bubble);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 60, 40));
    // Three red dots of radius 4 at x 20, 32 and 44 on y 25, in the upper part of the body.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(20 + i * 12, 25), 4, 4);
    return image;
}

QImage fontGlyph()
{
    // The button pictures are drawn straight in 16 by 16 pixels, with no scaling. Coordinates
    // ending in .5 put thin strokes on pixel centres.
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A large "A" and a small "a" drawn with strokes.
    p.setPen(QPen(QColor(20, 20, 120), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath big;
    big.moveTo(1.5, 14.5);
    big.lineTo(5.5, 1.5);
    big.lineTo(9.5, 14.5);
    big.moveTo(3.2, 9.5);
    big.lineTo(7.8, 9.5);
    p.drawPath(big);
    p.setPen(QPen(QColor(170, 30, 30), 1.6));
    p.drawEllipse(QPointF(12.5, 11.5), 2.2, 2.6);
    p.drawLine(QPointF(14.7, 8.5), QPointF(14.7, 14.5));
    return image;
}

QImage editGlyph()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A small bubble and a pencil across it.
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(Qt::white);
    // The pencil is painted after the bubble, so it lies across it.
    p.drawPath(bubblePath(QRectF(0.5, 0.5, 11, 8), QPointF(2.5, 12), 1.5));
    QPainterPath pencil;
    pencil.moveTo(6, 14.5);
    pencil.lineTo(7, 11.5);
    pencil.lineTo(14, 4.5);
    pencil.lineTo(15.5, 6);
    pencil.lineTo(8.5, 13);
    pencil.closeSubpath();
    p.setBrush(QColor(230, 170, 40));
    p.setPen(QPen(QColor(90, 60, 10), 1));
    p.drawPath(pencil);
    return image;
}

QImage webGlyph()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A globe.
    p.setPen(QPen(QColor(20, 70, 140), 1.2));
    p.setBrush(QColor(170, 210, 250));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::NoBrush);
    // A narrower ellipse of the same height serves as the meridians; with no brush it leaves the
    // globe's fill showing.
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
    p.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
    return image;
}

QImage aboutPicture()
{
    // No fill is needed: the sky gradient covers every pixel first. Each later layer (sun, far
    // hill, near hill, figures, bubbles) paints over the earlier ones.
    QImage image(306, 322, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A photograph of a hillside under an evening sky, with two people
    // talking in bubbles.
    QLinearGradient sky(0, 0, 0, 210);
    sky.setColorAt(0, QColor(60, 110, 190));
    sky.setColorAt(1, QColor(250, 200, 150));
    p.fillRect(image.rect(), sky);
    QRadialGradient sun(QPointF(225, 150), 40);
    sun.setColorAt(0, QColor(255, 250, 210));
    // The sun fades to full transparency at its radius of 40, so its disc blends into the sky with
    // no hard edge.
    sun.setColorAt(1, QColor(255, 190, 90, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(225, 150), 40, 40);
    QPainterPath far;
    // Each hill is a curved ridge closed down to the bottom corners, so it fills everything below
    // it.
    far.moveTo(0, 200);
    far.cubicTo(80, 150, 160, 230, 306, 180);
    far.lineTo(306, 322);
    far.lineTo(0, 322);
    p.setBrush(QColor(90, 130, 80));
    p.drawPath(far);
    QPainterPath near;
    near.moveTo(0, 250);
    near.cubicTo(100, 220, 200, 280, 306, 240);
    near.lineTo(306, 322);
    near.lineTo(0, 322);
    p.setBrush(QColor(60, 100, 50));
    p.drawPath(near);
    // Two figures.
    p.setBrush(QColor(40, 40, 50));
    p.drawEllipse(QPointF(90, 226), 9, 9);
    p.drawRoundedRect(QRectF(80, 236, 20, 40), 6, 6);
    p.drawEllipse(QPointF(200, 232), 9, 9);
    p.drawRoundedRect(QRectF(190, 242, 20, 40), 6, 6);
    // Their bubbles.
    const auto drawBubble = [&p](const QRectF& box, const QPointF& tip) {
        const QPainterPath path = bubblePath(box, tip, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 110));
        p.drawPath(path.translated(4, 4));
        p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::white);
        p.drawPath(path);
        p.setPen(QPen(QColor(60, 60, 60), 3, Qt::SolidLine, Qt::RoundCap));
        const qreal y = box.center().y();
        for (qreal x = box.left() + box.width() * 0.25; x < box.right() - box.width() * 0.2;
             x += box.width() * 0.12)
            p.drawLine(QPointF(x, y - 6), QPointF(x + box.width() * 0.07, y - 6));
        for (qreal x = box.left() + box.width() * 0.3; x < box.right() - box.width() * 0.3;
             x += box.width() * 0.12)
            p.drawLine(QPointF(x, y + 6), QPointF(x + box.width() * 0.07, y + 6));
    };
    // The tips point just above the figures' heads, whose centres are at (90,226) and (200,232).
    drawBubble(QRectF(14, 40, 150, 90), QPointF(86, 212));
    drawBubble(QRectF(150, 80, 140, 80), QPointF(204, 218));
    return image;
}

bool save(const QImage& image, const QString& path, const char* format, int quality = -1)
{
    // A quality of -1 leaves the encoder's default. A failure is reported on stderr and returned,
    // not ended on.
    if (!image.save(path, format, quality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeArtwork <resources folder>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]) + u'/';
    // save is called before `&& ok`, so every picture is still written after an earlier failure.
    // The exit code is 1 if any write failed and 2 for a wrong argument count.
    bool ok = save(programIcon(64), dir + QStringLiteral("plauderwolke.png"), "PNG");
    ok = save(programIcon(16), dir + QStringLiteral("plauderwolke16.png"), "PNG") && ok;
    ok = save(fontGlyph(), dir + QStringLiteral("font.png"), "PNG") && ok;
    ok = save(editGlyph(), dir + QStringLiteral("edit.png"), "PNG") && ok;
    ok = save(webGlyph(), dir + QStringLiteral("web.png"), "PNG") && ok;
    ok = save(aboutPicture(), dir + QStringLiteral("about.jpg"), "JPEG", 80) && ok;
    return ok ? 0 : 1;
}
