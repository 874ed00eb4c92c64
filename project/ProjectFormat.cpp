#include "ProjectFormat.h"

#include "TBubbleLook.h"

#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Bounds of the values read, as the controls keep them.
constexpr std::int32_t MinZoom = 10, MaxZoom = 1000;
constexpr std::int32_t MinPfeil = 1, MaxPfeil = 100;
constexpr std::int32_t LargestFontPixels = 100000;
constexpr double LargestFontPoints = 75000.0;
constexpr std::uint32_t LongestName = 1024;
// A bubble's fixed part: six coordinates, the text flag and the text length.
constexpr std::size_t BubbleBytes = 6 * 4 + 1 + 4;
// A look record's fixed part (version 2): kind, bend and tail count; each
// further tail adds its tip and bend.
constexpr std::size_t LookBytes = 1 + 4 + 1;
constexpr std::size_t TailBytes = 3 * 4;
// The least a bubble takes in a file of the version.
constexpr std::size_t LeastBubbleBytes(std::uint32_t version)
{
    return version >= 2 ? BubbleBytes + 4 + LookBytes : BubbleBytes;
}

// The kinds' numbers in the file are the enumeration's values.
static_assert(int(TBubbleKind::Page) == 0 && int(TBubbleKind::Speech) == 1 && int(TBubbleKind::Box) == 2
              && int(TBubbleKind::Thought) == 3 && int(TBubbleKind::Shout) == 4 && int(TBubbleKind::Whisper) == 5
              && int(TBubbleKind::Caption) == 6 && kBubbleKindCount == 7);
// Every tail the editor lets a bubble have fits in a file; a bubble with
// more would need a later format version.
static_assert(kMaxTails - 1 <= int(ProjectMostTails));

bool bowFits(std::int32_t bow)
{
    return bow >= -ProjectLargestBow && bow <= ProjectLargestBow;
}

class Writer {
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
    void bytes(const QByteArray& b)
    {
        u32(static_cast<std::uint32_t>(b.size()));
        FOut.append(b);
    }
    void colour(const QColor& c) { u32(c.rgba()); }
    QByteArray result() const { return FOut; }

private:
    QByteArray FOut;
};

