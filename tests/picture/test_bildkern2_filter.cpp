// The open dialog's filter text.
#include "Bildkern2.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace {

// The filter is a list of fields joined by '|' that come in label and pattern pairs. The first
// pair covers all pictures, the last pair is "Alle Dateien" with "*.*", and at least one family
// pair lies between them.
TEST(OpenFilter, ListsAllPicturesThenEachFamilyThenAllFiles)
{
    const QString filter = QString::fromUtf8(GetDIBOpenFilter());
    const QStringList fields = filter.split('|');
    ASSERT_EQ(fields.size() % 2, 0) << filter.toStdString();
    ASSERT_GE(fields.size(), 6);
    EXPECT_EQ(fields.first(), "Alle Bilddateien");
    EXPECT_EQ(fields[fields.size() - 2], "Alle Dateien");
    EXPECT_EQ(fields.last(), "*.*");
    EXPECT_TRUE(filter.contains("|JPEG-Bilder|*.jpg;*.jpeg")) << filter.toStdString();

    const QStringList all = fields[1].split(';');
    QStringList families;
    // The loop visits only the family pairs, stopping before the last pair. Every pattern of a
    // family must start with "*." and must also appear in the first entry's list.
    for (int i = 2; i + 1 < fields.size() - 2; i += 2) {
        families << fields[i];
        EXPECT_FALSE(fields[i].isEmpty());
        for (const QString& pattern : fields[i + 1].split(';')) {
            EXPECT_TRUE(pattern.startsWith("*.")) << pattern.toStdString();
            EXPECT_TRUE(all.contains(pattern)) << pattern.toStdString() << " missing from the first entry";
        }
    }
    // removeDuplicates returns how many entries it dropped, so zero means that no family label
    // appears twice.
    EXPECT_EQ(families.removeDuplicates(), 0);
    for (const char* suffix : {"jpg", "jpeg", "png", "bmp", "gif", "webp", "tif", "tiff", "pbm", "pgm", "ppm", "ico", "tga"})
        EXPECT_TRUE(all.contains(QString("*.") + suffix)) << suffix;
}

TEST(OpenFilter, IsTheSameTextEveryTime)
{
    const char* first = GetDIBOpenFilter();
    // This compares pointers, not text, so every call must hand back the very same buffer.
    EXPECT_EQ(GetDIBOpenFilter(), first);
}

} // namespace
