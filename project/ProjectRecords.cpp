#include "ProjectRecords.h"

#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

namespace {

constexpr std::int32_t LargestFontPixels = 100000;
constexpr double LargestFontPoints = 75000.0;
constexpr std::uint32_t LongestName = 1024;
// A bubble's fixed part: six coordinates, the text flag and the text length.
constexpr std::size_t BubbleBytes = 6 * 4 + 1 + 4;
// A look record's fixed part (version 2): kind, bend and tail count; each
// further tail adds its tip and bend. Version 3 adds the style's mask.
constexpr std::size_t LookBytes = 1 + 4 + 1;
constexpr std::size_t TailBytes = 3 * 4;
constexpr std::size_t StyleMaskBytes = 4;

// The kinds' numbers in the file are the enumeration's values.
static_assert(int(TBubbleKind::Page) == 0 && int(TBubbleKind::Speech) == 1 && int(TBubbleKind::Box) == 2
              && int(TBubbleKind::Thought) == 3 && int(TBubbleKind::Shout) == 4 && int(TBubbleKind::Whisper) == 5
              && int(TBubbleKind::Caption) == 6 && kBubbleKindCount == 7);
// So are the alignments'.
static_assert(int(TTextAlign::Left) == 0 && int(TTextAlign::Centre) == 1 && int(TTextAlign::Right) == 2);
static_assert(int(TTextVAlign::Top) == 0 && int(TTextVAlign::Middle) == 1);
constexpr std::uint8_t countOf(TTextAlign)
{
    return 3;
}
constexpr std::uint8_t countOf(TTextVAlign)
{
    return 2;
}
// Every tail the editor lets a bubble have fits in a file; a bubble with
// more would need a later format version.
static_assert(kMaxTails - 1 <= int(ProjectMostTails));

bool bowFits(std::int32_t bow)
{
    return bow >= -ProjectLargestBow && bow <= ProjectLargestBow;
}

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

// The range a whole number of the options may take in a file.
struct TRange {
    std::int32_t Least = std::numeric_limits<std::int32_t>::min();
    std::int32_t Most = std::numeric_limits<std::int32_t>::max();
};
constexpr TRange AnyNumber{};
constexpr TRange PfeilRange{ProjectLeastPfeil, ProjectMostPfeil};
constexpr TRange BlurRange{0, ProjectLargestBlur};

// One value of the options each: written, and read with its check.
void writeValue(TBigEndianWriter& w, const QColor& v)
{
    w.u32(v.rgba());
}
void writeValue(TBigEndianWriter& w, bool v)
{
    w.flag(v);
}
// A value half typed into a field is kept as leaving the field keeps it.
void writeValue(TBigEndianWriter& w, std::int32_t v, TRange range)
{
    w.i32(std::clamp(v, range.Least, range.Most));
}
void writeValue(TBigEndianWriter& w, const QFont& v)
{
    WriteFontRecord(w, v);
}
template <typename E>
requires std::is_enum_v<E>
void writeValue(TBigEndianWriter& w, E v)
{
    w.u8(static_cast<std::uint8_t>(v));
}

TProjectError damagedIf(const TBigEndianReader& r, bool unsound = false)
{
    return r.Failed() || unsound ? TProjectError::Damaged : TProjectError::None;
}
TProjectError readValue(TBigEndianReader& r, QColor& v)
{
    v = QColor::fromRgba(r.u32());
    return damagedIf(r);
}
TProjectError readValue(TBigEndianReader& r, bool& v)
{
    v = r.flag();
    return damagedIf(r);
}
TProjectError readValue(TBigEndianReader& r, std::int32_t& v, TRange range)
{
    v = r.i32();
    return damagedIf(r, v < range.Least || v > range.Most);
}
TProjectError readValue(TBigEndianReader& r, QFont& v)
{
    return ReadFontRecord(r, v);
}
template <typename E>
requires std::is_enum_v<E> TProjectError readValue(TBigEndianReader& r, E& v)
{
    const std::uint8_t n = r.u8();
    v = static_cast<E>(n);
    return damagedIf(r, n >= countOf(v));
}

// The values of a style, in the order of their bits in the style's mask and
// of their fields in the file, each with its range if it is a number.
template <typename Style, typename Visit>
void eachStyleValue(Style& s, Visit&& visit)
{
    visit(s.Fill);
    visit(s.Outline);
    visit(s.PenW, AnyNumber);
    visit(s.Pfeil, PfeilRange);
    visit(s.Rand, AnyNumber);
    visit(s.Shadow);
    visit(s.Schatten, AnyNumber);
    visit(s.RoundRect);
    visit(s.Font);
    visit(s.FontColor);
    visit(s.Align);
    visit(s.VAlign);
    visit(s.FollowShape);
    visit(s.FitFont);
    visit(s.Smooth);
    visit(s.ShadowColor);
    visit(s.ShadowBlur, BlurRange);
}
// How many values a style has: the bits of its mask that may be set.
int styleValueCount()
{
    static const int count = [] {
        int n = 0;
        const TBubbleStyle none;
        eachStyleValue(none, [&](const auto&, auto...) { ++n; });
        return n;
    }();
    return count;
}

// The page's options beyond the option controls, in the order of the file.
template <typename Options, typename Visit>
void eachPageExtra(Options& o, Visit&& visit)
{
    visit(o.Align);
    visit(o.VAlign);
    visit(o.FollowShape);
    visit(o.FitFont);
    visit(o.Smooth);
    visit(o.ShadowColor);
    visit(o.ShadowBlur, BlurRange);
}

// The style: a mask of the values given (bit 0 the first of eachStyleValue),
// then each value given.
void writeStyle(TBigEndianWriter& w, const TBubbleStyle& style)
{
    std::uint32_t mask = 0, bit = 1;
    eachStyleValue(style, [&](const auto& v, auto...) {
        if (v)
            mask |= bit;
        bit <<= 1;
    });
    w.u32(mask);
    eachStyleValue(style, [&](const auto& v, auto... range) {
        if (v)
            writeValue(w, *v, range...);
    });
}

TProjectError readStyle(TBigEndianReader& r, TBubbleStyle& style)
{
    const std::uint32_t mask = r.u32();
    if (r.Failed() || (mask >> styleValueCount()) != 0)
        return TProjectError::Damaged;
    TProjectError error = TProjectError::None;
    std::uint32_t bit = 1;
    eachStyleValue(style, [&](auto& v, auto... range) {
        if (error == TProjectError::None && (mask & bit) != 0) {
            typename std::remove_reference_t<decltype(v)>::value_type value{};
            error = readValue(r, value, range...);
            v = std::move(value);
        }
        bit <<= 1;
    });
    return error;
}

void writeLook(TBigEndianWriter& w, const TBubbleLook& look, std::uint32_t version)
{
    TBigEndianWriter record;
    record.u8(static_cast<std::uint8_t>(look.Kind));
    record.i32(look.Bow);
    record.u8(static_cast<std::uint8_t>(look.Tails.size()));
    for (const TTail& tail : look.Tails) {
        record.i32(tail.TipX);
        record.i32(tail.TipY);
        record.i32(tail.Bow);
    }
    if (version >= 3)
        writeStyle(record, look.Style);
    w.bytes(record.result());
}

// A look record: exactly the fields of the version, every value in range.
TProjectError readLook(TBigEndianReader& r, TBubbleLook& look, std::uint32_t version)
{
    TBigEndianReader record = r.part(r.u32());
    const std::uint8_t kind = record.u8();
    look.Bow = record.i32();
    const std::uint8_t tails = record.u8();
    const std::size_t rest = version >= 3 ? StyleMaskBytes : 0;
    if (record.Failed() || kind >= kBubbleKindCount || !bowFits(look.Bow) || tails > ProjectMostTails
        || record.Left() < tails * TailBytes + rest || (version < 3 && record.Left() != tails * TailBytes))
        return TProjectError::Damaged;
    look.Kind = static_cast<TBubbleKind>(kind);
    look.Tails.resize(tails);
    for (TTail& tail : look.Tails) {
        tail.TipX = record.i32();
        tail.TipY = record.i32();
        tail.Bow = record.i32();
        if (!bowFits(tail.Bow))
            return TProjectError::Damaged;
    }
    if (version >= 3) {
        const TProjectError error = readStyle(record, look.Style);
        if (error != TProjectError::None)
            return error;
    }
    return damagedIf(record, record.Left() != 0);
}

} // namespace

