#pragma once
// Library pictures to and from Qt images.
#include "TDib.h"

#include <QImage>

// The picture as an image, pixel for pixel: 1-, 4- and 8-bit pictures keep
// their colour indices and table (Mono or Indexed8), 24-bit pictures their
// colours (BGR888); 16-bit (5-5-5) and 32-bit pictures become their colours
// (RGB32), converted by the same row converters that draw them into the view,
// so that they are the colours the view shows at 100 %. A null image when
// the record holds no picture or the image cannot be had.
QImage ImageFromDib(const TDib& Picture);

// A new 24-bit library picture (made with newdib) of the image's colours,
// transparency laid onto white. Bits is null when the image is null or the
// picture cannot be had; otherwise the caller releases it with deldib.
TDib DibFromImage(QImage Image);
