#pragma once
// The project file: a PNG of the picture as it was opened, pixel for pixel,
// with the project data (ProjectFormat) in a chunk of its own, "plWK", right
// after the header chunk. Image viewers show the bare picture; this program
// opens picture, bubbles and options. The layout is in docs/project-file.md.
#include "ProjectFormat.h"
#include "TDib.h"
#include "TProject.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class TProgress;

// The file name suffix of project files, without the dot.
inline constexpr char ProjectSuffix[] = "plauderwolke";
// The chunk type that holds the project data.
inline constexpr char ProjectChunkType[5] = "plWK";

// What reading a project gave. On success Picture is a library picture that
// the caller now owns (release with deldib); on failure its Bits is null and
// Message says in German what is wrong.
struct TProjectReading {
    TProjectError Error = TProjectError::None;
    QString Message;
    TDib Picture;
    TProject Content;
};

// Writes the project atomically with the picture writer's PNG encoder: an
// existing file is replaced only when the whole file was written. On failure
// returns false with a German reason, the same that saving a picture gives.
// Progress, when not null, hears of the picture's rows written; a false
// answer stops the writing, leaves an existing file as it was and no
// temporary file, and gives false.
bool WriteProjectFile(const QString& FileName, const TDib& Picture, const TProject& Content, QString* ErrorText,
                      TProgress* Progress = nullptr);

// Reads the file with read(2) into memory of its own, never mapped: a file
// that changes while it is read is refused (TProjectError::Changed).
// Progress, when not null, hears of the picture's rows decoded; a false
// answer stops the reading, and the result then has no picture.
TProjectReading ReadProjectFile(const QString& FileName, TProgress* Progress = nullptr);
TProjectReading ReadProjectBytes(const std::uint8_t* Data, std::size_t Size, TProgress* Progress = nullptr);

// A file is taken for a project when its name ends in ".plauderwolke" (any
// case) or when it is a PNG with project data before its image data. Only
// the chunks before the image data are read.
bool IsProjectFile(const QString& FileName);

// The German message for an error.
QString ProjectErrorMessage(TProjectError Error, std::uint32_t Version = 0);
