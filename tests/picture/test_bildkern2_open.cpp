// Opening picture files: round trips through every format, EXIF orientation,
// transparency, and files that must give no picture.
#include "test_bildkern2_files.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <functional>
#include <random>
#include <vector>

namespace {

// --- making files -----------------------------------------------------------

// A picture whose every pixel differs, so that any swapped row, column or
// channel shows.
QImage distinctColours()
{
    // Red runs 10 to 210 by x and green 5 to 185 by y, so each (x, y) has its own colour. Blue
    // stays between 40 and 250 and never leaves the byte range.
    QImage image(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(40 * x + 10, 60 * y + 5, 250 - 30 * x - 20 * y));
    return image;
}

QImage paletteImage()
{
    // The index (x + 2y) % 5 shifts each row by two, so all five entries appear and no two rows
    // are the same.
    QImage image(6, 4, QImage::Format_Indexed8);
    image.setColorTable({qRgb(200, 30, 40), qRgb(20, 180, 60), qRgb(10, 20, 230), qRgb(250, 250, 0), qRgb(90, 0, 120)});
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, uint((x + 2 * y) % 5));
    return image;
}

QImage greyImage()
{
    // The values run from 3 at (0,0) to 224 at (5,3), so they fit a byte without wrapping.
    QImage image(6, 4, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.scanLine(y)[x] = std::uint8_t(x * 40 + y * 7 + 3);
    return image;
}

QImage twoColourImage()
{
    // A width of 11 leaves the last byte of each row partly used. (3x + y) % 2 has the same parity
    // as x + y, which gives a checkerboard.
    QImage image(11, 3, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, uint((x * 3 + y) % 2));
    return image;
}

// Uncompressed true-colour Targa, top row first (Qt writes no Targa).
QByteArray makeTga(const QImage& image)
{
    // The header is 18 bytes. Byte 2 is the image type, bytes 12 to 15 hold width and height low
    // byte first, byte 16 is bits per pixel, and bit 5 of byte 17 puts row 0 at the top. Pixels
    // are then written blue, green, red.
    QByteArray out(18, '\0');
    out[2] = 2; // uncompressed true colour
    out[12] = char(image.width() & 0xFF);
    out[13] = char(image.width() >> 8);
    out[14] = char(image.height() & 0xFF);
    out[15] = char(image.height() >> 8);
    out[16] = 24;
    out[17] = 0x20; // origin top left
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        }
    out.append(QByteArray(8, '\0')).append("TRUEVISION-XFILE.").append('\0'); // version 2 footer
    return out;
}