bool LookFitsProject(const TBubbleLook& Look)
{
    return Look.Tails.size() <= ProjectMostTails && bowFits(Look.Bow)
           && std::all_of(Look.Tails.begin(), Look.Tails.end(), [](const TTail& t) { return bowFits(t.Bow); });
}

void WriteFontRecord(TBigEndianWriter& w, const QFont& font)
{
    const QStringList families = font.families();
    // At most 256 characters, so at most LongestName bytes.
    w.bytes((families.isEmpty() ? font.family() : families.first()).left(256).toUtf8());
    w.i32(font.pixelSize() > 0 ? font.pixelSize() : 0);
    w.u64(doubleBits(font.pixelSize() > 0 ? 0.0 : font.pointSizeF()));
    w.u16(static_cast<std::uint16_t>(font.weight()));
    w.flag(font.italic());
    w.flag(font.underline());
    w.flag(font.strikeOut());
    w.bytes(font.styleName().left(256).toUtf8());
}

TProjectError ReadFontRecord(TBigEndianReader& r, QFont& Font)
{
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
    const bool sizeSound = pixels > 0
                               ? pixels <= LargestFontPixels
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
    Font = font;
    return TProjectError::None;
}

bool PageExtrasAreDefault(const TViewOptions& Options)
{
    // Written as the defaults are: the same values, or a blur below 0 that
    // is written as 0.
    TBigEndianWriter given, defaults;
    WritePageExtras(given, Options);
    WritePageExtras(defaults, TViewOptions{});
    return given.result() == defaults.result();
}

