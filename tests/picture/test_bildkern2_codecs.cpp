// Opening PNG and WebP files: every PNG colour type and bit depth, plain and
// interlaced, with colour keys and gamma, written here with libpng from known
// samples and compared pixel for pixel with what those samples mean; WebP
// lossy, lossless and with alpha; damaged files; progress and stopping.
#include "Bildkern2Progress.h"
#include "RecordingProgress.h"
#include "test_bildkern2_files.h"
#include "test_bildkern2_support.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/encode.h>
#include <zlib.h>

namespace {

// --- known samples ----------------------------------------------------------

// A sample that differs from its neighbours in every way a decoder could mix
// up (rows, columns, channels), spread over the whole range of the depth.
int sampleAt(int x, int y, int channel, int depth)
{
    // Mixes x, y and the channel into one value so that neighbouring pixels, rows and channels get
    // unrelated samples; the channel enters as channel + 1 so that channel 0 still adds a term.
    std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^ std::uint32_t(channel + 1) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Keeps the low Depth bits, so the sample lies in 0 to 2^depth - 1: 0 or 1 at depth 1, 0 to
    // 65535 at depth 16.
    return int(h & ((1u << depth) - 1));
}

// Samples per pixel of a PNG colour type; a palette pixel is one index, and any type not listed
// counts as four channels, as RGB with alpha has.
int channelsOf(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    default: return 4;
    }
}

// One PNG file to write and open, with the bit count (Bits) that the opened picture is expected to
// have.
struct PngCase {
    int ColourType;
    int Depth;
    bool Interlaced;
    bool Key;    // a tRNS chunk: colour key, or alpha for palette entries
    bool Gamma;  // a gAMA chunk of 1/2.2
    int Bits;    // the picture it becomes
};

// Builds the test name from the colour type's value used as an index, so the unused values 1 and 5
// have empty entries; greyscale, 16 bits, interlaced, keyed gives "grey16_adam7_trns".
std::string nameOf(const PngCase& c)
{
    static const char* types[] = {"grey", "", "rgb", "palette", "greyalpha", "", "rgba"};
    return std::string(types[c.ColourType]) + std::to_string(c.Depth) + (c.Interlaced ? "_adam7" : "")
         + (c.Key ? "_trns" : "") + (c.Gamma ? "_gamma" : "");
}

// At 1 bit a row of 13 samples takes (13 + 7) / 8 = 2 bytes, leaving 3 bits of padding.
constexpr int Width = 13; // odd sizes: partial bytes, and interlace passes of unequal length
constexpr int Height = 11;

// The palette: distinct colours, and (with tRNS) opacities from clear to
// opaque, some entries left opaque by a short tRNS chunk.
png_color paletteEntry(int i)
{
    // The png_byte casts wrap modulo 256: entry 10 is 381, 25 - 256 + 256, 915 as 125, 25, 147.
    return png_color{png_byte(i * 37 + 11), png_byte(255 - i * 23), png_byte(i * 91 + 5)};
}
// 2, 4 and 16 entries for depths 1, 2 and 4; at depth 8 only 200 of the 256 possible, so rowsOf
// and expectedColour must reduce indexes modulo this count.
int paletteCount(int depth) { return std::min(1 << depth, 200); }
// Entry 0 is fully clear; the others spread over 0 to 255 by wrapping.
int paletteAlpha(int i) { return (i * 67) % 256; }
// Three entries fewer than the palette, so the last three keep no alpha and stay opaque; the max
// keeps one entry at depth 1, where 2 - 3 would be negative.
int paletteAlphaCount(int depth) { return std::max(1, paletteCount(depth) - 3); }

// The colour key: the sample of pixel (2, 1), so that some pixels match.
int keySample(const PngCase& c, int channel) { return sampleAt(2, 1, channel, c.Depth); }

// Collects in memory the bytes libpng writes.
struct Writer {
    QByteArray Out;
};

// libpng calls this for each piece of output; png_get_io_ptr gives back the Writer handed to
// png_set_write_fn.
void writeBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<Writer*>(png_get_io_ptr(png))->Out.append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// Output goes to memory, so flushing has nothing to do.
void flushNothing(png_structp) { }

