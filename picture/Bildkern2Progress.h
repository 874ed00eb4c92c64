#pragma once
// Opening a picture with progress reports and a way to stop. Beside the
// library's own interface (Bildkern2.h), whose OpenDib is this with no
// progress.
#include "Bildkern2.h"
#include "TProgress.h"

// As OpenDib. Progress, when not null, hears of every few rows decoded by
// the library's own decoders (JPEG, PNG, WebP); a false answer stops the
// reading, and the result then has no Bits and needs no release.
TDib OpenDibWithProgress(const char* FileName, int Flags, void* Window, TProgress* Progress);

// As OpenDibFromMemory, with progress as above.
TDib OpenDibFromMemoryWithProgress(const void* Data, std::size_t Size, const char* FormatHint, TProgress* Progress);
