/*
 * Turns a project into the bytes of its chunk and back again, using the records from
 * ProjectRecords for the font, the page extras and the bubbles. EncodeProject picks the oldest
 * version that holds the project. It writes the version, the picture size and the option fields,
 * then the page extras from version 3 on, then the bubble count and each bubble. DecodeProject
 * reads the same order back, checks the ranges and refuses bytes left over.
 */
#include "ProjectFormat.h"

#include "ProjectRecords.h"
#include "TBubbleLook.h"

#include <algorithm>
#include <limits>

namespace {

// Bounds of the values read, as the controls keep them.
constexpr std::int32_t MinZoom = 10, MaxZoom = 1000;

} // namespace

std::uint32_t ProjectVersionFor(const TProject& Project)
{
    // Options other than the defaults force version 3 whatever the bubbles are; otherwise
    // LeastVersionFor decides, for example 1 when every bubble is plain.
    return PageExtrasAreDefault(Project.Options) ? LeastVersionFor(Project.Bubbles) : 3;
}

bool ProjectLooksFit(const TProject& Project)
{
    return std::all_of(Project.Bubbles.begin(), Project.Bubbles.end(),
                       [](const TKeptBubble& b) { return LookFitsProject(b.Look); });
}

QByteArray EncodeProject(const TProject& Project, QSize PictureSize)
{
    const TViewOptions& o = Project.Options;
    const std::uint32_t version = ProjectVersionFor(Project);
    TBigEndianWriter w;
    w.u32(version);
    // A width of 0, or one above the largest int, is refused when decoding.
    w.u32(static_cast<std::uint32_t>(PictureSize.width()));
    w.u32(static_cast<std::uint32_t>(PictureSize.height()));
    // A value half typed into a field is kept as leaving the field keeps it.
    w.i32(std::clamp(o.Zoom, MinZoom, MaxZoom));
    w.i32(o.PenW);
    // Zoom and Pfeil are clamped so that the decoder's range checks accept them; PenW, Rand and
    // Schatten are written and read back unchecked.
    w.i32(std::clamp(o.Pfeil, ProjectLeastPfeil, ProjectMostPfeil));
    w.i32(o.Rand);
    w.i32(o.Schatten);
    w.flag(o.Shadow);
    w.flag(o.RoundRect);
    w.u32(o.Fill.rgba());
    w.u32(o.Outline.rgba());
    w.u32(o.FontColor.rgba());
    WriteFontRecord(w, o.Font);
    // Below version 3 the page extras are the defaults, so leaving them out loses nothing.
    if (version >= 3)
        WritePageExtras(w, o);

    w.u32(static_cast<std::uint32_t>(Project.Bubbles.size()));
    for (const TKeptBubble& b : Project.Bubbles)
        WriteBubbleRecord(w, b, version);
    return w.result();
}

TProjectError DecodeProject(const std::uint8_t* Data, std::size_t Size, TProject& Project, QSize& PictureSize,
                            std::uint32_t& Version)
{
    TBigEndianReader r(Data, Size);
    // Version is set before the checks, so a caller can name the newer version with
    // ProjectErrorMessage.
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
    // One Failed() check after all the fixed fields catches truncation anywhere among them.
    if (r.Failed() || o.Zoom < MinZoom || o.Zoom > MaxZoom || o.Pfeil < ProjectLeastPfeil
        || o.Pfeil > ProjectMostPfeil)
        return TProjectError::Damaged;
    TProjectError error = ReadFontRecord(r, o.Font);
    if (error == TProjectError::None && Version >= 3)
        error = ReadPageExtras(r, o);
    if (error != TProjectError::None)
        return error;

    const std::uint32_t count = r.u32();
    // Every bubble takes at least its fixed part: a count beyond the data is
    // refused before anything is made for it.
    if (r.Failed() || count > r.Left() / LeastBubbleBytes(Version))
        return TProjectError::Damaged;
    Project.Bubbles.clear();
    Project.Bubbles.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        TKeptBubble b;
        error = ReadBubbleRecord(r, b, Version);
        if (error != TProjectError::None)
            return error;
        Project.Bubbles.push_back(std::move(b));
    }
    if (r.Left() != 0)
        return TProjectError::Damaged;
    return TProjectError::None;
}