// The rows of the case's samples as the file holds them.
std::vector<std::vector<png_byte>> rowsOf(const PngCase& c, int width, int height,
                                          const std::function<int(int, int, int)>& sample)
{
    const int channels = channelsOf(c.ColourType);
    // Packed bits rounded up to whole bytes: 13 one-bit grey samples take 2 bytes, 13 sixteen-bit
    // RGB pixels 13 * 3 * 16 / 8 = 78.
    const std::size_t rowBytes = (std::size_t(width) * channels * c.Depth + 7) / 8;
    // Rows start zeroed because samples narrower than a byte are ORed into place.
    std::vector<std::vector<png_byte>> rows(std::size_t(height), std::vector<png_byte>(rowBytes, 0));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int ch = 0; ch < channels; ++ch) {
                // With no Sample function, the hashed sample of the case's depth; the 16-bit level
                // test passes its own.
                int value = sample ? sample(x, y, ch) : sampleAt(x, y, ch, c.Depth);
                // Must match the modulo in expectedColour, or palette pixels would be compared
                // against the wrong entry.
                if (c.ColourType == PNG_COLOR_TYPE_PALETTE)
                    value %= paletteCount(c.Depth);
                // The sample's first bit within the row, counting from the row start.
                const std::size_t bit = (std::size_t(x) * channels + ch) * c.Depth;
                png_byte* at = rows[std::size_t(y)].data() + bit / 8;
                // At 16 bits each sample takes two whole bytes.
                if (c.Depth == 16) {
                    at[0] = png_byte(value >> 8); // big-endian, as the file keeps it
                    at[1] = png_byte(value & 0xFF);
                } else {
                    *at = png_byte(*at | value << (8 - c.Depth - int(bit % 8)));
                }
            }
        }
    }
    return rows;
}

