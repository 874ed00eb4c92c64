/*
 * Paints a fixed made-up landscape into an RGB32 image of the requested size, from back to front:
 * the sky over the whole image, then the sun's glow and disc, clouds, far mountains with snow
 * clipped to them, hills, a lake, a meadow and trees. Each position and size is a fraction of the
 * width or height, so the scene scales with the image. The ridge lines come from fixed seeds, so a
 * given size gives the same picture on every run. Each layer paints over the earlier ones, so the
 * drawing order decides what hides what.
 */
#include "Landscape.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>

namespace {

// A ridge line across the picture: a sum of a few waves around a base height.
QPainterPath ridge(double width, double height, double base, double amplitude, quint32 seed, int detail)
{
    // Seeded, so a given seed gives the same phases every time.
    QRandomGenerator random(seed);
    double phase[4];
    for (double& p : phase)
        p = random.bounded(6.283);
    QPainterPath path;
    // Starts at the bottom-left and closes along the bottom, so the filled path covers everything
    // below the ridge line.
    path.moveTo(0, height);
    for (int x = 0; x <= int(width); x += 4) {
        const double t = x / width;
        // y grows downwards, so subtracting raises the ridge; the four weights add up to 1.02, so
        // the line stays within base ± 1.02 × amplitude.
        double y = base;
        y -= amplitude * 0.55 * std::sin(t * 3.1 + phase[0]);
        y -= amplitude * 0.30 * std::sin(t * 7.3 + phase[1]);
        // detail scales this wave's frequency: 2 gives 17 radians across the width, 1 gives 8.5.
        y -= amplitude * 0.12 * std::sin(t * 17.0 * detail / 2 + phase[2]);
        y -= amplitude * 0.05 * std::sin(t * 41.0 + phase[3]);
        path.lineTo(x, y);
    }
    path.lineTo(width, height);
    path.closeSubpath();
    return path;
}

void tree(QPainter& p, QPointF foot, double height)
{
    const double width = height * 0.38;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(78, 52, 34));
    // The trunk is drawn first; its top, 0.18 of the height above the foot, lies inside the lowest
    // cone, which ends 0.14 above the foot.
    p.drawRect(QRectF(foot.x() - width * 0.06, foot.y() - height * 0.18, width * 0.12, height * 0.2));
    for (int layer = 0; layer < 3; ++layer) {
        // Layer 0 is the highest and narrowest; each later layer starts 0.22 of the height lower
        // and is wider, so it is painted over the lower part of the one above.
        const double top = foot.y() - height + layer * height * 0.22;
        const double bottom = foot.y() - height * 0.14 - (2 - layer) * height * 0.12;
        const double half = width / 2 * (0.6 + 0.2 * layer);
        QLinearGradient shade(foot.x() - half, 0, foot.x() + half, 0);
        shade.setColorAt(0, QColor(38, 92, 48));
        shade.setColorAt(1, QColor(18, 58, 32));
        QPainterPath cone;
        cone.moveTo(foot.x(), top);
        cone.lineTo(foot.x() + half, bottom);
        cone.lineTo(foot.x() - half, bottom);
        cone.closeSubpath();
        p.setBrush(shade);
        p.drawPath(cone);
    }
}

void cloud(QPainter& p, QPointF centre, double size)
{
    p.setPen(Qt::NoPen);
    const QPointF puffs[] = {{-0.9, 0.15}, {-0.35, -0.2}, {0.25, -0.3}, {0.8, 0.05}, {0.1, 0.2}};
    for (const QPointF& puff : puffs) {
        const QPointF c = centre + puff * size;
        // The gradient fades to transparent at 0.7 of size, so overlapping puffs blend into one
        // soft shape.
        QRadialGradient soft(c, size * 0.7);
        soft.setColorAt(0, QColor(255, 255, 255, 170));
        soft.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(soft);
        p.drawEllipse(c, size * 0.7, size * 0.45);
    }
}

} // namespace