// A GIF with a four-colour table and one frame per index list (Qt writes no
// GIF). The LZW stream sends a clear code before every second index, so the
// code size stays at three bits and no compression is needed.
QByteArray makeGif(int width, int height, const QList<QRgb>& colours, const std::vector<std::vector<int>>& frames)
{
    // Writes the 6-byte signature, then the screen size as little-endian values.
    QByteArray out("GIF89a");
    appendLe16(out, width);
    appendLe16(out, height);
    // 0x80 marks a global table, 0x10 sets the colour resolution bits, and 0x01 makes the table
    // 2^(1+1) = 4 entries. The background index and aspect ratio are zero. colours.value(i) gives
    // 0 for missing entries, so shorter lists are padded with black.
    out.append(char(0x80 | 0x10 | 0x01)).append('\0').append('\0'); // global table of 4 entries
    for (int i = 0; i < 4; ++i) {
        const QRgb c = colours.value(i);
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    for (const std::vector<int>& indices : frames) {
        // This is an image descriptor: position 0,0 and the full screen size, with no local table
        // and no interlace.
        out.append(char(0x2C));
        appendLe16(out, 0);
        appendLe16(out, 0);
        appendLe16(out, width);
        appendLe16(out, height);
        out.append('\0');
        // With minimum code size 2, the clear code is 4, the end code is 5, and codes start three
        // bits wide.
        out.append(char(2)); // minimum code size
        QByteArray stream;
        std::uint32_t pending = 0;
        int pendingBits = 0;
        // Packs each 3-bit code into bytes, least significant bit first. Between calls, pending
        // holds fewer than 8 bits.
        auto putCode = [&](int code) {
            pending |= std::uint32_t(code) << pendingBits;
            pendingBits += 3;
            while (pendingBits >= 8) {
                stream.append(char(pending & 0xFF));
                pending >>= 8;
                pendingBits -= 8;
            }
        };
        // For the indices {a, b, c} the codes are 4, a, b, 4, c, 5. Only b adds a table entry
        // (code 6) before the next clear, so the width never reaches four bits. Those six codes
        // make 18 bits: two bytes come from the loop and two bits are left for the flush below.
        for (std::size_t i = 0; i < indices.size(); ++i) {
            if (i % 2 == 0)
                putCode(4); // clear
            putCode(indices[i]);
        }
        putCode(5); // end of information
        if (pendingBits > 0)
            stream.append(char(pending & 0xFF));
        // The stream is cut into sub-blocks of at most 255 bytes, each led by its length. A
        // zero-length block ends the frame, and 0x3B ends the file.
        for (qsizetype at = 0; at < stream.size(); at += 255) {
            const qsizetype n = std::min<qsizetype>(255, stream.size() - at);
            out.append(char(n)).append(stream.mid(at, n));
        }
        out.append('\0');
    }
    out.append(char(0x3B));
    return out;
}

// The claimed length is written on its own, apart from data.size(), so a chunk can promise more
// bytes than follow it.
QByteArray pngChunk(const char* type, const QByteArray& data, std::uint32_t claimedLength)
{
    QByteArray chunk;
    appendBe32(chunk, claimedLength);
    chunk.append(type, 4).append(data);
    appendBe32(chunk, 0); // libpng only warns about the CRC of ancillary chunks; IHDR's is computed below
    return chunk;
}

// An MNG whose canvas is width x height, holding one 4 x 4 frame.
QByteArray mngClaiming(std::uint32_t width, std::uint32_t height)
{
    // Writes seven big-endian MHDR fields, the canvas width and height first. The frame inside is
    // always 4 x 4, whatever the canvas claims.
    QByteArray header;
    for (std::uint32_t value : {width, height, 1u, 0u, 0u, 0u, 1u})
        appendBe32(header, value);
    QByteArray frameHeader;
    appendBe32(frameHeader, 4);
    appendBe32(frameHeader, 4);
    // The frame is 8-bit RGB (colour type 2), with compression, filter and interlace all zero.
    frameHeader.append(char(8)).append(char(2)).append(3, '\0');
    QByteArray rows;
    for (int y = 0; y < 4; ++y)
        rows.append('\0').append(12, '\x80');
    // qCompress puts a 4-byte length in front of the zlib stream. mid(4) drops it, leaving the
    // bare stream that IDAT holds.
    return QByteArray("\x8AMNG\r\n\x1A\n", 8) + chunkWithCrc("MHDR", header) + chunkWithCrc("IHDR", frameHeader)
         + chunkWithCrc("IDAT", qCompress(rows).mid(4)) + chunkWithCrc("IEND", {}) + chunkWithCrc("MEND", {});
}

// A deflated RGB TIFF claiming width x height whose data is a few rows.
QByteArray tiffClaiming(std::uint32_t width, std::uint32_t height)
{
    // Only 16 rows of width pixels, 3 bytes each, are compressed. That is far fewer than height
    // rows.
    const QByteArray data = qCompress(QByteArray(3 * 16 * int(width), '\x40')).mid(4);
    struct Entry { int Tag, Type; std::uint32_t Value; };
    // Tags 256 and 257 give the size, 258 gives 8 bits, 259 value 8 gives deflate, 262 value 2
    // gives RGB, and 277 gives 3 samples. Tag 278 puts all rows in one strip, and 273 and 279 give
    // its offset and byte count. Type 4 is LONG and type 3 is SHORT. The offset 122 is 8 header
    // bytes, a 2-byte count, nine 12-byte entries and 4 bytes for the next directory, so the data
    // follows the directory directly.
    const Entry entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8}, {259, 3, 8}, {262, 3, 2},
                             {273, 4, 8 + 2 + 9 * 12 + 4}, {277, 3, 3}, {278, 4, height},
                             {279, 4, std::uint32_t(data.size())}};
    // The header is little-endian with magic 42, and the first directory starts at offset 8.
    QByteArray out("II*\0", 4);
    appendLe32(out, 8);
    appendLe16(out, 9);
    for (const Entry& e : entries) {
        appendLe16(out, e.Tag);
        appendLe16(out, e.Type);
        appendLe32(out, 1);
        appendLe32(out, e.Value);
    }
    appendLe32(out, 0);
    return out + data;
}

QByteArray pngHeader(std::uint32_t width, std::uint32_t height)
{
    // The CRC covers the chunk type as well as the data, so the body starts with "IHDR". The
    // picture is 8-bit RGB and not interlaced.
    QByteArray body("IHDR");
    appendBe32(body, width);
    appendBe32(body, height);
    body.append(char(8)).append(char(2)).append('\0').append('\0').append('\0');
    QByteArray out("\x89PNG\r\n\x1A\n", 8);
    appendBe32(out, 13);
    out.append(body);
    appendBe32(out, crc32Of(body));
    return out;
}

// Inserts an ancillary chunk right after IHDR of an encoded PNG.
QByteArray withChunkAfterHeader(const QByteArray& png, const QByteArray& chunk)
{
    QByteArray out = png;
    // The offset 33 is the 8-byte signature plus the 25-byte IHDR chunk (4 length, 4 type, 13 data
    // and 4 CRC bytes). PNG requires IHDR to come first.
    out.insert(8 + 25, chunk);
    return out;
}

QByteArray noisyImage(const char* format, int size)
{
    // Red comes from a generator seeded with 7, so files are the same on every run. The noise
    // resists compression, so half a file lacks much of the picture.
    QImage image(size, size, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, qRgb(int(random() % 256), x * 255 / size, y * 255 / size));
    return encode(image, format, 90);
}