// The chunks before the image data: header, palette, transparency, gamma.
void headerChunks(png_structp png, png_infop info, const PngCase& c, int width, int height)
{
    // The header must be set before png_write_info emits it.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), c.Depth, c.ColourType,
                 c.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // A palette file gets its colours, and with Key an alpha per entry in place of a colour key.
    if (c.ColourType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> palette;
        for (int i = 0; i < paletteCount(c.Depth); ++i)
            palette.push_back(paletteEntry(i));
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        // The alpha list is shorter than the palette on purpose (see paletteAlphaCount).
        if (c.Key) {
            std::vector<png_byte> alpha;
            for (int i = 0; i < paletteAlphaCount(c.Depth); ++i)
                alpha.push_back(png_byte(paletteAlpha(i)));
            png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
        }
    } else if (c.Key) {
        // Grey and red both take the channel 0 sample: a grey file has only that channel, and in
        // RGB red is channel 0; libpng writes the fields that fit the colour type.
        png_color_16 key{};
        key.gray = png_uint_16(keySample(c, 0));
        key.red = png_uint_16(keySample(c, 0));
        key.green = png_uint_16(keySample(c, 1));
        key.blue = png_uint_16(keySample(c, 2));
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    // Gamma is only written, and the expected colours ignore it, so the opened picture must not
    // change with it.
    if (c.Gamma)
        png_set_gAMA(png, info, 1.0 / 2.2);
}

// libpng leaves through longjmp on errors; nothing here needs unwinding.
bool encodeRows(png_structp png, png_infop info, const PngCase& c, int width, int height, png_bytepp rows, Writer* writer)
{
    // setjmp returns nonzero when libpng jumps back here after an error; the write then counts as
    // failed.
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Output goes to Writer, not to a FILE.
    png_set_write_fn(png, writer, writeBytes, flushNothing);
    headerChunks(png, info, c, width, height);
    png_write_info(png, info);
    // Asks libpng to produce the seven Adam7 passes from the full rows given to png_write_image.
    if (c.Interlaced)
        png_set_interlace_handling(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

// Writes the case's samples (or those that Sample gives) with libpng.
QByteArray writePng(const PngCase& c, int width = Width, int height = Height,
                    const std::function<int(int, int, int)>& sample = {})
{
    // png_write_image takes an array of row pointers, so the rows are kept alive here while
    // writing.
    std::vector<std::vector<png_byte>> rows = rowsOf(c, width, height, sample);
    std::vector<png_bytep> rowPointers;
    for (auto& row : rows)
        rowPointers.push_back(row.data());
    Writer writer;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const bool written = encodeRows(png, info, c, width, height, rowPointers.data(), &writer);
    // The structs are destroyed whether the write succeeded or not; on failure the returned bytes
    // are incomplete and the expectation records it.
    png_destroy_write_struct(&png, &info);
    EXPECT_TRUE(written) << "libpng could not write " << nameOf(c);
    return writer.Out;
}

// --- what the samples mean ---------------------------------------------------

int to8(int value, int depth)
{
    // Scales a sample of the depth to 0..255 with rounding: depth 4 value 7 gives 119, depth 2
    // value 1 gives 85, depth 16 value 32768 gives 128.
    return int(std::lround(value * 255.0 / ((1 << depth) - 1)));
}

// A channel laid onto white, both given at the depth's scale.
int overWhite(int channel, int alpha, int depth)
{
    // Blends the channel over white as c·a + (1 − a), both fractions of the depth's maximum: at
    // depth 8 channel 0 with alpha 128 gives 127, and alpha 255 gives the channel itself.
    const double max = (1 << depth) - 1;
    return int(std::lround((channel / max * alpha / max + (1 - alpha / max)) * 255));
}

// The colour the opened picture should show at (x, y): transparency from alpha or a key becomes
// white or a blend onto white.
QRgb expectedColour(const PngCase& c, int x, int y)
{
    auto s = [&](int ch) { return sampleAt(x, y, ch, c.Depth); };
    const int d = c.Depth;
    switch (c.ColourType) {
    case PNG_COLOR_TYPE_GRAY: {
        // A pixel that equals the key is fully transparent, so it is laid onto white.
        if (c.Key && s(0) == keySample(c, 0))
            return qRgb(255, 255, 255);
        const int v = to8(s(0), d);
        return qRgb(v, v, v);
    }
    // Only a pixel equal to the key in all three channels is transparent.
    case PNG_COLOR_TYPE_RGB:
        if (c.Key && s(0) == keySample(c, 0) && s(1) == keySample(c, 1) && s(2) == keySample(c, 2))
            return qRgb(255, 255, 255);
        return qRgb(to8(s(0), d), to8(s(1), d), to8(s(2), d));
    case PNG_COLOR_TYPE_PALETTE: {
        // The same reduction as in rowsOf, so the index is the one the file holds.
        const int index = s(0) % paletteCount(d);
        const png_color entry = paletteEntry(index);
        // Entries past the short tRNS list are opaque, and without Key every entry is.
        const int alpha = c.Key && index < paletteAlphaCount(d) ? paletteAlpha(index) : 255;
        return qRgb(overWhite(entry.red, alpha, 8), overWhite(entry.green, alpha, 8), overWhite(entry.blue, alpha, 8));
    }
    // Channel 1 is the alpha of grey with alpha.
    case PNG_COLOR_TYPE_GRAY_ALPHA: {
        const int v = overWhite(s(0), s(1), d);
        return qRgb(v, v, v);
    }
    // RGB with alpha: channel 3 is the alpha.
    default:
        return qRgb(overWhite(s(0), s(3), d), overWhite(s(1), s(3), d), overWhite(s(2), s(3), d));
    }
}

// --- fixtures ----------------------------------------------------------------

class CodecTest : public testing::Test {
public:
    // Writes the bytes into the fixture's temporary directory and returns the path in the file
    // system's encoding, for OpenDib.
    std::string write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return QFile::encodeName(m_dir.filePath(name)).toStdString();
    }

private:
    // QTemporaryDir removes the directory and its files when the fixture ends.
    QTemporaryDir m_dir;
};

// The picture of every colour type, depth and flavour: its depth, row size,
// table and every pixel.
class PngCases : public CodecTest, public testing::WithParamInterface<PngCase> { };

TEST_P(PngCases, EveryPixelIsWhatItsSamplesMean)
{
    const PngCase& c = GetParam();
    // Opens the file that libpng wrote, through the library under test.
    OwnedDib dib(OpenDib(write("case.png", writePng(c)).c_str(), 0, nullptr));
    ASSERT_NE(dib->Bits, nullptr);
    ASSERT_EQ(dib.width(), Width);
    ASSERT_EQ(dib.height(), Height);
    EXPECT_EQ(dib.bits(), c.Bits);
    // Rows must be padded the way the platform lays out its pictures, at the bit count the picture
    // got.
    EXPECT_EQ(dib->RowBytes, platform::DibRowBytes(Width, dib.bits()));
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            ASSERT_EQ(colourAt(dib.get(), x, y), expectedColour(c, x, y))
                << "pixel " << x << "," << y << ": " << describe(colourAt(dib.get(), x, y)) << " instead of "
                << describe(expectedColour(c, x, y));
    // Grey of 8 and 16 bits keeps the grey ramp.
    if (dib.bits() == 8 && c.ColourType == PNG_COLOR_TYPE_GRAY && c.Depth >= 8 && !c.Key) {
        // The table must be the whole ramp, entry i grey level i, not only the levels the pixels
        // use.
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(tableColour(dib.get(), i), qRgb(i, i, i)) << "grey ramp entry " << i;
    }
}

std::vector<PngCase> everyPngCase()
{
    // Keyed tells whether the type gets tRNS variants; the types with alpha get none.
    struct Type { int ColourType; std::vector<int> Depths; bool Keyed; };
    const Type types[] = {{PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}, true},
                          {PNG_COLOR_TYPE_RGB, {8, 16}, true},
                          {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}, true},
                          {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}, false},
                          {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}, false}};
    // What each becomes: two colours 1 bit; palettes and grey up to 8 bits
    // 8 bits; 16-bit grey 8 bits unless a 16-bit key has to be told apart;
    // everything else 24 bits.
    auto bitsOf = [](int type, int depth, bool key) {
        // Palettes and grey below 16 bits: 1 bit stays 1 bit, 2, 4 and 8 become 8.
        if (type == PNG_COLOR_TYPE_PALETTE || (type == PNG_COLOR_TYPE_GRAY && depth < 16))
            return depth == 1 ? 1 : 8;
        if (type == PNG_COLOR_TYPE_GRAY)
            return key ? 24 : 8;
        return 24;
    };
    // Gives 67 cases: per depth, four interlace and key combinations plus one gamma file for the
    // keyed types, two plus one for the others.
    std::vector<PngCase> cases;
    for (const Type& t : types)
        for (int depth : t.Depths)
            for (bool interlaced : {false, true})
                for (bool key : {false, true}) {
                    // Types with their own alpha have no tRNS variants.
                    if (key && !t.Keyed)
                        continue;
                    // Gamma on the plain, unkeyed files: it must change nothing.
                    cases.push_back({t.ColourType, depth, interlaced, key, false, bitsOf(t.ColourType, depth, key)});
                    // One gamma file per type and depth, not interlaced and without key, which
                    // also keeps the names distinct.
                    if (!interlaced && !key)
                        cases.push_back({t.ColourType, depth, false, false, true, bitsOf(t.ColourType, depth, false)});
                }
    return cases;
}

