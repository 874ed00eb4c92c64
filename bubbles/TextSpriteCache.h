#pragma once
// A cache of bubble texts drawn into small transparent images and reused from
// one frame to the next: laying out wrapped text costs far more than copying
// its pixels, and while a bubble follows the pointer every other text stays
// the same.
#include "TextLayout.h"

#include <QCache>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class TTextSpriteCache {
public:
    // The most the cache holds by default: 64 MB of sprites and their keys.
    static constexpr qsizetype kDefaultMaxBytes = qsizetype(64) * 1024 * 1024;

    explicit TTextSpriteCache(qsizetype MaxBytes = kDefaultMaxBytes) : FSprites(MaxBytes) {}

    // The text laid out as it is drawn into a box of the given size (words
    // wrapped at the right edge, line breaks kept, "&" as the mnemonic
    // prefix, clipped to the box), of which the image holds the part Visible
    // (in the box's coordinates). Transparent where no glyph is.
    //
    // The image is returned by value and shares its pixels with the cache's
    // own copy (QImage is implicitly shared, so this costs no copy of the
    // pixels): it stays valid and unchanged for as long as the caller holds
    // it, also after later calls have dropped the cache's copy to make room
    // or the cache is gone.
    QImage Sprite(const QString& text, const QFont& font, const QColor& colour, QSize box, const QRect& visible);

    // The text laid out as placed (LayOutPlacedText, the placement in the
    // coordinates of its room: Room() has its top-left at (0, 0)), of which
    // the image holds the part Visible of the room, and whether the text is
    // cut. An empty Visible gives a null image (only whether it is cut).
    struct TLaidOut {
        QImage Image;
        bool Overflow = false;
    };
    TLaidOut LaidOut(const char* utf8, const QFont& font, const QColor& colour, const TTextPlacement& placement,
                     const QRect& visible);

    // Whether the text, drawn as Sprite draws it into a box of that size, is
    // cut (LayOutText with the default settings).
    bool CutInBox(const char* utf8, const QFont& font, QSize box);

    int Count() const { return static_cast<int>(FSprites.count()); }
    // Every byte the cache holds, counted as it keeps them within MaxBytes:
    // each sprite's pixels, its key (the whole text with the font, colour,
    // box and visible part) and what an entry costs besides.
    qsizetype Bytes() const { return FSprites.totalCost(); }
    qsizetype MaxBytes() const { return FSprites.maxCost(); }

private:
    struct TEntry {
        QImage Image;
        bool Overflow = false;
    };
    // Keeps the entry, counting its key and image, unless it alone is more
    // than the cache may hold.
    void Keep(const QString& key, const TEntry& entry);
    // Cost in bytes.
    QCache<QString, TEntry> FSprites;
};