// An APP1 segment holding an EXIF block whose first directory has only the
// orientation tag, inserted right after the JPEG's start marker.
QByteArray withExifOrientation(const QByteArray& jpeg, int orientation, bool littleEndian)
{
    // After "Exif\0\0" comes a TIFF header whose directory offset 8 counts from the "II" or "MM"
    // bytes. The orientation value takes the first two bytes of the entry's 4-byte value field,
    // and the following put16(0) pads the rest.
    QByteArray payload("Exif\0\0", 6);
    auto put16 = [&](int v) { littleEndian ? appendLe16(payload, v) : appendBe16(payload, v); };
    auto put32 = [&](std::uint32_t v) { littleEndian ? appendLe32(payload, v) : appendBe32(payload, v); };
    payload.append(littleEndian ? "II" : "MM");
    put16(42);
    put32(8);       // first directory right after the header
    put16(1);       // one entry
    put16(0x0112);  // orientation
    put16(3);       // SHORT
    put32(1);
    put16(orientation);
    put16(0);
    put32(0);       // no next directory
    QByteArray segment("\xFF\xE1", 2);
    // The segment length counts its own two bytes but not the marker. Inserting at offset 2 places
    // the segment right after the start-of-image marker.
    appendBe16(segment, int(payload.size() + 2));
    segment.append(payload);
    QByteArray out = jpeg;
    out.insert(2, segment);
    return out;
}

QByteArray greedyPng()
{
    // The tEXt chunk holds only the 7 bytes "Comment" but claims 0x7FFFFFF0. Honouring that length
    // would take the rest of the file as text.
    return withChunkAfterHeader(encode(distinctColours(), "png"), pngChunk("tEXt", "Comment", 0x7FFFFFF0u));
}

// An icon file holding one PNG.
QByteArray icoAround(const QByteArray& png)
{
    // The directory is reserved 0, type 1, one image. The entry gives 6 x 4 pixels to match
    // distinctColours, 0 palette colours, 1 plane and 32 bits. The data offset 22 is the 6-byte
    // directory plus the 16-byte entry.
    QByteArray out;
    appendLe16(out, 0);
    appendLe16(out, 1); // icon
    appendLe16(out, 1); // one image
    out.append(char(6)).append(char(4)).append('\0').append('\0');
    appendLe16(out, 1);
    appendLe16(out, 32);
    appendLe32(out, std::uint32_t(png.size()));
    appendLe32(out, 6 + 16);
    return out.append(png);
}

class OpenDibTest : public PictureFolderTest {
public:
    // Compares every pixel within the tolerance given to closeTo. The ASSERT stops at the first
    // mismatch, so only one bad pixel is reported.
    void expectSameColours(const OwnedDib& dib, const QImage& image, int tolerance) const
    {
        ASSERT_EQ(dib.width(), image.width());
        ASSERT_EQ(dib.height(), image.height());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_TRUE(closeTo(colourAt(dib.get(), x, y), image.pixel(x, y), tolerance))
                    << "pixel " << x << "," << y << ": " << describe(colourAt(dib.get(), x, y)) << " instead of "
                    << describe(image.pixel(x, y));
    }
};

// --- round trips ------------------------------------------------------------

struct RoundTrip {
    // The text before the first '_' also serves as the file suffix, so "png_palette" is written as
    // picture.png.
    const char* Name;
    std::function<QImage()> Make;
    std::function<QByteArray(const QImage&)> Encode;
    // More than one depth is allowed where the reader may expand the pixels, such as two-colour
    // files coming back as 1 or 8 bits.
    std::vector<int> Depths; // depths that may come back
    int Tolerance;
};

class OpenDibRoundTrip : public OpenDibTest, public testing::WithParamInterface<RoundTrip> { };

TEST_P(OpenDibRoundTrip, KeepsEveryPixelAndTheDepth)
{
    const RoundTrip& c = GetParam();
    const QImage image = c.Make();
    // The suffix comes from the name, not the encoder, so "tif" writes picture.tif from Qt's
    // "tiff" writer.
    OwnedDib dib(openReadOnce(write(QString("picture.") + QString(c.Name).section('_', 0, 0), c.Encode(image))));
    ASSERT_NE(dib->Bits, nullptr);
    EXPECT_NE(std::find(c.Depths.begin(), c.Depths.end(), dib.bits()), c.Depths.end()) << "depth " << dib.bits();
    EXPECT_EQ(dib->RowBytes, platform::DibRowBytes(dib.width(), dib.bits()));
    // Converting to RGB32 lets palette, grey and two-colour sources be compared as plain colours.
    expectSameColours(dib, image.convertToFormat(QImage::Format_RGB32), c.Tolerance);
    // A grey source that comes back at 8 bits must carry the identity ramp, so that index i shows
    // grey i. Make is called again to learn the source format.
    if (dib.bits() == 8 && c.Make().format() == QImage::Format_Grayscale8) {
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(tableColour(dib.get(), i), qRgb(i, i, i)) << "grey ramp entry " << i;
    }
}

auto encoder(const char* format, int quality = -1)
{
    // The format pointer is captured as it stands, so it must outlive the lambda; the string
    // literals used here do.
    return [format, quality](const QImage& image) { return encode(image, format, quality); };
}

QImage solidColour()
{
    // One flat colour over whole 8 x 8 blocks keeps the JPEG loss small enough for a tolerance of
    // 3.
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(qRgb(40, 160, 90));
    return image;
}

