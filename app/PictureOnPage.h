#pragma once
// Where a printed picture goes on its page.
#include <QRect>
#include <QSize>

// The largest rectangle with the picture's proportions that fits into the
// page's area, centred in it; empty for an empty picture or page.
QRect PictureOnPage(QSize Picture, QRect Page);