// Each case is named by nameOf; gtest requires the names to differ.
INSTANTIATE_TEST_SUITE_P(EveryKind, PngCases, testing::ValuesIn(everyPngCase()),
                         [](const auto& info) { return nameOf(info.param); });

TEST_F(CodecTest, SixteenBitGreyIsRoundedToTheNearestLevel)
{
    // All 65536 levels, one per pixel.
    const PngCase c{PNG_COLOR_TYPE_GRAY, 16, false, false, false, 8};
    // 256 by 256 pixels with value y * 256 + x, so each 16-bit level appears exactly once.
    const QByteArray png = writePng(c, 256, 256, [](int x, int y, int) { return y * 256 + x; });
    OwnedDib dib(OpenDib(write("levels.png", png).c_str(), 0, nullptr));
    ASSERT_NE(dib->Bits, nullptr);
    // 16-bit grey without a key is expected to become an 8-bit picture.
    ASSERT_EQ(dib.bits(), 8);
    for (int v = 0; v < 65536; ++v) {
        // Rounding to nearest: level 128 gives 0 but 129 gives 1, where dropping the low byte
        // would give 0 for both.
        const int expected = int(std::lround(v * 255.0 / 65535));
        // An 8-bit picture has one byte per pixel, so level v sits in row v / 256 at byte v % 256.
        ASSERT_EQ(int(rowFromTop(dib.get(), v / 256)[v % 256]), expected) << "level " << v;
    }
}