// Reads from the data; once anything reaches past its end every later read
// fails too, and Failed tells.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}

    bool Failed() const { return FFailed; }
    std::size_t Left() const { return FSize - FAt; }

    // The next Length bytes as a reader of their own, which this one passes
    // over; a failed one when they reach past the end.
    Reader part(std::uint32_t length)
    {
        if (FFailed || length > Left()) {
            FFailed = true;
            return Reader(nullptr, 0, true);
        }
        const Reader inner(FData + FAt, length);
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
    Reader(const std::uint8_t* data, std::size_t size, bool failed) : FData(data), FSize(size), FFailed(failed) { }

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

// UTF-8 without a zero character.
bool soundText(const QByteArray& text, QString* decoded = nullptr)
{
    if (text.contains('\0'))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString result = utf8.decode(text);
    if (utf8.hasError())
        return false;
    if (decoded != nullptr)
        *decoded = std::move(result);
    return true;
}

std::uint64_t doubleBits(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

double bitsDouble(std::uint64_t bits)
{
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void writeLook(Writer& w, const TBubbleLook& look)
{
    Writer record;
    record.u8(static_cast<std::uint8_t>(look.Kind));
    record.i32(look.Bow);
    record.u8(static_cast<std::uint8_t>(look.Tails.size()));
    for (const TTail& tail : look.Tails) {
        record.i32(tail.TipX);
        record.i32(tail.TipY);
        record.i32(tail.Bow);
    }
    w.bytes(record.result());
}

// A look record of version 2: exactly its fields, every value in range.
bool readLook(Reader& r, TBubbleLook& look)
{
    Reader record = r.part(r.u32());
    const std::uint8_t kind = record.u8();
    look.Bow = record.i32();
    const std::uint8_t tails = record.u8();
    if (record.Failed() || kind >= kBubbleKindCount || !bowFits(look.Bow) || tails > ProjectMostTails
        || record.Left() != tails * TailBytes)
        return false;
    look.Kind = static_cast<TBubbleKind>(kind);
    look.Tails.resize(tails);
    for (TTail& tail : look.Tails) {
        tail.TipX = record.i32();
        tail.TipY = record.i32();
        tail.Bow = record.i32();
        if (!bowFits(tail.Bow))
            return false;
    }
    return !record.Failed();
}

} // namespace

std::uint32_t ProjectVersionFor(const TProject& Project)
{
    const bool plain = std::all_of(Project.Bubbles.begin(), Project.Bubbles.end(),
                                   [](const TKeptBubble& b) { return b.Look.Plain(); });
    return plain ? 1 : 2;
}

bool ProjectLooksFit(const TProject& Project)
{
    return std::all_of(Project.Bubbles.begin(), Project.Bubbles.end(), [](const TKeptBubble& b) {
        return b.Look.Tails.size() <= ProjectMostTails && bowFits(b.Look.Bow)
               && std::all_of(b.Look.Tails.begin(), b.Look.Tails.end(),
                              [](const TTail& t) { return bowFits(t.Bow); });
    });
}

QByteArray EncodeProject(const TProject& Project, QSize PictureSize)
{
    const TViewOptions& o = Project.Options;
    const std::uint32_t version = ProjectVersionFor(Project);
    Writer w;
    w.u32(version);
    w.u32(static_cast<std::uint32_t>(PictureSize.width()));
    w.u32(static_cast<std::uint32_t>(PictureSize.height()));
    // A value half typed into a field is kept as leaving the field keeps it.
    w.i32(std::clamp(o.Zoom, MinZoom, MaxZoom));
    w.i32(o.PenW);
    w.i32(std::clamp(o.Pfeil, MinPfeil, MaxPfeil));
    w.i32(o.Rand);
    w.i32(o.Schatten);
    w.u8(o.Shadow ? 1 : 0);
    w.u8(o.RoundRect ? 1 : 0);
    w.colour(o.Fill);
    w.colour(o.Outline);
    w.colour(o.FontColor);

    const QFont& font = o.Font;
    const QStringList families = font.families();
    // At most 256 characters, so at most LongestName bytes.
    w.bytes((families.isEmpty() ? font.family() : families.first()).left(256).toUtf8());
    w.i32(font.pixelSize() > 0 ? font.pixelSize() : 0);
    w.u64(doubleBits(font.pixelSize() > 0 ? 0.0 : font.pointSizeF()));
    w.u16(static_cast<std::uint16_t>(font.weight()));
    w.u8(font.italic() ? 1 : 0);
    w.u8(font.underline() ? 1 : 0);
    w.u8(font.strikeOut() ? 1 : 0);
    w.bytes(font.styleName().left(256).toUtf8());

    w.u32(static_cast<std::uint32_t>(Project.Bubbles.size()));
    for (const TKeptBubble& b : Project.Bubbles) {
        const TBubbleShape& s = b.Shape;
        for (std::int32_t v : {s.Left, s.Top, s.Right, s.Bottom, s.TipX, s.TipY})
            w.i32(v);
        w.u8(b.Text ? 1 : 0);
        w.bytes(b.Text ? QByteArray::fromStdString(*b.Text) : QByteArray());
        if (version >= 2)
            writeLook(w, b.Look);
    }
    return w.result();
}

TProjectError DecodeProject(const std::uint8_t* Data, std::size_t Size, TProject& Project, QSize& PictureSize,
                            std::uint32_t& Version)
{
    Reader r(Data, Size);
    Version = r.u32();
    if (r.Failed() || Version == 0)
        return TProjectError::Damaged;
    if (Version > ProjectFormatVersion)
        return TProjectError::NewerVersion;

    const std::uint32_t width = r.u32();
    const std::uint32_t height = r.u32();
    if (width == 0 || height == 0 || width > std::uint32_t(std::numeric_limits<int>::max())
        || height > std::uint32_t(std::numeric_limits<int>::max()))
        return TProjectError::Damaged;
    PictureSize = QSize(int(width), int(height));

    TViewOptions& o = Project.Options;
    o.Zoom = r.i32();
    o.PenW = r.i32();
    o.Pfeil = r.i32();
    o.Rand = r.i32();
    o.Schatten = r.i32();
    o.Shadow = r.flag();
    o.RoundRect = r.flag();
    o.Fill = QColor::fromRgba(r.u32());
    o.Outline = QColor::fromRgba(r.u32());
    o.FontColor = QColor::fromRgba(r.u32());
    if (o.Zoom < MinZoom || o.Zoom > MaxZoom || o.Pfeil < MinPfeil || o.Pfeil > MaxPfeil)
        return TProjectError::Damaged;

    const QByteArray family = r.bytes(LongestName);
    const std::int32_t pixels = r.i32();
    const double points = bitsDouble(r.u64());
    const std::uint16_t weight = r.u16();
    const bool italic = r.flag();
    const bool underline = r.flag();
    const bool strikeOut = r.flag();
    const QByteArray styleName = r.bytes(LongestName);
    if (r.Failed())
        return TProjectError::Damaged;
    QString familyText, styleText;
    if (!soundText(family, &familyText) || !soundText(styleName, &styleText))
        return TProjectError::BadText;
    const bool sizeSound = pixels > 0 ? pixels <= LargestFontPixels
                                      : pixels == 0 && std::isfinite(points) && points > 0 && points <= LargestFontPoints;
    if (familyText.isEmpty() || !sizeSound || weight < 1 || weight > 1000)
        return TProjectError::Damaged;
    QFont font;
    font.setFamilies({familyText});
    if (pixels > 0)
        font.setPixelSize(pixels);
    else
        font.setPointSizeF(points);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    if (!styleText.isEmpty())
        font.setStyleName(styleText);
    o.Font = font;

    const std::uint32_t count = r.u32();
    // Every bubble takes at least its fixed part: a count beyond the data is
    // refused before anything is made for it.
    if (r.Failed() || count > r.Left() / LeastBubbleBytes(Version))
        return TProjectError::Damaged;
    Project.Bubbles.clear();
    Project.Bubbles.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        TKeptBubble b;
        b.Shape.Left = r.i32();
        b.Shape.Top = r.i32();
        b.Shape.Right = r.i32();
        b.Shape.Bottom = r.i32();
        b.Shape.TipX = r.i32();
        b.Shape.TipY = r.i32();
        const bool hasText = r.flag();
        const QByteArray text = r.bytes(std::numeric_limits<std::uint32_t>::max());
        if (r.Failed())
            return TProjectError::Damaged;
        if (!hasText && !text.isEmpty())
            return TProjectError::Damaged;
        if (!soundText(text))
            return TProjectError::BadText;
        if (Version >= 2 && !readLook(r, b.Look))
            return TProjectError::Damaged;
        if (hasText)
            b.Text = text.toStdString();
        Project.Bubbles.push_back(std::move(b));
    }
    if (r.Left() != 0)
        return TProjectError::Damaged;
    return TProjectError::None;
}
