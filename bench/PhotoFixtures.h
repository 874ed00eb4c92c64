/*
 * Builds large test images in memory, always the same pixels for the same size, because both
 * generators use fixed seeds. syntheticPhoto writes each pixel directly: waves that vary slowly
 * with position, plus noise from a linear congruential generator. flatArtwork paints overlapping
 * shapes and repeated text onto a cream background with QPainter.
 */
#pragma once
// Pictures for the open and save benchmarks, made at start: a synthetic
// photo (smooth gradients with noise) and flat artwork (areas of one colour
// with drawn edges and text, like a comic or a diagram).
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

inline QImage syntheticPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The seed is fixed and the generator runs once per pixel in row order, so equal sizes give
    // identical images.
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double v = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 27) - 16; // -16 .. 15
            // The noise moves r and b in opposite directions and g by half. At u = v = 0 the red
            // channel is 128 plus the noise.
            const int r = int(128 + 90 * std::sin(3.1 * u + 1.3 * v)) + n;
            const int g = int(120 + 80 * std::cos(2.3 * v - 1.7 * u)) + n / 2;
            const int b = int(110 + 70 * std::sin(4.0 * u * v + 0.5)) - n;
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return image;
}

inline QImage flatArtwork(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(250, 246, 232));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    std::mt19937 random(3);
    // any(n) returns 0 to n-1. It needs n > 0, so both width and height must be at least 4 for the
    // width / 4 and height / 4 below.
    auto any = [&](int n) { return int(random() % unsigned(n)); };
    const QColor colours[] = {QColor(230, 57, 70), QColor(29, 53, 87), QColor(69, 123, 157), QColor(168, 218, 220),
                              QColor(255, 183, 3), QColor(40, 40, 40), QColor(255, 255, 255)};
    for (int i = 0; i < 160; ++i) {
        painter.setPen(QPen(colours[any(7)], 2 + any(12)));
        painter.setBrush(colours[any(7)]);
        // The boxes are 40 to 39 + width/4 pixels wide and may reach past the image's edges, where
        // the painter clips them.
        const QRect box(any(width), any(height), 40 + any(width / 4), 40 + any(height / 4));
        // Even passes draw ellipses and odd passes rounded rectangles, 80 of each.
        if (i % 2 == 0)
            painter.drawEllipse(box);
        else
            painter.drawRoundedRect(box, 30, 30);
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    // The text height grows with the image: a height of 3000 gives 50 pixels, and small images
    // keep at least 12.
    font.setPixelSize(std::max(12, height / 60));
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < 60; ++i)
        painter.drawText(any(width), any(height), QStringLiteral("Hallo, wie geht es dir heute?"));
    return image;
}