// --- damaged PNGs ----------------------------------------------------------------

struct Chunk {
    // The four-letter chunk type.
    QByteArray Type;
    QByteArray Data;
};

// Splits a PNG into chunks after the 8-byte signature; each chunk is length, type, data and
// checksum, 12 bytes plus its data.
std::vector<Chunk> chunksOf(const QByteArray& png)
{
    std::vector<Chunk> chunks;
    // Stops once fewer than 12 bytes remain, so a trailing fragment is dropped.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        // The length is stored big-endian.
        const auto length = qsizetype(std::uint8_t(png[at]) << 24 | std::uint8_t(png[at + 1]) << 16
                                      | std::uint8_t(png[at + 2]) << 8 | std::uint8_t(png[at + 3]));
        // Checksums are dropped; pngOf computes new ones.
        chunks.push_back({png.mid(at + 4, 4), png.mid(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

// The chunks as a file, every checksum right.
QByteArray pngOf(const std::vector<Chunk>& chunks)
{
    // The 8-byte PNG signature.
    QByteArray out("\x89PNG\r\n\x1A\n", 8);
    for (const Chunk& chunk : chunks) {
        const auto length = std::uint32_t(chunk.Data.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char(length >> shift & 0xFF));
        const QByteArray body = chunk.Type + chunk.Data;
        out.append(body);
        // The checksum covers type and data, computed with zlib's crc32 from 0.
        const auto crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char(crc >> shift & 0xFF));
    }
    return out;
}

// The image data joined into one chunk, changed by Change.
QByteArray withImageData(const QByteArray& png, const std::function<QByteArray(QByteArray)>& change)
{
    // All IDAT chunks are joined, changed once, and put back as a single IDAT just before IEND.
    std::vector<Chunk> kept;
    QByteArray data;
    for (const Chunk& chunk : chunksOf(png)) {
        if (chunk.Type == "IDAT") {
            data += chunk.Data;
            continue;
        }
        if (chunk.Type == "IEND")
            kept.push_back({"IDAT", change(data)});
        kept.push_back(chunk);
    }
    return pngOf(kept);
}

// Large enough that halving or scrambling the image data leaves a damaged file, not an empty one.
QByteArray largerPng()
{
    return writePng({PNG_COLOR_TYPE_RGB, 8, false, false, false, 24}, 96, 64);
}

// A named way to build a damaged file.
struct Damage {
    const char* Name;
    std::function<QByteArray()> Make;
};

class DamagedFiles : public CodecTest, public testing::WithParamInterface<Damage> { };

// A damaged file must give neither pixels nor a header.
TEST_P(DamagedFiles, GiveNoPicture)
{
    const QByteArray bytes = GetParam().Make();
    // Guards against a damage that produced no bytes, which would test only the empty file.
    ASSERT_FALSE(bytes.isEmpty());
    const TDib dib = OpenDib(write("damaged", bytes).c_str(), 0, nullptr);
    EXPECT_EQ(dib.Bits, nullptr);
    EXPECT_EQ(dib.Info, nullptr);
}

// Declared here so the table below can use them before their definitions.
QByteArray webpOf(const std::vector<std::uint8_t>& rgba, int width, int height, bool lossless, bool alpha);
std::vector<std::uint8_t> rgbaSamples(int width, int height, bool alpha);

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedFiles,
    testing::Values(
        Damage{"png_image_data_cut_short",
               [] { return withImageData(largerPng(), [](QByteArray d) { return d.left(d.size() / 2); }); }},
        Damage{"png_image_data_scrambled",
               [] {
                   // Flips the bits of the data from a third to a half of its length, keeping its
                   // size.
                   return withImageData(largerPng(), [](QByteArray d) {
                       for (qsizetype i = d.size() / 3; i < d.size() / 2; ++i)
                           d[i] = char(d[i] ^ 0x5A);
                       return d;
                   });
               }},
        Damage{"png_without_image_data",
               [] { return withImageData(largerPng(), [](const QByteArray&) { return QByteArray(); }); }},
        Damage{"png_bad_header_checksum",
               [] {
                   // Offset 8 + 8 + 13 passes the signature, IHDR's length and type, and its 13
                   // data bytes, landing on the first byte of IHDR's checksum.
                   QByteArray png = largerPng();
                   png[8 + 8 + 13] = char(png[8 + 8 + 13] ^ 1);
                   return png;
               }},
        Damage{"png_palette_missing",
               [] {
                   // A palette file whose PLTE chunk is removed; the other checksums are
                   // recomputed.
                   std::vector<Chunk> chunks = chunksOf(writePng({PNG_COLOR_TYPE_PALETTE, 8, false, false, false, 8}));
                   std::erase_if(chunks, [](const Chunk& c) { return c.Type == "PLTE"; });
                   return pngOf(chunks);
               }},
        Damage{"png_colour_type_5",
               [] {
                   std::vector<Chunk> chunks = chunksOf(largerPng());
                   // Byte 9 of IHDR's data is the colour type; 5 is not a PNG colour type, and
                   // pngOf gives the chunk a right checksum.
                   chunks[0].Data[9] = 5;
                   return pngOf(chunks);
               }},
        Damage{"webp_cut_in_half",
               [] {
                   // Lossy WebP cut to half its length.
                   const QByteArray webp = webpOf(rgbaSamples(96, 64, false), 96, 64, false, false);
                   return webp.left(webp.size() / 2);
               }},
        Damage{"webp_lossless_cut_in_half",
               [] {
                   // Lossless WebP with alpha, cut to half its length.
                   const QByteArray webp = webpOf(rgbaSamples(96, 64, true), 96, 64, true, true);
                   return webp.left(webp.size() / 2);
               }},
        Damage{"webp_scrambled",
               [] {
                   // Keeps the first 40 bytes and flips every byte after them.
                   QByteArray webp = webpOf(rgbaSamples(96, 64, false), 96, 64, true, false);
                   for (qsizetype i = 40; i < webp.size(); ++i)
                       webp[i] = char(webp[i] ^ 0xA5);
                   return webp;
               }},
        Damage{"webp_header_only", [] { return QByteArray("RIFF\x10\x00\x00\x00WEBPVP8 \x04\x00\x00\x00", 20); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- WebP ------------------------------------------------------------------------

std::vector<std::uint8_t> rgbaSamples(int width, int height, bool alpha)
{
    // Interleaved RGBA bytes from the hashed samples; without alpha the fourth byte is 255.
    std::vector<std::uint8_t> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int ch = 0; ch < 4; ++ch)
                out.push_back(std::uint8_t(ch == 3 && !alpha ? 255 : sampleAt(x, y, ch, 8)));
    return out;
}

// Encodes with libwebp: lossless RGBA, lossy RGBA at quality 80, or lossy RGB after dropping every
// fourth byte.
QByteArray webpOf(const std::vector<std::uint8_t>& rgba, int width, int height, bool lossless, bool alpha)
{
    std::uint8_t* encoded = nullptr;
    std::size_t size = 0;
    if (lossless)
        size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &encoded);
    else if (alpha)
        size = WebPEncodeRGBA(rgba.data(), width, height, width * 4, 80, &encoded);
    else {
        std::vector<std::uint8_t> rgb;
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            rgb.insert(rgb.end(), rgba.begin() + std::ptrdiff_t(i), rgba.begin() + std::ptrdiff_t(i) + 3);
        size = WebPEncodeRGB(rgb.data(), width, height, width * 3, 80, &encoded);
    }
    // The bytes are copied out before libwebp's buffer is freed; a failed encode gives size 0 and
    // so an empty array.
    QByteArray out(reinterpret_cast<const char*>(encoded), qsizetype(size));
    WebPFree(encoded);
    return out;
}

// A WebP flavour: lossless or lossy, with or without alpha.
struct WebpCase {
    const char* Name;
    bool Lossless;
    bool Alpha;
};

class WebpCases : public CodecTest, public testing::WithParamInterface<WebpCase> { };

// Lossless files give back the samples themselves; lossy ones what libwebp's
// plain decode of the same file gives. Alpha is laid onto white.
TEST_P(WebpCases, EveryPixelAsDecodedLaidOntoWhite)
{
    // Each flavour is encoded from the same samples and opened through the library.
    const WebpCase& c = GetParam();
    constexpr int width = 37, height = 23;
    const std::vector<std::uint8_t> samples = rgbaSamples(width, height, c.Alpha);
    const QByteArray webp = webpOf(samples, width, height, c.Lossless, c.Alpha);
    // An empty result means libwebp could not encode.
    ASSERT_FALSE(webp.isEmpty());
    std::vector<std::uint8_t> reference = samples;
    // Lossy coding changes the pixels, so the reference is libwebp's own RGBA decode of the same
    // file.
    if (!c.Lossless) {
        int w = 0, h = 0;
        std::uint8_t* decoded = WebPDecodeRGBA(reinterpret_cast<const std::uint8_t*>(webp.constData()),
                                               std::size_t(webp.size()), &w, &h);
        ASSERT_NE(decoded, nullptr);
        // Copies width * height pixels, the size the file was encoded with.
        reference.assign(decoded, decoded + std::size_t(width) * height * 4);
        WebPFree(decoded);
    }
    OwnedDib dib(OpenDib(write("picture.webp", webp).c_str(), 0, nullptr));
    ASSERT_NE(dib->Bits, nullptr);
    ASSERT_EQ(dib.width(), width);
    ASSERT_EQ(dib.height(), height);
    // 24 bits even with alpha, because alpha is laid onto white.
    EXPECT_EQ(dib.bits(), 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Four bytes per pixel, rows of width pixels.
            const std::uint8_t* p = reference.data() + (std::size_t(y) * width + x) * 4;
            const QRgb expected = qRgb(overWhite(p[0], p[3], 8), overWhite(p[1], p[3], 8), overWhite(p[2], p[3], 8));
            ASSERT_EQ(colourAt(dib.get(), x, y), expected)
                << "pixel " << x << "," << y << ": " << describe(colourAt(dib.get(), x, y)) << " instead of "
                << describe(expected);
        }
}

// Every combination of lossless and alpha.
INSTANTIATE_TEST_SUITE_P(Kinds, WebpCases,
                         testing::Values(WebpCase{"lossy", false, false}, WebpCase{"lossy_alpha", false, true},
                                         WebpCase{"lossless", true, false}, WebpCase{"lossless_alpha", true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- progress and stopping ----------------------------------------------------------

QByteArray noisyJpeg(int width, int height)
{
    // An RGB JPEG whose row bytes are hashed samples indexed by byte, so every channel varies; the
    // noise keeps the file from being trivially small.
    return libjpegEncode(
        width, height, 3, JCS_RGB,
        [width](int y, std::uint8_t* row) {
            for (int x = 0; x < width * 3; ++x)
                row[std::size_t(x)] = std::uint8_t(sampleAt(x, y, 0, 8));
        },
        [](jpeg_compress_struct& info) { jpeg_set_quality(&info, 75, TRUE); });
}

// Rows is the total the progress reports must name, which for an interlaced PNG is its scanline
// count.
struct ProgressCase {
    const char* Name;
    int Rows; // of the picture
    std::function<QByteArray()> Make;
};

class ProgressCases : public CodecTest, public testing::WithParamInterface<ProgressCase> { };

// 640 by 480, so a file has enough rows for several reports.
constexpr int ProgressWidth = 640, ProgressHeight = 480;

TEST_P(ProgressCases, ReportsTheRowsAsTheyComeAndStopsWhenAsked)
{
    const ProgressCase& c = GetParam();
    // One file, opened twice: once to the end, once stopped.
    const std::string path = write("picture", c.Make());

    // Answers true on every call, so the whole file is read.
    RecordingProgress watching;
    OwnedDib dib(OpenDibWithProgress(path.c_str(), 0, nullptr, &watching));
    ASSERT_NE(dib->Bits, nullptr);
    // At least four reports, so progress shows in steps.
    ASSERT_GE(watching.Calls.size(), 4u) << "too few reports to show progress: " << watching.Calls.size();
    for (std::size_t i = 0; i < watching.Calls.size(); ++i) {
        // Every report names the same total.
        EXPECT_EQ(watching.Calls[i].second, c.Rows);
        // Counts never go back: each report is at least the one before.
        EXPECT_GE(watching.Calls[i].first, i == 0 ? 0 : watching.Calls[i - 1].first) << "report " << i;
    }
    // The last report says all rows are done.
    EXPECT_EQ(watching.Calls.back().first, c.Rows);
    // The middle report is below the total, so the reports come during reading, not all at the
    // end.
    EXPECT_LT(watching.Calls[watching.Calls.size() / 2].first, c.Rows);

    // Stopping in the middle gives no picture, and nothing is read after.
    const int stopAt = int(watching.Calls.size() / 2);
    // Refuses at report stopAt: with 6 reports, stopAt is 3 and the third call returns false.
    RecordingProgress stopping(stopAt);
    const TDib stopped = OpenDibWithProgress(path.c_str(), 0, nullptr, &stopping);
    EXPECT_EQ(stopped.Bits, nullptr);
    EXPECT_EQ(stopped.Info, nullptr);
    // No further report comes after the refusal.
    EXPECT_EQ(int(stopping.Calls.size()), stopAt);
}

// Scanlines over the seven Adam7 passes, each pass taking every rowStep-th row from firstRow: 480
// rows give 60 + 60 + 60 + 120 + 120 + 240 + 240 = 900.
int adam7Scanlines(int height)
{
    const int firstRow[7] = {0, 0, 4, 0, 2, 0, 1}, rowStep[7] = {8, 8, 8, 4, 4, 2, 2};
    int count = 0;
    for (int pass = 0; pass < 7; ++pass)
        count += (height - firstRow[pass] + rowStep[pass] - 1) / rowStep[pass];
    return count;
}

// The interlaced PNG reports its 900 scanlines, not 480 rows; the lossy WebP is 2048 pixels wide.
INSTANTIATE_TEST_SUITE_P(
    Formats, ProgressCases,
    testing::Values(
        ProgressCase{"jpeg", ProgressHeight, [] { return noisyJpeg(ProgressWidth, ProgressHeight); }},
        ProgressCase{"png", ProgressHeight,
                     [] { return writePng({PNG_COLOR_TYPE_RGB, 8, false, false, false, 24}, ProgressWidth, ProgressHeight); }},
        ProgressCase{"png_adam7", adam7Scanlines(ProgressHeight),
                     [] { return writePng({PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false, false, 24}, ProgressWidth, ProgressHeight); }},
        ProgressCase{"webp_lossy", ProgressHeight,
                     [] { return webpOf(rgbaSamples(2048, ProgressHeight, false), 2048, ProgressHeight, false, false); }},
        ProgressCase{"webp_lossless_alpha", ProgressHeight,
                     [] { return webpOf(rgbaSamples(ProgressWidth, ProgressHeight, true), ProgressWidth, ProgressHeight, true, true); }}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
