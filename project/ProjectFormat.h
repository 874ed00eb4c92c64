#pragma once
// The project data in bytes (the layout is in docs/project-file.md): format
// version, the picture's size, the options and the bubbles, big-endian; from
// version 2 on each bubble has a record of what it has beyond the stored
// record (its look), from version 3 on with the bubble's own style.
#include "TProject.h"

#include <QByteArray>
#include <QSize>

#include <cstddef>
#include <cstdint>

// The newest format version read. A project is written in the oldest version
// that holds it: 1 while every bubble is plain and the page's options beyond
// the option controls are the defaults (older programs open it), 2 as soon
// as one bubble has a kind, a bend or further tails, 3 as soon as one bubble
// has a style of its own or the page's further options are not the defaults.
constexpr std::uint32_t ProjectFormatVersion = 3;

// What a bubble's look may hold in a project file: at most this many further
// tails (eight with the bubble's own), and bends of at most this many
// picture pixels either way.
constexpr std::size_t ProjectMostTails = 7;
constexpr std::int32_t ProjectLargestBow = 1000000;
// The tail width in % as the option control keeps it, for the page and a
// bubble's own style alike; written as leaving the field corrects it.
constexpr std::int32_t ProjectLeastPfeil = 1, ProjectMostPfeil = 100;
// The shadow blur a file holds, picture pixels; a greater one is written as
// this, a negative one as 0.
constexpr std::int32_t ProjectLargestBlur = 1000;

enum class TProjectError {
    None,
    CannotRead,   // the file cannot be read
    NotAProject,  // no project data in the file
    Damaged,      // truncated, malformed or out-of-range data
    NewerVersion, // written by a newer version of the program
    BadText,      // a text that is not UTF-8, or holds a zero character
    Picture,      // the picture inside cannot be read
    TooLarge,     // a picture or a project too large to be written
    LookTooLarge, // a bubble with more tails or a stronger bend than a file holds
    Changed,      // the file changed while it was read
};

// The version the project is written in.
std::uint32_t ProjectVersionFor(const TProject& Project);
// Whether every bubble's look stays within ProjectMostTails and
// ProjectLargestBow; WriteProjectFile refuses a project whose looks do not.
bool ProjectLooksFit(const TProject& Project);

// The looks are written as they are, fitting or not.
QByteArray EncodeProject(const TProject& Project, QSize PictureSize);

// Reads the bytes into Project and PictureSize; on failure they are left in
// an unspecified state. Version is set as soon as it has been read.
TProjectError DecodeProject(const std::uint8_t* Data, std::size_t Size, TProject& Project, QSize& PictureSize,
                            std::uint32_t& Version);
