// Frame images: size and format as asked, and large ones marked for huge
// pages (the kernel shows the mark as "hg" among the flags of the mapping).
#include "RasterDevice.h"

#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

namespace {

// The VmFlags of the mapping that holds address, from /proc/self/smaps.
QStringList mappingFlags(std::uintptr_t address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash && !line.startsWith("VmFlags")) {
            bool ok1 = false, ok2 = false;
            const auto from = line.left(dash).toULongLong(&ok1, 16);
            const auto to = line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16);
            if (ok1 && ok2) {
                inside = address >= from && address < to;
                continue;
            }
        }
        if (inside && line.startsWith("VmFlags:"))
            return QString::fromLatin1(line.mid(8)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return {};
}

TEST(FrameImage, HasTheSizeAndFormatAskedFor)
{
    const QImage rgb32 = platform::NewFrameImage(33, 7, QImage::Format_RGB32);
    EXPECT_EQ(rgb32.size(), QSize(33, 7));
    EXPECT_EQ(rgb32.format(), QImage::Format_RGB32);
    const QImage rgb888 = platform::NewFrameImage(5, 3, QImage::Format_RGB888);
    EXPECT_EQ(rgb888.format(), QImage::Format_RGB888);
    EXPECT_TRUE(platform::NewFrameImage(0, 10, QImage::Format_RGB32).isNull());
}

TEST(FrameImage, LargeFramesAreMarkedForHugePages)
{
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    QImage frame = platform::NewFrameImage(4000, 3000, QImage::Format_RGB32);
    ASSERT_FALSE(frame.isNull());
    // A byte in the middle lies inside a whole 2 MiB page of the frame.
    const auto middle = reinterpret_cast<std::uintptr_t>(frame.bits()) + frame.sizeInBytes() / 2;
    const QStringList flags = mappingFlags(middle);
    ASSERT_FALSE(flags.isEmpty()) << "no mapping found in /proc/self/smaps";
    EXPECT_TRUE(flags.contains(QStringLiteral("hg"))) << flags.join(QLatin1Char(' ')).toStdString();
}

} // namespace
