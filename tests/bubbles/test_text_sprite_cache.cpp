// The images the text cache hands out: the text as it is drawn into its box,
// and held by the caller for as long as it likes, also after the cache has
// dropped its own copy to make room for others.
#include "TextSpriteCache.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QGuiApplication>

#if defined(__SANITIZE_ADDRESS__)
#define PLAUDERWOLKE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAUDERWOLKE_ASAN 1
#endif
#endif
#ifdef PLAUDERWOLKE_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace {

// The bytes the process has allocated and not yet freed (from the
// allocator's own count, which is exact within one thread).
qint64 allocatedBytes()
{
#ifdef PLAUDERWOLKE_ASAN
    return static_cast<qint64>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks) + static_cast<qint64>(info.hblkhd);
#endif
}

class TextSpriteCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_text_sprite_cache";
        static char* argv[] = {name, nullptr};
        if (QGuiApplication::instance() == nullptr)
            new QGuiApplication(argc, argv);
    }

    static QFont font()
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(19);
        return f;
    }

    static int inkPixels(const QImage& image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) != 0;
        return count;
    }
};

TEST_F(TextSpriteCacheTest, HeldImageOutlivesTheCachesCopy)
{
    TTextSpriteCache cache;
    const QString text = QStringLiteral("Hallo Welt,\nwie geht es?");
    const QSize box(160, 70);
    const QRect visible(10, 5, 140, 60);
    // Held as a caller may hold what it is given.
    const QImage& held = cache.Sprite(text, font(), QColor(0, 160, 0), box, visible);
    ASSERT_EQ(cache.Count(), 1);
    const QImage expected = held.copy(); // its pixels, copied while the cache holds it
    ASSERT_EQ(expected.size(), visible.size());
    ASSERT_GT(inkPixels(expected), 50);

    // Sprites of 16 MB each until the cache (64 MB) has dropped the first.
    const QSize large(2048, 2048);
    for (int i = 0; i < 5; ++i)
        cache.Sprite(QString::number(i), font(), QColor(0, 160, 0), large, QRect(QPoint(0, 0), large));
    ASSERT_LT(cache.Count(), 5) << "the first sprite should have been dropped";

    EXPECT_EQ(held, expected);
    // Asked for again once dropped: the same pixels.
    EXPECT_EQ(cache.Sprite(text, font(), QColor(0, 160, 0), box, visible), expected);
}

// A bubble with a long text moved step by step across the view's edge shows
// a new part of its text box at every step, each a new entry of the cache.
// Whatever an entry holds, its whole text included, counts against the
// cache's limit, and nothing grows beyond it however long the sweep.
TEST_F(TextSpriteCacheTest, LongTextSweptOverTheEdgeStaysWithinTheLimit)
{
    constexpr qsizetype kLimit = 2 * 1024 * 1024;
    TTextSpriteCache cache(kLimit);
    QString text;
    for (int i = 0; text.size() < 100000; ++i)
        text += QStringLiteral("Wort%1 ").arg(i);
    const QSize box(300, 120);

    // One entry counts its text: 100,000 characters of two bytes each.
    cache.Sprite(text, font(), Qt::black, box, QRect(QPoint(0, 0), box));
    ASSERT_EQ(cache.Count(), 1);
    EXPECT_GE(cache.Bytes(), 2 * text.size());

    const qint64 before = allocatedBytes();
    qint64 most = before;
    for (int step = 1; step <= 60; ++step) {
        // The box leaves the view by one more pixel at each step.
        const QRect visible(0, 0, box.width() - step * 4, box.height());
        const QImage sprite = cache.Sprite(text, font(), Qt::black, box, visible);
        ASSERT_EQ(sprite.size(), visible.size());
        ASSERT_LE(cache.Bytes(), cache.MaxBytes());
        most = std::max(most, allocatedBytes());
    }
    // 60 keys of 200 KB each would hold 12 MB beyond the limit; besides the
    // cache's 2 MB only a frame's passing copies remain.
    EXPECT_LE(most - before, kLimit + 2 * 1024 * 1024)
        << "the process held " << (most - before) << " bytes more after the sweep";
    EXPECT_GT(cache.Count(), 1);
    EXPECT_LT(cache.Count(), 11);
}

} // namespace
