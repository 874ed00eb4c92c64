#include "TextSpriteCache.h"

#include <QPainter>

QImage TTextSpriteCache::Sprite(const QString& text, const QFont& font, const QColor& colour, QSize box,
                                const QRect& visible)
{
    const QString key = font.key() + QLatin1Char('|') + QString::number(colour.rgba(), 16) + QLatin1Char('|')
        + QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height()) + QLatin1Char('|')
        + QString::number(visible.x()) + QLatin1Char(',') + QString::number(visible.y()) + QLatin1Char(',')
        + QString::number(visible.width()) + QLatin1Char('x') + QString::number(visible.height())
        + QLatin1Char('|') + text;
    if (const QImage* cached = FSprites.object(key))
        return *cached;

    QImage sprite(visible.size(), QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    {
        QPainter painter(&sprite);
        painter.translate(-visible.topLeft());
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRect(QPoint(0, 0), box), Qt::TextWordWrap | Qt::TextShowMnemonic, text);
    }
    const qsizetype kilobytes = sprite.sizeInBytes() / 1024 + 1;
    if (kilobytes > FSprites.maxCost())
        return sprite; // too large to cache (a text box at a very high zoom): used once
    FSprites.insert(key, new QImage(sprite), static_cast<int>(kilobytes));
    return sprite;
}
