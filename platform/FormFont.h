#pragma once
// The font of every form: "MS Sans Serif", 11 pixels high (8 points), which
// the application maps to an installed sans serif.
#include <QFont>
#include <QString>

inline QFont FormFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}
