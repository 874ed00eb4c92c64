#pragma once
// Helpers for the image library's tests that make picture files: bytes in
// either order, encoding with Qt's writers, PNG chunks, a watch on the
// library's reading, and a fixture that writes files into a fresh folder.
#include "Bildkern2Internal.h"
#include "test_bildkern2_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

inline void appendLe16(QByteArray& out, int value)
{
    out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}

inline void appendLe32(QByteArray& out, std::uint32_t value)
{
    appendLe16(out, int(value & 0xFFFF));
    appendLe16(out, int(value >> 16));
}

inline void appendBe16(QByteArray& out, int value)
{
    out.append(char((value >> 8) & 0xFF)).append(char(value & 0xFF));
}

inline void appendBe32(QByteArray& out, std::uint32_t value)
{
    appendBe16(out, int(value >> 16));
    appendBe16(out, int(value & 0xFFFF));
}

inline QByteArray encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

inline std::uint32_t crc32Of(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        crc ^= std::uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray chunkWithCrc(const char* type, const QByteArray& data)
{
    QByteArray body = QByteArray(type, 4) + data;
    QByteArray chunk;
    appendBe32(chunk, std::uint32_t(data.size()));
    chunk.append(body);
    appendBe32(chunk, crc32Of(body));
    return chunk;
}

// Encodes rows with libjpeg, for what Qt's writer does not offer (CMYK,
// restart markers, scan scripts of one's own). FillRow writes row y, top
// first; tune changes the settings after the defaults and quality 95.
inline QByteArray libjpegEncode(int width, int height, int components, J_COLOR_SPACE space,
                                const std::function<void(int, std::uint8_t*)>& fillRow,
                                const std::function<void(jpeg_compress_struct&)>& tune = {})
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (tune)
        tune(info);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(std::size_t(width) * std::size_t(components));
    while (info.next_scanline < info.image_height) {
        fillRow(int(info.next_scanline), row.data());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

// Watches how much the library reads, and lets a test act at a given read.
class ReadWatch {
public:
    explicit ReadWatch(std::function<void(std::size_t)> act = {})
    {
        bildkern2::setFileReadObserver([this, act = std::move(act)](std::size_t bytesRead) {
            ++m_calls;
            if (bytesRead == 0)
                ++m_opens;
            m_largest = std::max(m_largest, bytesRead);
            if (act)
                act(bytesRead);
        });
    }
    ~ReadWatch() { bildkern2::setFileReadObserver({}); }
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;

    int calls() const { return m_calls; }
    // How often a file was opened for reading (and its size known).
    int opens() const { return m_opens; }
    // The most bytes read from one file.
    std::size_t largest() const { return m_largest; }

private:
    int m_calls = 0;
    int m_opens = 0;
    std::size_t m_largest = 0;
};

// Writes files into a folder of its own, removed after the test.
class PictureFolderTest : public testing::Test {
public:
    std::string pathOf(const QString& name) const { return QFile::encodeName(m_dir.filePath(name)).toStdString(); }

    std::string write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return pathOf(name);
    }

    // Opens the file and checks the reading it took: the file is opened at
    // most once and read at most once through. (How long an open takes is
    // measured in bench/bench_open.cpp; a limit on the time here would fail
    // on a loaded machine and under the sanitizers.)
    TDib openReadOnce(const std::string& path) const
    {
        const ReadWatch watch;
        const TDib dib = OpenDib(path.c_str(), 0, nullptr);
        EXPECT_LE(watch.opens(), 1) << path;
        EXPECT_LE(watch.largest(), std::size_t(QFile(QFile::decodeName(path.c_str())).size())) << path;
        return dib;
    }

    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
