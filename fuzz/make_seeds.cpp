// Writes the fuzzer's seed corpus: one small valid file per format and
// flavour that OpenDib reads. Usage: fuzz_seeds FOLDER
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <spng.h>

namespace {

// Fills an ARGB32 picture with a ramp: red rises along x, green rises down y, blue is x*y wrapped
// at 256, and alpha falls by 8 per column. In the 16 x 12 picture main uses, pixel (15, 11) gets
// red 15*255/16 = 239, green 11*255/12 = 233, blue 165 and alpha 255 - 120 = 135.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 255 / width, y * 255 / height, (x * y) % 256, 255 - x * 8));
    return image;
}

// Encodes the picture into memory with Qt's writer for the named format. The tune callback, when
// given, runs on the writer before the write, so options such as quality or progressive scans take
// effect. A failed write, for example when no plugin handles the format, is reported on stderr and
// returns an empty array, which main skips instead of writing a file.
QByteArray encode(const QImage& image, const char* format, const std::function<void(QImageWriter&)>& tune = {})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (tune)
        tune(writer);
    if (!writer.write(image)) {
        std::fprintf(stderr, "fuzz_seeds: no %s seed: %s\n", format, qPrintable(writer.errorString()));
        return {};
    }
    return bytes;
}

// Inserts an APP1 Exif segment holding a single orientation entry straight after the JPEG's
// two-byte start-of-image marker, so that it comes before every other segment.
QByteArray withExifOrientation(QByteArray jpeg, int orientation)
{
    const char app1[] = "\xFF\xE1\x00\x22"                 // APP1, 34 bytes
                        "Exif\0\0"                          //
                        "MM\x00\x2A\x00\x00\x00\x08"        // big-endian TIFF header
                        "\x00\x01"                          // one entry
                        "\x01\x12\x00\x03\x00\x00\x00\x01"  // orientation, SHORT, 1
                        "\x00\x00\x00\x00"                  // value, set below
                        "\x00\x00\x00\x00";                 // no next directory
    // sizeof also counts the literal's closing NUL, hence the minus one; the zero bytes inside are
    // kept because the length is given.
    QByteArray segment(app1, sizeof app1 - 1);
    segment[27] = char(orientation);
    jpeg.insert(2, segment);
    return jpeg;
}

// Writes an uncompressed true-colour Targa with a footer: an 18-byte header, then pixels as blue,
// green, red bytes with the top row first, then eight zero bytes for the extension and developer
// offsets and the signature string with its NUL.
QByteArray tga(const QImage& image)
{
    // Header bytes left at zero mean no image ID, no colour map and an origin of 0,0.
    QByteArray out(18, '\0');
    out[2] = 2;
    // Only the low byte of the width and the height is set, so the picture must be under 256
    // pixels each way; 16 x 12 fits.
    out[12] = char(image.width());
    out[14] = char(image.height());
    out[16] = 24;
    // Bit 5 of the descriptor marks the first stored row as the top one, which matches the
    // top-down loop below.
    out[17] = 0x20;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // Alpha is dropped, giving 24 bits per pixel.
            out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        }
    out.append(QByteArray(8, '\0')).append("TRUEVISION-XFILE.").append('\0');
    return out;
}

// True-colour Targa as version 1.0 wrote it, without a footer: image type
// 2, or 10 run-length encoded with packets that run on across rows, bottom
// row first.
QByteArray tgaWithoutFooter(const QImage& image, bool runLength)
{
    // Same header as in tga, but the descriptor stays 0, so rows are stored bottom first and the
    // loop runs y downwards.
    QByteArray out(18, '\0');
    out[2] = char(runLength ? 10 : 2);
    out[12] = char(image.width());
    out[14] = char(image.height());
    out[16] = 24;
    QByteArray pixels;
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // Steps of eight columns, so that runs form.
            pixels.append(char(qBlue(c) & 0xE0)).append(char(qGreen(c) & 0xE0)).append(char(qRed(c) & 0xE0));
        }
    // Type 2 takes the masked pixels as they are; only type 10 goes on to build packets.
    if (!runLength)
        return out + pixels;
    // Every packet written is a run packet: the high bit is set, the count less one is in the low
    // seven bits, and one pixel follows. Runs are searched over the whole pixel buffer, so a run
    // may start at the end of one row and carry on into the next.
    for (qsizetype at = 0; at < pixels.size();) {
        qsizetype same = 1;
        // Pixels are compared three bytes at a time, and same stops at 128, the most one packet
        // holds. For example, five equal pixels give the header 0x80 | 4 = 0x84, and at then moves
        // on by 15 bytes.
        while (at + 3 * same < pixels.size() && same < 128 && pixels.mid(at + 3 * same, 3) == pixels.mid(at, 3))
            ++same;
        out.append(char(0x80 | (same - 1))).append(pixels.mid(at, 3));
        at += 3 * same;
    }
    return out;
}