// Each entry gives its name, picture maker, encoder, allowed depths and tolerance.
INSTANTIATE_TEST_SUITE_P(
    EveryFormat, OpenDibRoundTrip,
    testing::Values(
        RoundTrip{"png", distinctColours, encoder("png"), {24}, 0},
        RoundTrip{"bmp", distinctColours, encoder("bmp"), {24}, 0},
        RoundTrip{"tif", distinctColours, encoder("tiff"), {24}, 0},
        RoundTrip{"ppm", distinctColours, encoder("ppm"), {24}, 0},
        RoundTrip{"webp", distinctColours, encoder("webp", 100), {24}, 0},
        RoundTrip{"ico", distinctColours, encoder("ico"), {24}, 0},
        RoundTrip{"tga", distinctColours, makeTga, {24}, 0},
        RoundTrip{"jpg", solidColour, encoder("jpeg", 95), {24}, 3},
        RoundTrip{"png_palette", paletteImage, encoder("png"), {8}, 0},
        RoundTrip{"bmp_palette", paletteImage, encoder("bmp"), {8}, 0},
        RoundTrip{"tif_palette", paletteImage, encoder("tiff"), {8}, 0},
        RoundTrip{"gif_palette",
                  [] {
                      QImage image(5, 3, QImage::Format_Indexed8);
                      image.setColorTable({qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(9, 9, 9)});
                      // i * 7 % 4 runs 0, 3, 2, 1 and repeats, so every one of the four entries is
                      // used.
                      for (int i = 0; i < 15; ++i)
                          image.setPixel(i % 5, i / 5, uint(i * 7 % 4));
                      return image;
                  },
                  [](const QImage& image) {
                      // The first frame takes the indices straight from the Qt picture. The second
                      // frame is all index 3, dark grey, and must not replace the first.
                      std::vector<int> first, second;
                      for (int i = 0; i < 15; ++i) {
                          first.push_back(int(image.pixelIndex(i % 5, i / 5)));
                          second.push_back(3); // a later frame that must not show
                      }
                      return makeGif(5, 3, image.colorTable(), {first, second});
                  },
                  {8}, 0},
        RoundTrip{"png_grey", greyImage, encoder("png"), {8}, 0},
        RoundTrip{"pgm_grey", greyImage, encoder("pgm"), {8}, 0},
        RoundTrip{"tif_grey", greyImage, encoder("tiff"), {8}, 0},
        RoundTrip{"jpg_grey",
                  [] {
                      // A flat grey of 170 over 32 x 16, whole blocks again, allows a tolerance of
                      // 2.
                      QImage image(32, 16, QImage::Format_Grayscale8);
                      image.fill(170);
                      return image;
                  },
                  encoder("jpeg", 95), {8}, 2},
        RoundTrip{"png_twocolour", twoColourImage, encoder("png"), {1, 8}, 0},
        RoundTrip{"pbm_twocolour", twoColourImage, encoder("pbm"), {1, 8}, 0},
        RoundTrip{"bmp_twocolour", twoColourImage, encoder("bmp"), {1, 8}, 0},
        RoundTrip{"xpm_palette", paletteImage, encoder("xpm"), {8, 24}, 0},
        RoundTrip{"xbm_twocolour", twoColourImage, encoder("xbm"), {1, 8}, 0},
        RoundTrip{"wbmp_twocolour", twoColourImage, encoder("wbmp"), {1, 8}, 0},
        RoundTrip{"icns",
                  [] {
                      // Blue falls to 255 - 105 - 120 = 30 at the far corner, so it stays
                      // positive.
                      QImage image(16, 16, QImage::Format_RGB32);
                      for (int y = 0; y < 16; ++y)
                          for (int x = 0; x < 16; ++x)
                              image.setPixel(x, y, qRgb(15 * x, 15 * y, 255 - 7 * x - 8 * y));
                      return image;
                  },
                  encoder("icns"), {24}, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// A 2 x 2 picture at 24 bits has 6 bytes of pixels per row, padded to 8 in RowBytes.
TEST_F(OpenDibTest, StoresRowsBottomUpInBlueGreenRedOrder)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0x11, 0x22, 0x33));
    image.setPixel(1, 0, qRgb(0x44, 0x55, 0x66));
    image.setPixel(0, 1, qRgb(0x77, 0x88, 0x99));
    image.setPixel(1, 1, qRgb(0xAA, 0xBB, 0xCC));
    OwnedDib dib(openReadOnce(write("order.png", encode(image, "png"))));
    ASSERT_NE(dib->Bits, nullptr);
    ASSERT_EQ(dib.bits(), 24);
    ASSERT_EQ(dib->RowBytes, 8);
    // The bottom image row comes first in memory, each pixel stored blue, green, red. For example,
    // 0x77, 0x88, 0x99 is stored as 0x99, 0x88, 0x77.
    const std::uint8_t firstRowInMemory[6] = {0x99, 0x88, 0x77, 0xCC, 0xBB, 0xAA};
    const std::uint8_t secondRowInMemory[6] = {0x33, 0x22, 0x11, 0x66, 0x55, 0x44};
    EXPECT_EQ(std::memcmp(dib->Bits, firstRowInMemory, 6), 0);
    EXPECT_EQ(std::memcmp(dib->Bits + 8, secondRowInMemory, 6), 0);
}

