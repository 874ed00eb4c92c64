// The images the text cache hands out: the text as it is drawn into its box,
// and held by the caller for as long as it likes, also after the cache has
// dropped its own copy to make room for others.
#include "TextSpriteCache.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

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

} // namespace
