#pragma once
// The project data in bytes (the layout is in docs/project-file.md): format
// version, the picture's size, the options and the bubbles, big-endian.
#include "TProject.h"

#include <QByteArray>
#include <QSize>

#include <cstddef>
#include <cstdint>

// The format version written here, and the newest one read.
constexpr std::uint32_t ProjectFormatVersion = 1;

enum class TProjectError {
    None,
    CannotRead,    // the file cannot be read
    NotAProject,   // no project data in the file
    Damaged,       // truncated, malformed or out-of-range data
    NewerVersion,  // written by a newer version of the program
    BadText,       // a text that is not UTF-8, or holds a zero character
    Picture,       // the picture inside cannot be read
    TooLarge,      // a picture or a project too large to be written
    Changed,       // the file changed while it was read
};

QByteArray EncodeProject(const TProject& Project, QSize PictureSize);

// Reads the bytes into Project and PictureSize; on failure they are left in
// an unspecified state. Version is set as soon as it has been read.
TProjectError DecodeProject(const std::uint8_t* Data, std::size_t Size, TProject& Project, QSize& PictureSize,
                            std::uint32_t& Version);
