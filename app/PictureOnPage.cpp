/*
 * Scales a picture to the largest size of its proportions that fits the page rectangle, rounding
 * the scaled side to the nearest pixel, and centres it there.
 */
#include "PictureOnPage.h"

#include <cstdint>

QRect PictureOnPage(QSize Picture, QRect Page)
{
    if (Picture.isEmpty() || Page.isEmpty())
        return QRect();
    const std::int64_t pw = Picture.width(), ph = Picture.height();
    const std::int64_t w = Page.width(), h = Page.height();
    QSize size;
    // Cross-multiplying in 64 bits compares the two aspect ratios without division or int
    // overflow; 400×300 on a 200×200 page: 400·200 > 300·200, so the width limits and the height
    // is (60000+200)/400 = 150.
    if (pw * h <= ph * w) // the page's height limits the picture
        size = QSize(static_cast<int>((pw * h + ph / 2) / ph), static_cast<int>(h));
    else
        size = QSize(static_cast<int>(w), static_cast<int>((ph * w + pw / 2) / pw));
    QRect placed(QPoint(0, 0), size);
    placed.moveTopLeft(Page.topLeft() + QPoint((Page.width() - size.width()) / 2, (Page.height() - size.height()) / 2));
    return placed;
}
