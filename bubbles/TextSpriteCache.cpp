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
    // The key holds the whole text, which may be far larger than the
    // sprite: it counts as much as the pixels do, or a long text seen in
    // many visible parts would fill the memory with keys.
    constexpr qsizetype kEntryBytes = sizeof(QImage) + sizeof(QString) + 256; // the entry's own records
    const qsizetype bytes = sprite.sizeInBytes() + key.capacity() * qsizetype(sizeof(QChar)) + kEntryBytes;
    if (bytes > FSprites.maxCost())
        return sprite; // too large to cache (a text box at a very high zoom, a huge text): used once
    FSprites.insert(key, new QImage(sprite), bytes);
    return sprite;
}