void WritePageExtras(TBigEndianWriter& w, const TViewOptions& Options)
{
    eachPageExtra(Options, [&](const auto& v, auto... range) { writeValue(w, v, range...); });
}

TProjectError ReadPageExtras(TBigEndianReader& r, TViewOptions& Options)
{
    TProjectError error = TProjectError::None;
    eachPageExtra(Options, [&](auto& v, auto... range) {
        if (error == TProjectError::None)
            error = readValue(r, v, range...);
    });
    return error;
}

std::uint32_t LeastVersionFor(std::span<const TKeptBubble> Bubbles)
{
    const auto all = [&](bool (*plain)(const TBubbleLook&)) {
        return std::all_of(Bubbles.begin(), Bubbles.end(),
                           [plain](const TKeptBubble& b) { return plain(b.Look); });
    };
    if (!all([](const TBubbleLook& look) { return look.Style.Empty(); }))
        return 3;
    return all([](const TBubbleLook& look) { return look.PlainShape(); }) ? 1 : 2;
}

std::size_t LeastBubbleBytes(std::uint32_t Version)
{
    return Version >= 3   ? BubbleBytes + 4 + LookBytes + StyleMaskBytes
           : Version >= 2 ? BubbleBytes + 4 + LookBytes
                          : BubbleBytes;
}

void WriteBubbleRecord(TBigEndianWriter& w, const TKeptBubble& b, std::uint32_t Version)
{
    const TBubbleShape& s = b.Shape;
    for (std::int32_t v : {s.Left, s.Top, s.Right, s.Bottom, s.TipX, s.TipY})
        w.i32(v);
    w.flag(b.Text.has_value());
    w.bytes(b.Text ? QByteArray::fromStdString(*b.Text) : QByteArray());
    if (Version >= 2)
        writeLook(w, b.Look, Version);
}

TProjectError ReadBubbleRecord(TBigEndianReader& r, TKeptBubble& b, std::uint32_t Version)
{
    b.Shape.Left = r.i32();
    b.Shape.Top = r.i32();
    b.Shape.Right = r.i32();
    b.Shape.Bottom = r.i32();
    b.Shape.TipX = r.i32();
    b.Shape.TipY = r.i32();
    const bool hasText = r.flag();
    const QByteArray text = r.bytes(std::numeric_limits<std::uint32_t>::max());
    if (r.Failed() || (!hasText && !text.isEmpty()))
        return TProjectError::Damaged;
    if (!soundText(text))
        return TProjectError::BadText;
    if (Version >= 2) {
        const TProjectError error = readLook(r, b.Look, Version);
        if (error != TProjectError::None)
            return error;
    }
    if (hasText)
        b.Text = text.toStdString();
    else
        b.Text.reset();
    return TProjectError::None;
}