QImage PaintLandscape(QSize size)
{
    const double w = size.width();
    const double h = size.height();
    // The new image's contents are not initialised; the sky fill below paints every pixel.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Sky: deep blue above, warm near the horizon.
    const double horizon = h * 0.58;
    // The gradient ends at the horizon, and the default pad spread carries the warm horizon colour
    // down to the bottom.
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, QColor(52, 104, 178));
    sky.setColorAt(0.6, QColor(128, 178, 224));
    sky.setColorAt(1, QColor(250, 214, 168));
    // The whole picture first, so that a valley that dips below the horizon
    // still shows the haze there.
    p.fillRect(QRectF(0, 0, w, h), sky);

    // The sun with its glow.
    const QPointF sun(w * 0.78, h * 0.2);
    QRadialGradient glow(sun, h * 0.35);
    glow.setColorAt(0, QColor(255, 248, 220, 230));
    glow.setColorAt(0.12, QColor(255, 236, 180, 200));
    glow.setColorAt(1, QColor(255, 220, 160, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(sun, h * 0.35, h * 0.35);
    // The disc is drawn after the glow so that it sits on top.
    p.setBrush(QColor(255, 250, 232));
    p.drawEllipse(sun, h * 0.045, h * 0.045);

    cloud(p, QPointF(w * 0.2, h * 0.14), h * 0.08);
    cloud(p, QPointF(w * 0.52, h * 0.24), h * 0.06);

    // Far mountains, bluish and hazy, with snow on the peaks.
    const QPainterPath far = ridge(w, h, horizon - h * 0.15, h * 0.2, 7, 2);
    QLinearGradient farShade(0, horizon - h * 0.36, 0, horizon);
    farShade.setColorAt(0, QColor(120, 134, 170));
    farShade.setColorAt(1, QColor(170, 178, 196));
    p.setBrush(farShade);
    p.drawPath(far);
    // The clip keeps the snow inside the mountain outline; restore removes it before the hills are
    // drawn.
    p.save();
    p.setClipPath(far);
    // Opaque above and transparent from 0.22 of the height above the horizon, so only peaks that
    // rise higher than that get snow.
    QLinearGradient snow(0, horizon - h * 0.4, 0, horizon - h * 0.22);
    snow.setColorAt(0, QColor(250, 250, 255, 235));
    snow.setColorAt(1, QColor(250, 250, 255, 0));
    p.fillRect(QRectF(0, 0, w, horizon), snow);
    p.restore();

    // Nearer hills in greens.
    const QPainterPath hills = ridge(w, h, horizon + h * 0.02, h * 0.08, 23, 1);
    QLinearGradient hillShade(0, horizon - h * 0.08, 0, h);
    hillShade.setColorAt(0, QColor(96, 138, 84));
    hillShade.setColorAt(1, QColor(52, 92, 50));
    p.setBrush(hillShade);
    p.drawPath(hills);

    // A lake that mirrors the sky, and the meadow in front.
    QPainterPath lake;
    // Drawn after the hills, so it lies over them; its top colour matches the warm horizon it
    // mirrors.
    lake.addEllipse(QRectF(w * 0.08, horizon + h * 0.06, w * 0.56, h * 0.14));
    QLinearGradient water(0, horizon + h * 0.06, 0, horizon + h * 0.2);
    water.setColorAt(0, QColor(236, 206, 170));
    water.setColorAt(0.35, QColor(120, 168, 210));
    water.setColorAt(1, QColor(60, 110, 164));
    p.setBrush(water);
    p.drawPath(lake);

    QPainterPath meadow = ridge(w, h, h * 0.84, h * 0.05, 41, 1);
    QLinearGradient grass(0, h * 0.76, 0, h);
    grass.setColorAt(0, QColor(122, 168, 72));
    grass.setColorAt(1, QColor(70, 120, 46));
    p.setBrush(grass);
    p.drawPath(meadow);

    // A small stand of firs on the right, one lone tree on the left.
    const double foot = h * 0.86;
    tree(p, QPointF(w * 0.74, foot), h * 0.3);
    tree(p, QPointF(w * 0.8, foot + h * 0.02), h * 0.36);
    tree(p, QPointF(w * 0.87, foot), h * 0.28);
    tree(p, QPointF(w * 0.12, foot + h * 0.04), h * 0.24);
    // Painting is ended before the image is returned.
    p.end();
    return image;
}
