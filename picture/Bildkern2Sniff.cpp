// Naming a file's format from its first bytes.
//
// Every format we read but two begins with a signature. Targa files have
// none and are judged by their header's fields (Bildkern2Tga.cpp); WAP
// bitmaps begin with two zero bytes and two sizes, and must be long enough
// for the rows those sizes ask for. Vector drawings are not read at all
// (see refusedFormat in Bildkern2Open.cpp), so they are not named here.
#include "Bildkern2Internal.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace bildkern2 {

namespace {

struct Signature {
    std::string_view Bytes;
    std::size_t Offset;
    const char* Format;
};

using namespace std::string_view_literals;

const Signature Signatures[] = {
    {"\xFF\xD8\xFF"sv, 0, "jpeg"},
    {"\x89PNG\r\n\x1A\n"sv, 0, "png"},
    {"GIF87a"sv, 0, "gif"},
    {"GIF89a"sv, 0, "gif"},
    {"BM"sv, 0, "bmp"},
    {"II*\0"sv, 0, "tiff"},
    {"MM\0*"sv, 0, "tiff"},
    {"II+\0"sv, 0, "tiff"}, // BigTIFF
    {"MM\0+"sv, 0, "tiff"},
    {"WEBP"sv, 8, "webp"},  // after "RIFF" and the length, checked below
    {"icns"sv, 0, "icns"},
    {"\x8AMNG\r\n\x1A\n"sv, 0, "mng"},
    {"\x8BJNG\r\n\x1A\n"sv, 0, "mng"},
    {"/* XPM"sv, 0, "xpm"},
};

bool holdsAt(const std::uint8_t* head, std::size_t headSize, std::size_t offset, std::string_view bytes)
{
    return headSize >= offset + bytes.size() && std::memcmp(head + offset, bytes.data(), bytes.size()) == 0;
}

// Windows icons and cursors: a reserved zero, the type (1 or 2), and at
// least one image.
const char* iconFormat(const std::uint8_t* head, std::size_t headSize)
{
    if (headSize < 6 || head[0] != 0 || head[1] != 0 || head[3] != 0 || (head[4] == 0 && head[5] == 0))
        return nullptr;
    return head[2] == 1 ? "ico" : head[2] == 2 ? "cur" : nullptr;
}

// Portable anymaps: "P1" to "P6", then white space or a comment.
const char* anymapFormat(const std::uint8_t* head, std::size_t headSize)
{
    if (headSize < 3 || head[0] != 'P' || std::memchr(" \t\r\n#", head[2], 5) == nullptr)
        return nullptr;
    switch (head[1]) {
    case '1': case '4': return "pbm";
    case '2': case '5': return "pgm";
    case '3': case '6': return "ppm";
    default: return nullptr;
    }
}

// X bitmaps are C source: a "#define" of the width comes first, after at
// most a comment.
bool looksLikeXbm(const std::uint8_t* head, std::size_t headSize)
{
    const std::string_view text(reinterpret_cast<const char*>(head), std::min<std::size_t>(headSize, 1024));
    const std::size_t define = text.find("#define");
    return define != std::string_view::npos && text.find("_width", define) != std::string_view::npos;
}

// A multi-byte integer of a WAP bitmap: seven bits a byte, high bit set on
// all but the last. Zero when it is longer than four bytes or runs out.
std::uint64_t wbmpInteger(const std::uint8_t* head, std::size_t headSize, std::size_t& position)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 4 && position < headSize; ++i) {
        const std::uint8_t byte = head[position++];
        value = value << 7 | (byte & 0x7F);
        if ((byte & 0x80) == 0)
            return value;
    }
    return 0;
}

bool wbmpPlausible(const std::uint8_t* head, std::size_t headSize, std::uint64_t fileSize)
{
    if (headSize < 4 || head[0] != 0 || head[1] != 0) // type 0, no extension headers
        return false;
    std::size_t position = 2;
    const std::uint64_t width = wbmpInteger(head, headSize, position);
    const std::uint64_t height = width == 0 ? 0 : wbmpInteger(head, headSize, position);
    return height != 0 && (width + 7) / 8 * height <= fileSize - position;
}

} // namespace

const char* pictureFormatOf(const std::uint8_t* head, std::size_t headSize, std::uint64_t fileSize)
{
    for (const Signature& signature : Signatures) {
        if (holdsAt(head, headSize, signature.Offset, signature.Bytes)) {
            if (std::strcmp(signature.Format, "webp") == 0 && !holdsAt(head, headSize, 0, "RIFF"))
                continue;
            return signature.Format;
        }
    }
    if (const char* format = iconFormat(head, headSize))
        return format;
    if (const char* format = anymapFormat(head, headSize))
        return format;
    if (looksLikeXbm(head, headSize))
        return "xbm";
    if (wbmpPlausible(head, headSize, fileSize))
        return "wbmp";
    if (tgaHeaderPlausible(head, headSize, fileSize))
        return "tga";
    return nullptr;
}

} // namespace bildkern2
