#pragma once
// The records the project data is made of, shared by the project file and
// the bubbles on the clipboard: a font, the page's options beyond the option
// controls, and a whole bubble (box, tip, text, from version 2 on its look
// record, from version 3 on with its own style). Each writer writes what its
// format version holds; each reader reads it back with every value checked,
// and says what is wrong. The layout is in docs/project-file.md.
#include "BigEndian.h"
#include "BubbleList.h"
#include "ProjectFormat.h"
#include "TViewOptions.h"

#include <QFont>

#include <cstddef>
#include <cstdint>
#include <span>

// Whether the look stays within ProjectMostTails and ProjectLargestBow.
bool LookFitsProject(const TBubbleLook& Look);

// Family, size in pixels or points, weight, italic, underline, strike-out
// and style name.
void WriteFontRecord(TBigEndianWriter& Out, const QFont& Font);
TProjectError ReadFontRecord(TBigEndianReader& In, QFont& Font);

// The page's options beyond the option controls (alignment, vertical
// alignment, lines following the shape, fitting font, smoothing, shadow
// colour and blur): whether all of them are the defaults, which draw as
// version 1 and 2 projects were drawn; and their fixed fields.
bool PageExtrasAreDefault(const TViewOptions& Options);
void WritePageExtras(TBigEndianWriter& Out, const TViewOptions& Options);
TProjectError ReadPageExtras(TBigEndianReader& In, TViewOptions& Options);

// The oldest version that holds the bubbles: 1 while they are all plain, 2
// while none has a style of its own, else 3.
std::uint32_t LeastVersionFor(std::span<const TKeptBubble> Bubbles);

// The least a bubble takes in the version: a bubble count beyond the data
// left divided by this is refused before anything is made for it.
std::size_t LeastBubbleBytes(std::uint32_t Version);
// A bubble as the version holds it (Version 1 to ProjectFormatVersion). The
// writer writes the look as it is, fitting or not; the reader refuses what
// does not fit.
void WriteBubbleRecord(TBigEndianWriter& Out, const TKeptBubble& Bubble, std::uint32_t Version);
TProjectError ReadBubbleRecord(TBigEndianReader& In, TKeptBubble& Bubble, std::uint32_t Version);