// Alpha 128 over white: green and blue become 255 * (1 - 128/255), about 127, and red stays 255.
// Alpha 0 gives pure white, and alpha 255 leaves blue unchanged.
TEST_F(OpenDibTest, LaysTransparencyOntoWhite)
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 128));
    image.setPixel(1, 0, qRgba(0, 0, 0, 0));
    image.setPixel(2, 0, qRgba(0, 0, 255, 255));
    OwnedDib dib(openReadOnce(write("alpha.png", encode(image, "png"))));
    ASSERT_NE(dib->Bits, nullptr);
    EXPECT_EQ(dib.bits(), 24);
    EXPECT_TRUE(closeTo(colourAt(dib.get(), 0, 0), qRgb(255, 127, 127), 1)) << describe(colourAt(dib.get(), 0, 0));
    EXPECT_EQ(colourAt(dib.get(), 1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(colourAt(dib.get(), 2, 0), qRgb(0, 0, 255));
}

// Entry 0 is fully transparent, so it must turn white in the palette itself. The picture must stay
// at 8 bits rather than be expanded.
TEST_F(OpenDibTest, LaysTransparentPaletteEntriesOntoWhiteAndKeepsEightBits)
{
    QImage image(2, 1, QImage::Format_Indexed8);
    image.setColorTable({qRgba(0, 0, 255, 0), qRgb(10, 20, 30)});
    image.setPixel(0, 0, 0);
    image.setPixel(1, 0, 1);
    OwnedDib dib(openReadOnce(write("clear.png", encode(image, "png"))));
    ASSERT_NE(dib->Bits, nullptr);
    EXPECT_EQ(dib.bits(), 8);
    EXPECT_EQ(colourAt(dib.get(), 0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(colourAt(dib.get(), 1, 0), qRgb(10, 20, 30));
}

// BMP bytes under a .png name must still open as the BMP.
TEST_F(OpenDibTest, TheContentDecidesWhenTheSuffixIsWrong)
{
    const QImage image = distinctColours();
    OwnedDib dib(openReadOnce(write("really-a-bitmap.png", encode(image, "bmp"))));
    ASSERT_NE(dib->Bits, nullptr);
    expectSameColours(dib, image, 0);
}

// --- EXIF orientation -------------------------------------------------------

struct Orientation {
    int Tag;
    // Tags 5 to 8 turn the picture by a quarter, so 64 x 32 comes back as 32 x 64.
    bool Turned;     // width and height swap
    QRgb Corners[4]; // top left, top right, bottom left, bottom right
};

// Opaque colours in QRgb form, alpha 0xFF.
constexpr QRgb Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, White = 0xFFFFFFFF;

class OpenDibOrientation : public OpenDibTest, public testing::WithParamInterface<std::tuple<Orientation, bool>> { };

TEST_P(OpenDibOrientation, TurnsThePictureUpright)
{
    const auto [o, littleEndian] = GetParam();
    // Stored picture: red top left, green top right, blue bottom left, white
    // bottom right; quadrants on JPEG block boundaries.
    QImage image(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, y < 16 ? (x < 32 ? Red : Green) : (x < 32 ? Blue : White));
    // For tag 6 the upright picture is the stored one turned a quarter clockwise: blue moves to
    // the top left and red to the top right, as the table expects.
    const QByteArray jpeg = withExifOrientation(encode(image, "jpeg", 95), o.Tag, littleEndian);
    OwnedDib dib(openReadOnce(write("turned.jpg", jpeg)));
    ASSERT_NE(dib->Bits, nullptr);
    ASSERT_EQ(dib.bits(), 24);
    ASSERT_EQ(dib.width(), o.Turned ? 32 : 64);
    ASSERT_EQ(dib.height(), o.Turned ? 64 : 32);
    const int w = dib.width(), h = dib.height();
    // Quadrant centres are sampled, away from the edges between colours. The tolerance of 40
    // absorbs JPEG ringing near those edges.
    const QPoint centres[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    const char* names[4] = {"top left", "top right", "bottom left", "bottom right"};
    for (int i = 0; i < 4; ++i) {
        const QRgb seen = colourAt(dib.get(), centres[i].x(), centres[i].y());
        EXPECT_TRUE(closeTo(seen, o.Corners[i], 40)) << names[i] << ": " << describe(seen);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryTag, OpenDibOrientation,
    testing::Combine(testing::Values(Orientation{1, false, {Red, Green, Blue, White}},
                                     Orientation{2, false, {Green, Red, White, Blue}},
                                     Orientation{3, false, {White, Blue, Green, Red}},
                                     Orientation{4, false, {Blue, White, Red, Green}},
                                     Orientation{5, true, {Red, Blue, Green, White}},
                                     Orientation{6, true, {Blue, Red, White, Green}},
                                     Orientation{7, true, {White, Green, Blue, Red}},
                                     Orientation{8, true, {Green, White, Red, Blue}}),
                     testing::Bool()),
    [](const auto& info) {
        // Gives names such as tag6_intel. "intel" stands for "II" little-endian EXIF and
        // "motorola" for "MM".
        return "tag" + std::to_string(std::get<0>(info.param).Tag) + (std::get<1>(info.param) ? "_intel" : "_motorola");
    });

// A CMYK JPEG (as print workflows write them, inverted as Adobe stores it),
// made with libjpeg as Qt writes none: our decoder leaves these to Qt's.
QByteArray cmykJpeg(int width, int height, const std::uint8_t cmyk[4])
{
    // Every row gets the same four bytes per pixel, with libjpegEncode's default settings and
    // quality 95.
    return libjpegEncode(width, height, 4, JCS_CMYK, [&](int, std::uint8_t* row) {
        for (int x = 0; x < width; ++x)
            std::copy(cmyk, cmyk + 4, row + 4 * x);
    });
}

TEST_F(OpenDibTest, OpensCmykJpegs)
{
    const std::uint8_t inverted[4] = {255, 0, 0, 255}; // no black; full red, no green or blue
    OwnedDib dib(openReadOnce(write("print.jpg", cmykJpeg(16, 8, inverted))));
    ASSERT_NE(dib->Bits, nullptr);
    EXPECT_EQ(dib.bits(), 24);
    EXPECT_EQ(dib.width(), 16);
    EXPECT_EQ(dib.height(), 8);
    // The middle pixel (7,3) of the 16 x 8 picture is checked within 8.
    EXPECT_TRUE(closeTo(colourAt(dib.get(), 7, 3), qRgb(255, 0, 0), 8)) << describe(colourAt(dib.get(), 7, 3));
}

// --- large pictures ----------------------------------------------------------

TEST_F(OpenDibTest, OpensPicturesBeyondQtsDefaultAllocationLimit)
{
    // 6000 x 6000 at four bytes a pixel is 144 MB, more than Qt's readers
    // allow by default.
    QImage image(6000, 6000, QImage::Format_RGB32);
    image.fill(qRgb(12, 34, 56));
    // One different pixel in the top right corner shows whether row order and column order survive
    // at this size.
    image.setPixel(5999, 0, qRgb(200, 100, 50));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        // Compression level 1 keeps the encoding of 36 million pixels fast.
        writer.setCompression(1);
        ASSERT_TRUE(writer.write(image));
    }
    // Freeing the source first keeps two 144 MB copies from being alive together.
    image = QImage();
    // Opening may raise Qt's allocation limit, but the limit must be back to its old value
    // afterwards.
    const int limitBefore = QImageReader::allocationLimit();
    OwnedDib dib(openReadOnce(write("large.png", png)));
    ASSERT_NE(dib->Bits, nullptr);
    EXPECT_EQ(dib.width(), 6000);
    EXPECT_EQ(dib.height(), 6000);
    EXPECT_EQ(colourAt(dib.get(), 5999, 0), qRgb(200, 100, 50));
    EXPECT_EQ(colourAt(dib.get(), 0, 5999), qRgb(12, 34, 56));
    EXPECT_EQ(QImageReader::allocationLimit(), limitBefore);
}

TEST_F(OpenDibTest, SkipsAnOversizedTextChunkQuickly)
{
    const QImage image = distinctColours();
    // The length is correct here, so the 20 MB chunk is well formed. The picture must still come
    // back and be read at most once through.
    const QByteArray text = QByteArray("Comment") + '\0' + QByteArray(20'000'000, 'a');
    const QByteArray png = withChunkAfterHeader(encode(image, "png"), pngChunk("tEXt", text, std::uint32_t(text.size())));
    OwnedDib dib(openReadOnce(write("chatty.png", png)));
    ASSERT_NE(dib->Bits, nullptr);
    expectSameColours(dib, image, 0);
}

TEST_F(OpenDibTest, OpensAnIconHoldingAPng)
{
    const QImage image = distinctColours();
    // The icon wraps a PNG of 6 x 4 pixels, the size that icoAround writes into its entry.
    OwnedDib dib(openReadOnce(write("modern.ico", icoAround(encode(image, "png")))));
    ASSERT_NE(dib->Bits, nullptr);
    expectSameColours(dib, image, 0);
}

// --- files that give no picture ----------------------------------------------

struct BadInput {
    const char* Name;
    // Make gets the fixture and a write function, and returns the path to open.
    std::function<std::string(OpenDibTest&, const std::function<std::string(const QString&, const QByteArray&)>&)> Make;
};

class OpenDibBadInput : public OpenDibTest, public testing::WithParamInterface<BadInput> { };

TEST_P(OpenDibBadInput, GivesNoPictureQuickly)
{
    // This lambda forwards to the fixture's write, because the table is built before any fixture
    // exists.
    const std::string path = GetParam().Make(*this, [this](const QString& name, const QByteArray& bytes) {
        return write(name, bytes);
    });
    const TDib dib = openReadOnce(path);
    EXPECT_EQ(dib.Bits, nullptr);
    // A refused file must leave both the bits and the header null.
    EXPECT_EQ(dib.Info, nullptr);
}

QByteArray cutInHalf(const QByteArray& bytes)
{
    return bytes.left(bytes.size() / 2);
}

// The file header is "BM", a size of 118 (14 + 40 + 64), reserved bytes and a pixel offset of 54.
// The 40-byte info header follows, with 1 plane, 24 bits and six zero fields. Only 64 bytes of
// pixels follow, against 16000 x 16000 x 3, about 768 MB, claimed.
QByteArray bmpClaiming(std::int32_t width, std::int32_t height)
{
    QByteArray out("BM");
    appendLe32(out, 14 + 40 + 64);
    appendLe32(out, 0);
    appendLe32(out, 14 + 40);
    appendLe32(out, 40);
    appendLe32(out, std::uint32_t(width));
    appendLe32(out, std::uint32_t(height));
    appendLe16(out, 1);
    appendLe16(out, 24);
    for (int i = 0; i < 6; ++i)
        appendLe32(out, 0);
    out.append(QByteArray(64, '\x7F'));
    return out;
}

QByteArray jpegClaiming(int width, int height)
{
    // In the SOF0 segment, height sits at bytes 5 and 6 after the marker and width at bytes 7 and
    // 8, both big-endian. 60000 fits in 16 bits, while the data stays that of a 16 x 16 picture.
    QByteArray jpeg = encode(QImage(16, 16, QImage::Format_RGB32), "jpeg", 90);
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    EXPECT_GT(sof, 0);
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

QByteArray randomBytes(int count, unsigned seed)
{
    // Each seed gives the same bytes on every run.
    std::mt19937 random(seed);
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out.append(char(random() & 0xFF));
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenDibBadInput,
    testing::Values(
        BadInput{"missing", [](OpenDibTest& t, auto&) { return t.pathOf("nothing.png"); }},
        BadInput{"folder",
                 [](OpenDibTest& t, auto&) {
                     // A folder carrying a picture's name.
                     EXPECT_TRUE(QDir(t.folder()).mkdir("folder.png"));
                     return t.pathOf("folder.png");
                 }},
        BadInput{"empty", [](OpenDibTest&, auto& write) { return write("empty.jpg", QByteArray()); }},
        BadInput{"random_bytes", [](OpenDibTest&, auto& write) { return write("noise.bin", randomBytes(4096, 1)); }},
        BadInput{"text", [](OpenDibTest&, auto& write) { return write("notes.txt", "this is not a picture\n"); }},
        BadInput{"truncated_jpeg",
                 [](OpenDibTest&, auto& write) { return write("cut.jpg", cutInHalf(noisyImage("jpeg", 64))); }},
        BadInput{"truncated_png",
                 [](OpenDibTest&, auto& write) { return write("cut.png", cutInHalf(noisyImage("png", 64))); }},
        BadInput{"corrupt_jpeg_table",
                 [](OpenDibTest&, auto& write) {
                     QByteArray jpeg = noisyImage("jpeg", 64);
                     const qsizetype table = jpeg.indexOf("\xFF\xC4");
                     EXPECT_GT(table, 0);
                     // The byte after the DHT marker and its length holds the table class in its
                     // high nibble. 0x47 gives class 4, where only 0 and 1 exist.
                     jpeg[table + 4] = '\x47'; // no such table class
                     return write("corrupt.jpg", jpeg);
                 }},
        BadInput{"corrupt_jpeg_data",
                 [](OpenDibTest&, auto& write) {
                     QByteArray jpeg = noisyImage("jpeg", 64);
                     // A third of the file, starting at its middle, is overwritten with noise; the
                     // size stays the same.
                     const QByteArray garbage = randomBytes(int(jpeg.size() / 3), 2);
                     jpeg.replace(jpeg.size() / 2, garbage.size(), garbage);
                     return write("corrupt.jpg", jpeg);
                 }},
        BadInput{"png_claiming_100000_squared",
                 [](OpenDibTest&, auto& write) {
                     // The header claims 100000 x 100000 RGB, about 30 GB, but the file holds only
                     // a few bytes of data.
                     QByteArray png = pngHeader(100000, 100000);
                     png.append(pngChunk("IDAT", QByteArray("\x78\x9C\x63\x00\x00\x00\x01\x00\x01", 9), 9));
                     png.append(pngChunk("IEND", QByteArray(), 0));
                     return write("huge.png", png);
                 }},
        BadInput{"bmp_claiming_100000_squared",
                 [](OpenDibTest&, auto& write) { return write("huge.bmp", bmpClaiming(100000, 100000)); }},
        BadInput{"bmp_claiming_16000_squared",
                 [](OpenDibTest&, auto& write) { return write("short.bmp", bmpClaiming(16000, 16000)); }},
        BadInput{"bmp_header_longer_than_the_file",
                 [](OpenDibTest&, auto& write) {
                     // Found by fuzzing: 29 bytes whose header claims 17480
                     // bytes opened as 18514 x 2085 pixels, in a second.
                     return write("header.bmp",
                                  QByteArray::fromBase64("Qk1uAAAA7ABDUgEAPgBIRAAAUkjb9wEAEAAJSBA="));
                 }},
        BadInput{"truncated_bmp",
                 [](OpenDibTest&, auto& write) {
                     // A 64 x 64 BMP that lacks its last 100 bytes.
                     return write("cut.bmp", encode(QImage(64, 64, QImage::Format_RGB32), "bmp").chopped(100));
                 }},
        BadInput{"mng_claiming_16000_squared",
                 [](OpenDibTest&, auto& write) { return write("canvas.mng", mngClaiming(16000, 16000)); }},
        BadInput{"mng_starting_with_a_picture_of_8_million_by_7",
                 [](OpenDibTest&, auto& write) {
                     // Here IHDR comes first, with no MHDR, claiming 8323339 x 7 at bit depth 16
                     // with colour type 4. The data is only 64 bytes.
                     QByteArray header;
                     appendBe32(header, 8323339);
                     appendBe32(header, 7);
                     header.append(char(16)).append(char(4)).append(3, '\0');
                     const QByteArray rows = qCompress(QByteArray(64, '\x40')).mid(4);
                     return write("strip.mng", QByteArray("\x8AMNG\r\n\x1A\n", 8) + chunkWithCrc("IHDR", header)
                                                   + chunkWithCrc("IDAT", rows) + chunkWithCrc("IEND", {})
                                                   + chunkWithCrc("MEND", {}));
                 }},
        BadInput{"mng_claiming_4294967295_squared",
                 [](OpenDibTest&, auto& write) { return write("endless.mng", mngClaiming(0xFFFFFFFFu, 0xFFFFFFFFu)); }},
        BadInput{"tiff_claiming_16000_squared",
                 [](OpenDibTest&, auto& write) { return write("short.tif", tiffClaiming(16000, 16000)); }},
        BadInput{"jpeg_claiming_60000_squared",
                 [](OpenDibTest&, auto& write) { return write("huge.jpg", jpegClaiming(60000, 60000)); }},
        BadInput{"png_with_huge_ancillary_chunk",
                 [](OpenDibTest&, auto& write) { return write("greedy.png", greedyPng()); }},
        BadInput{"icon_holding_png_with_huge_ancillary_chunk",
                 [](OpenDibTest&, auto& write) { return write("greedy.ico", icoAround(greedyPng())); }},
        BadInput{"icns_contents_claiming_2_gb",
                 [](OpenDibTest&, auto& write) {
                     // The TOC is 16 bytes: its 8-byte header and one record. That record claims
                     // an ic07 entry of 0x7FFFFFF0 bytes, while the real ic07 entry that follows
                     // holds the PNG and its 8 header bytes. The outer length counts the contents
                     // plus the 8-byte "icns" header.
                     const QByteArray png = encode(distinctColours(), "png");
                     QByteArray contents("TOC ");
                     appendBe32(contents, 16);
                     contents.append("ic07");
                     appendBe32(contents, 0x7FFFFFF0u);
                     contents.append("ic07");
                     appendBe32(contents, std::uint32_t(png.size() + 8));
                     contents.append(png);
                     QByteArray icns("icns");
                     appendBe32(icns, std::uint32_t(contents.size() + 8));
                     return write("greedy.icns", icns + contents);
                 }},
        BadInput{"icns_contents_entry_of_length_zero",
                 [](OpenDibTest&, auto& write) {
                     // A length below the entry's own 8 header bytes makes the
                     // reader ask for nearly 4 GB.
                     const QByteArray png = encode(distinctColours(), "png");
                     QByteArray contents("TOC ");
                     appendBe32(contents, 16);
                     contents.append("icp4");
                     appendBe32(contents, 0);
                     contents.append("icp4");
                     appendBe32(contents, std::uint32_t(png.size() + 8));
                     contents.append(png);
                     QByteArray icns("icns");
                     appendBe32(icns, std::uint32_t(contents.size() + 8));
                     return write("zero.icns", icns + contents);
                 }},
        BadInput{"gif_screen_claiming_16000_squared",
                 [](OpenDibTest&, auto& write) {
                     // Bytes 6 to 9 are the logical screen width and height, little-endian, raised
                     // here to 16000 while the frame stays 4 x 2.
                     QByteArray gif = makeGif(4, 2, {qRgb(1, 2, 3)}, {{0, 0, 0, 0, 0, 0, 0, 0}});
                     gif[6] = char(16000 & 0xFF);
                     gif[7] = char(16000 >> 8);
                     gif[8] = char(16000 & 0xFF);
                     gif[9] = char(16000 >> 8);
                     return write("screen.gif", gif);
                 }},
        BadInput{"gif_frame_claiming_16000_squared",
                 [](OpenDibTest&, auto& write) {
                     QByteArray gif = makeGif(4, 2, {qRgb(1, 2, 3)}, {{0, 0, 0, 0, 0, 0, 0, 0}});
                     // The descriptor begins after the 6-byte signature, the 7-byte screen
                     // descriptor and the 12-byte table. The frame's width and height sit at
                     // descriptor bytes 5 to 8.
                     const int descriptor = 13 + 4 * 3; // after the header and the colour table
                     EXPECT_EQ(gif[descriptor], '\x2C');
                     gif[descriptor + 5] = char(16000 & 0xFF);
                     gif[descriptor + 6] = char(16000 >> 8);
                     gif[descriptor + 7] = char(16000 & 0xFF);
                     gif[descriptor + 8] = char(16000 >> 8);
                     return write("frame.gif", gif);
                 }}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
