#pragma once
// Styles for the tests of project/: a font with every field a file holds, and
// a style that gives every value.
#include "ProjectFormat.h"
#include "TBubbleStyle.h"

#include <QFont>

#include <limits>

namespace project_samples {

// A font of the family, sized in points or pixels, with every flag the file
// holds.
inline QFont styleFont(const char* family, double points, int pixels, QFont::Weight weight,
                       const char* styleName = "")
{
    QFont font;
    font.setFamilies({QString::fromUtf8(family)});
    if (pixels > 0)
        font.setPixelSize(pixels);
    else
        font.setPointSizeF(points);
    font.setWeight(weight);
    font.setItalic(pixels % 2 == 0);
    font.setUnderline(pixels % 3 == 0);
    font.setStrikeOut(pixels % 5 == 0);
    if (*styleName != '\0')
        font.setStyleName(QString::fromUtf8(styleName));
    return font;
}

// A style that gives every value, none of them the page's.
inline TBubbleStyle fullStyle()
{
    TBubbleStyle s;
    s.Fill = QColor(10, 200, 30);
    s.Outline = QColor(200, 20, 180, 128);
    s.PenW = -7;
    s.Pfeil = ProjectMostPfeil;
    s.Rand = std::numeric_limits<std::int32_t>::max();
    s.Shadow = false;
    s.Schatten = std::numeric_limits<std::int32_t>::min();
    s.RoundRect = true;
    s.Font = styleFont("Überschrift Grüße Ärger", 11.5, 0, QFont::Black, "Fett Kursiv");
    s.FontColor = QColor(1, 2, 3);
    s.Align = TTextAlign::Right;
    s.VAlign = TTextVAlign::Middle;
    s.FollowShape = true;
    s.FitFont = false;
    s.Smooth = true;
    s.ShadowColor = QColor(0, 0, 90, 77);
    s.ShadowBlur = ProjectLargestBlur;
    return s;
}

} // namespace project_samples