// Colour-mapped Targa (image type 1, or 9 run-length encoded) of the palette
// picture's indices: the map in entries of 24 or 16 bits.
QByteArray mappedTga(const QImage& palette, bool runLength, int entryBits, bool topFirst)
{
    // Byte 1 says a colour map is present. Bytes 3 and 4, the first map entry, stay zero. Bytes 5
    // and 6 hold the entry count low byte first, so 256 colours give 0x00 then 0x01.
    QByteArray out(18, '\0');
    out[1] = 1;
    out[2] = char(runLength ? 9 : 1);
    out[5] = char(palette.colorCount() & 0xFF);
    out[6] = char(palette.colorCount() >> 8);
    out[7] = char(entryBits);
    out[12] = char(palette.width());
    out[14] = char(palette.height());
    // Each pixel is an 8-bit index into the map.
    out[16] = 8;
    // With topFirst the descriptor's bit 5 is set and scan lines are read top down; otherwise the
    // bottom line is written first.
    out[17] = char(topFirst ? 0x20 : 0);
    for (QRgb c : palette.colorTable()) {
        if (entryBits == 16) {
            // A 16-bit entry keeps the top five bits of each channel: red in bits 10 to 14, green
            // in 5 to 9, blue in 0 to 4, stored low byte first. Pure red 255 gives 31 << 10 =
            // 0x7C00, written as 0x00 then 0x7C.
            const int value = (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3;
            out.append(char(value & 0xFF)).append(char(value >> 8));
        } else {
            out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        }
    }
    for (int row = 0; row < palette.height(); ++row) {
        // Each scan line of an Indexed8 picture holds one index byte per pixel.
        const uchar* line = palette.constScanLine(topFirst ? row : palette.height() - 1 - row);
        // Unlike the version-1 writer, runs here stop at the end of each row. A run of two or more
        // indices becomes a run packet; a single index gets a raw-packet header of 0, meaning one
        // literal pixel follows. Without run length, each index is written bare.
        for (int x = 0; x < palette.width();) {
            int same = 1;
            while (runLength && x + same < palette.width() && same < 128 && line[x + same] == line[x])
                ++same;
            if (runLength)
                out.append(char(same > 1 ? 0x80 | (same - 1) : 0));
            out.append(char(line[x]));
            x += runLength ? same : 1;
        }
    }
    return out;
}

// An 8-bit run-length encoded bitmap that moves over pixels, ends lines
// early and ends before its last row.
QByteArray rleBitmap()
{
    // The file is built from four parts, each given with an explicit length so that its zero bytes
    // survive: the 14-byte file header, the 40-byte info header, an 8-byte colour table and 14
    // bytes of encoded pixels.
    QByteArray out("BM\x4C\x00\x00\x00\x00\x00\x00\x00\x3E\x00\x00\x00", 14);
    out.append("\x28\x00\x00\x00\x08\x00\x00\x00\x04\x00\x00\x00\x01\x00\x08\x00"
               "\x01\x00\x00\x00\x0E\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
               "\x02\x00\x00\x00\x00\x00\x00\x00", 40);
    out.append("\x20\x40\xC0\x00\xF0\xE0\x10\x00", 8);
    out.append("\x03\x01\x00\x00\x00\x02\x02\x00\x02\x01\x00\x00\x00\x01", 14);
    return out;
}

// A 16-bit RGB PNG with a transparent colour (tRNS).
QByteArray deepPngWithKey(const QImage& colour)
{
    // The picture is converted to 64-bit RGBX, so the writer is handed 16-bit samples without
    // alpha.
    QByteArray png = encode(colour.convertToFormat(QImage::Format_RGBX64), "png");
    // The first 33 bytes are the 8-byte signature and the IHDR chunk (4 bytes of length, 4 of
    // type, 13 of data, 4 of CRC). The chunk is inserted at exactly that offset, right after IHDR.
    // A failed, empty encode also stops here.
    if (png.size() < 33)
        return {};
    // The chunk data is six bytes, one 16-bit sample each for red, green and blue, naming the
    // colour that is shown as transparent.
    const QByteArray body = QByteArray("tRNS", 4) + QByteArray::fromHex("000000000000");
    // This is CRC-32 in its reflected form, run bit by bit over the chunk type and data but not
    // over the length, as PNG requires. It starts at all ones and is inverted at the end.
    unsigned crc = 0xFFFFFFFFu;
    for (char ch : body) {
        crc ^= static_cast<unsigned char>(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    QByteArray chunk = QByteArray::fromHex("00000006") + body;
    // The length and the CRC are both written big-endian.
    chunk.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    return png.insert(33, chunk);
}

// Two 4 x 2 frames over a four-colour table; LZW codes of three bits, a clear
// code before every second index.
QByteArray gif()
{
    QByteArray out("GIF89a\x04\x00\x02\x00\x91\x00\x00", 13);
    out.append("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
    for (int frame = 0; frame < 2; ++frame) {
        out.append("\x21\xF9\x04\x01\x0A\x00\x03\x00", 8); // graphic control: colour 3 transparent
        out.append("\x2C\x00\x00\x00\x00\x04\x00\x02\x00\x00\x02", 11);
        QByteArray stream;
        unsigned pending = 0;
        int bits = 0;
        // put packs 3-bit codes into pending, least significant bit first. Whenever eight or more
        // bits are waiting, the low byte is appended and shifted out. For example, put(4), put(0)
        // and put(1) reach 9 bits: 0x44 is appended and one bit stays pending.
        auto put = [&](int code) {
            pending |= unsigned(code) << bits;
            for (bits += 3; bits >= 8; bits -= 8, pending >>= 8)
                stream.append(char(pending & 0xFF));
        };
        // A clear before every second index means the decoder adds at most one table entry after
        // its two reserved codes, so 3-bit codes always suffice. The 13 codes, end code 5
        // included, take 39 bits: put flushes four full bytes and the check below flushes the last
        // seven bits, so each frame is one sub-block of five bytes.
        for (int i = 0; i < 8; ++i) {
            if (i % 2 == 0)
                put(4);
            put((i + frame) % 4);
        }
        put(5);
        if (bits > 0)
            stream.append(char(pending & 0xFF));
        // The size prefix is a single byte, which is enough for these five bytes; the zero byte
        // after the data ends the frame's sub-blocks.
        out.append(char(stream.size())).append(stream).append('\0');
    }
    // The trailer byte ends the GIF stream.
    out.append(';');
    return out;
}

// A PNG of the given kind written with libspng, for the kinds Qt's writer
// does not make: interlaced, 16-bit with a colour key, small palettes with
// transparency. Samples are a simple ramp of the depth.
QByteArray spngSeed(int colourType, int depth, bool interlaced, bool key)
{
    // The 11 x 7 size makes rows at depths below 8 end part way through a byte.
    const int width = 11, height = 7;
    // Channels per colour type: grey (0) and palette (3) have one, RGB (2) has three, grey with
    // alpha (4) has two, and any other value has four.
    const int channels = colourType == 0 || colourType == 3 ? 1 : colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
    // Bits per row are rounded up to whole bytes: grey at depth 2 gives (22 + 7) / 8 = 3 bytes,
    // and RGB at depth 16 gives (528 + 7) / 8 = 66.
    const std::size_t rowBytes = (std::size_t(width) * channels * depth + 7) / 8;
    std::vector<unsigned char> pixels(rowBytes * height);
    // The bytes run through i*37 + 11 modulo 256, which gives changing samples at every depth
    // without a real picture.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 37 + 11);
    // At depth 8 an index could reach 255, beyond the 16 entries written below, so indices are
    // reduced. At depths 1, 2 and 4 every value already has an entry, because the palette then
    // holds 1 << depth entries.
    if (colourType == 3 && depth == 8)
        for (unsigned char& index : pixels)
            index %= 16;
    spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
    // The encoded file is kept in a buffer inside the context and fetched after encoding.
    spng_set_option(context, SPNG_ENCODE_TO_BUFFER, 1);
    // Compression and filter method are 0, the only ones PNG defines.
    spng_ihdr header{width, height, static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colourType), 0, 0,
                     static_cast<std::uint8_t>(interlaced ? SPNG_INTERLACE_ADAM7 : SPNG_INTERLACE_NONE)};
    spng_set_ihdr(context, &header);
    if (colourType == 3) {
        spng_plte palette{};
        palette.n_entries = depth == 8 ? 16 : 1u << depth;
        for (std::uint32_t i = 0; i < palette.n_entries; ++i)
            palette.entries[i] = {static_cast<std::uint8_t>(i * 40), static_cast<std::uint8_t>(255 - i * 9),
                                  static_cast<std::uint8_t>(i * 77), 255};
        spng_set_plte(context, &palette);
    }
    if (key) {
        spng_trns transparency{};
        // The key fields for every colour type are filled: grey 1, RGB 1,2,2, and alpha for the
        // first two palette entries.
        transparency.gray = transparency.red = 1;
        transparency.green = transparency.blue = 2;
        transparency.n_type3_entries = 2;
        transparency.type3_alpha[0] = 0;
        transparency.type3_alpha[1] = 128;
        spng_set_trns(context, &transparency);
    }
    QByteArray bytes;
    // SPNG_FMT_PNG says the pixels are already in the file's own layout for this header, and
    // SPNG_ENCODE_FINALIZE also writes the end of the file.
    if (spng_encode_image(context, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0) {
        std::size_t size = 0;
        int error = 0;
        // The returned buffer belongs to the caller, so it is freed after being copied into the
        // array.
        void* png = spng_get_png_buffer(context, &size, &error);
        bytes = QByteArray(static_cast<const char*>(png), static_cast<qsizetype>(size));
        std::free(png);
    } else {
        // On failure the array stays empty, so main writes no file for this seed.
        std::fprintf(stderr, "fuzz_seeds: no PNG seed of type %d, depth %d\n", colourType, depth);
    }
    // The context is freed on both paths.
    spng_ctx_free(context);
    return bytes;
}

} // namespace

// Exits with 2 for a wrong argument count, 1 when the folder or a file cannot be written, and 0
// otherwise.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    // The platform has to be chosen before the application object exists, so the seeds can be made
    // on a machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath(".") creates the folder and any missing parents, and succeeds when it already exists.
    if (!folder.mkpath(".")) {
        std::fprintf(stderr, "fuzz_seeds: cannot make %s\n", argv[1]);
        return 1;
    }

    // Every flavour comes from this one 16 x 12 ramp: opaque without alpha, palette and mono by
    // threshold dithering, grey, and 16 bits per channel.
    const QImage colour = gradient(16, 12);
    const QImage opaque = colour.convertToFormat(QImage::Format_RGB32);
    const QImage palette = opaque.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const QImage grey = opaque.convertToFormat(QImage::Format_Grayscale8);
    const QImage mono = opaque.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    const QImage deep = colour.convertToFormat(QImage::Format_RGBA64);

    // Each seed pairs a file name with bytes made at start-up; an empty array means that seed
    // could not be made. The endless JPEGs drop their last two bytes, the end-of-image marker, so
    // readers meet a file that stops without one. text.ppm and drawing.svg are literal text.
    const struct {
        const char* Name;
        QByteArray Bytes;
    } seeds[] = {
        {"colour.jpg", encode(opaque, "jpeg")},
        {"grey.jpg", encode(grey, "jpeg")},
        {"progressive.jpg", encode(opaque, "jpeg", [](QImageWriter& w) { w.setProgressiveScanWrite(true); })},
        {"turned.jpg", withExifOrientation(encode(opaque, "jpeg"), 6)},
        {"mirrored.jpg", withExifOrientation(encode(grey, "jpeg"), 2)},
        {"colour.png", encode(opaque, "png")},
        {"alpha.png", encode(colour, "png")},
        {"palette.png", encode(palette, "png")},
        {"grey.png", encode(grey, "png")},
        {"mono.png", encode(mono, "png")},
        {"deep.png", encode(deep, "png")},
        {"interlaced.png", spngSeed(6, 8, true, false)},
        {"interlaced-grey2.png", spngSeed(0, 2, true, true)},
        {"grey16-key.png", spngSeed(0, 16, false, true)},
        {"rgb16-key.png", spngSeed(2, 16, true, true)},
        {"palette4-alpha.png", spngSeed(3, 4, false, true)},
        {"palette1.png", spngSeed(3, 1, true, false)},
        {"greyalpha16.png", spngSeed(4, 16, false, false)},
        {"colour.bmp", encode(opaque, "bmp")},
        {"palette.bmp", encode(palette, "bmp")},
        {"mono.bmp", encode(mono, "bmp")},
        {"frames.gif", gif()},
        {"lossy.webp", encode(opaque, "webp", [](QImageWriter& w) { w.setQuality(50); })},
        {"lossless.webp", encode(colour, "webp", [](QImageWriter& w) { w.setQuality(100); })},
        {"alpha.webp", encode(colour, "webp", [](QImageWriter& w) { w.setQuality(60); })},
        {"colour.tif", encode(colour, "tiff")},
        {"palette.tif", encode(palette, "tiff")},
        {"grey.tif", encode(grey, "tiff")},
        {"colour.ppm", encode(opaque, "ppm")},
        {"grey.pgm", encode(grey, "pgm")},
        {"mono.pbm", encode(mono, "pbm")},
        {"text.ppm", QByteArray("P3\n3 2\n255\n255 0 0 0 255 0 0 0 255\n9 9 9 128 128 128 250 250 250\n")},
        {"icon.ico", encode(colour, "ico")},
        {"colour.tga", tga(opaque)},
        {"version1.tga", tgaWithoutFooter(opaque, false)},
        {"version1-rle.tga", tgaWithoutFooter(opaque, true)},
        {"mapped.tga", mappedTga(palette, false, 24, false)},
        {"mapped-rle.tga", mappedTga(palette, true, 16, true)},
        {"endless.jpg", encode(opaque, "jpeg").chopped(2)},
        {"endless-progressive.jpg",
         encode(opaque, "jpeg", [](QImageWriter& w) { w.setProgressiveScanWrite(true); }).chopped(2)},
        {"rle8.bmp", rleBitmap()},
        {"deep-key.png", deepPngWithKey(opaque)},
        {"pixmap.xpm", encode(palette, "xpm")},
        {"bitmap.xbm", encode(mono, "xbm")},
        {"bitmap.wbmp", encode(mono, "wbmp")},
        {"icon.icns", encode(colour.scaled(16, 16), "icns")},
        {"drawing.svg", QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='12'>"
                                   "<rect width='8' height='6' fill='#c33'/><circle cx='12' cy='8' r='3' fill='blue'/>"
                                   "</svg>\n")},
    };
    int count = 0;
    for (const auto& seed : seeds) {
        // Seeds whose maker failed are skipped, so one missing plugin does not stop the others.
        if (seed.Bytes.isEmpty())
            continue;
        QFile file(folder.filePath(seed.Name));
        // A failed open or a short write ends the run with code 1; seeds written before it stay in
        // the folder.
        if (!file.open(QIODevice::WriteOnly) || file.write(seed.Bytes) != seed.Bytes.size()) {
            std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", seed.Name);
            return 1;
        }
        ++count;
    }
    // count includes only the files actually written.
    std::printf("fuzz_seeds: %d seeds in %s\n", count, argv[1]);
    return 0;
}
