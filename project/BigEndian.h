#pragma once
// Big-endian bytes written one value after the other, and read back with a
// reader that fails for good once anything reaches past the end: the
// project data and the bubbles on the clipboard are made of them.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

class TBigEndianWriter {
public:
    void u8(std::uint8_t v) { FOut.append(char(v)); }
    void u16(std::uint16_t v) { FOut.append(char(v >> 8)).append(char(v)); }
    void u32(std::uint32_t v)
    {
        u16(static_cast<std::uint16_t>(v >> 16));
        u16(static_cast<std::uint16_t>(v));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void u64(std::uint64_t v)
    {
        u32(static_cast<std::uint32_t>(v >> 32));
        u32(static_cast<std::uint32_t>(v));
    }
    void flag(bool v) { u8(v ? 1 : 0); }
    // A u32 byte length, then the bytes.
    void bytes(const QByteArray& b)
    {
        u32(static_cast<std::uint32_t>(b.size()));
        FOut.append(b);
    }
    void raw(const QByteArray& b) { FOut.append(b); }
    const QByteArray& result() const { return FOut; }

private:
    QByteArray FOut;
};

// Reads from the data; once anything reaches past its end every later read
// fails too, and Failed tells.
class TBigEndianReader {
public:
    TBigEndianReader(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) { }

    bool Failed() const { return FFailed; }
    std::size_t Left() const { return FSize - FAt; }

    // The next Length bytes as a reader of their own, which this one passes
    // over; a failed one when they reach past the end.
    TBigEndianReader part(std::uint32_t length)
    {
        if (FFailed || length > Left()) {
            FFailed = true;
            return TBigEndianReader(nullptr, 0, true);
        }
        const TBigEndianReader inner(FData + FAt, length);
        FAt += length;
        return inner;
    }

    std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(take(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(take(4)); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint64_t u64()
    {
        const std::uint64_t high = u32();
        return (high << 32) | u32();
    }
    // A flag byte: 0 or 1, nothing else.
    bool flag()
    {
        const std::uint8_t v = u8();
        if (v > 1)
            FFailed = true;
        return v == 1;
    }
    // A u32 byte length of at most Longest, then the bytes.
    QByteArray bytes(std::uint32_t longest)
    {
        const std::uint32_t length = u32();
        if (FFailed || length > longest || length > Left()) {
            FFailed = true;
            return QByteArray();
        }
        QByteArray out(reinterpret_cast<const char*>(FData + FAt), qsizetype(length));
        FAt += length;
        return out;
    }

private:
    TBigEndianReader(const std::uint8_t* data, std::size_t size, bool failed)
        : FData(data), FSize(size), FFailed(failed)
    {
    }

    std::uint64_t take(std::size_t n)
    {
        if (FFailed || Left() < n) {
            FFailed = true;
            return 0;
        }
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i)
            v = (v << 8) | FData[FAt + i];
        FAt += n;
        return v;
    }

    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FAt = 0;
    bool FFailed = false;
};
