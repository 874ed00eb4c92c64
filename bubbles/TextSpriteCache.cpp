/*
 * Each of the three lookups builds a string key from every input that changes its result, returns
 * the cached entry on a hit, and otherwise lays out or draws the text and passes the result to
 * Keep. Entries are weighed in bytes (pixels plus key), so the QCache evicts by memory rather than
 * by count. A returned QImage shares its pixels, so it stays usable after its entry is evicted.
 */
#include "TextSpriteCache.h"

#include <QPainter>

QImage TTextSpriteCache::Sprite(const QString& text, const QFont& font, const QColor& colour, QSize box,
                                const QRect& visible)
{
    // The visible part is in the key, so each part of the same text seen through a different
    // window is its own entry.
    const QString key = font.key() + QLatin1Char('|') + QString::number(colour.rgba(), 16) + QLatin1Char('|')
        + QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height()) + QLatin1Char('|')
        + QString::number(visible.x()) + QLatin1Char(',') + QString::number(visible.y()) + QLatin1Char(',')
        + QString::number(visible.width()) + QLatin1Char('x') + QString::number(visible.height())
        + QLatin1Char('|') + text;
    if (const TEntry* cached = FSprites.object(key))
        return cached->Image;

    QImage sprite(visible.size(), QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    {
        QPainter painter(&sprite);
        // Shifts box coordinates onto the sprite: with visible at (10, 20) sized 50x30, box pixel
        // (10, 20) lands on sprite pixel (0, 0), and anything outside the 50x30 image is simply
        // not painted.
        painter.translate(-visible.topLeft());
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRect(QPoint(0, 0), box), Qt::TextWordWrap | Qt::TextShowMnemonic, text);
    }
    // Sprite never asks whether the text is cut, so it stores false.
    Keep(key, {sprite, false});
    return sprite;
}

void TTextSpriteCache::Keep(const QString& key, const TEntry& entry)
{
    // The key holds the whole text, which may be far larger than the
    // sprite: it counts as much as the pixels do, or a long text seen in
    // many visible parts would fill the memory with keys.
    constexpr qsizetype kEntryBytes = sizeof(TEntry) + sizeof(QString) + 256; // the entry's own records
    // For example, a 100x20 sprite (8000 bytes) with a key of capacity 300 characters costs 8000 +
    // 600 + kEntryBytes.
    const qsizetype bytes = entry.Image.sizeInBytes() + key.capacity() * qsizetype(sizeof(QChar)) + kEntryBytes;
    if (bytes > FSprites.maxCost())
        return; // too large to cache (a text box at a very high zoom, a huge text): used once
    // The cache owns the new entry and may evict older ones to stay within its maximum cost.
    FSprites.insert(key, new TEntry(entry), bytes);
}

namespace {

QString rectKey(const QRect& r)
{
    return QString::number(r.x()) + QLatin1Char(',') + QString::number(r.y()) + QLatin1Char(',')
        + QString::number(r.width()) + QLatin1Char('x') + QString::number(r.height()) + QLatin1Char('|');
}

} // namespace

TTextSpriteCache::TLaidOut TTextSpriteCache::LaidOut(const char* utf8, const QFont& font, const QColor& colour,
                                                     const TTextPlacement& placement, const QRect& visible)
{
    const TTextLayoutSettings& s = placement.Settings;
    // The margin is written with 17 significant digits so that margins differing only in their
    // last bits get separate entries.
    const QString key = QStringLiteral("L|") + font.key() + QLatin1Char('|') + QString::number(colour.rgba(), 16)
        + QLatin1Char('|') + rectKey(placement.Body) + rectKey(placement.TextBox)
        + QString::number(int(placement.Shape)) + QLatin1Char('|') + QString::number(placement.Margin, 'g', 17)
        + QLatin1Char('|') + QString::number(int(s.Align)) + QString::number(int(s.VAlign))
        + QString::number(int(s.FollowShape)) + QString::number(int(s.BreakLongWords))
        + QString::number(int(placement.FitFont)) + QLatin1Char('|') + rectKey(visible) + QString::fromUtf8(utf8);
    if (const TEntry* cached = FSprites.object(key))
        return {cached->Image, cached->Overflow};

    const TTextLayout layout = LayOutPlacedText(utf8, font, placement);
    TEntry entry{QImage(), layout.Overflow};
    // With nothing visible, only the overflow flag is cached and a null image is returned.
    if (!visible.isEmpty()) {
        entry.Image = QImage(visible.size(), QImage::Format_ARGB32_Premultiplied);
        entry.Image.fill(Qt::transparent);
        QPainter painter(&entry.Image);
        painter.translate(-visible.topLeft());
        painter.setPen(colour);
        layout.Draw(painter);
    }
    Keep(key, entry);
    return {entry.Image, entry.Overflow};
}

bool TTextSpriteCache::CutInBox(const char* utf8, const QFont& font, QSize box)
{
    // A box with no area cuts any non-empty text without laying anything out.
    if (box.isEmpty())
        return utf8 != nullptr && utf8[0] != '\0';
    const QString key = QStringLiteral("C|") + font.key() + QLatin1Char('|') + QString::number(box.width())
        + QLatin1Char('x') + QString::number(box.height()) + QLatin1Char('|') + QString::fromUtf8(utf8);
    if (const TEntry* cached = FSprites.object(key))
        return cached->Overflow;
    const QRect room(QPoint(0, 0), box);
    const bool cut = LayOutText(utf8, font, room, room, TTextShape::Rectangle, 0).Overflow;
    Keep(key, {QImage(), cut});
    return cut;
}
