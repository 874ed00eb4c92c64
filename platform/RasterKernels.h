#pragma once
// The row conversions written with vector instructions, chosen in one place
// by the target in force (pixels::Target()): 24 bits from one source that
// Google Highway compiles once per target, 8 bits written by hand for
// AVX-512 VBMI (AVX3_DL) and plain for every other target.
#include "RasterPixels.h"

namespace platform::raster {

struct TRowKernels {
    SpanFn Span24 = nullptr;
    SpanFn Span24Stream = nullptr; // with streaming stores
    SpanFn Span8 = nullptr;
    SpanFn Span8Stream = nullptr;
};

// The kernels of the target in force; not for Plain.
TRowKernels VectorKernels();

#if defined(__x86_64__)
// RasterKernelsAvx512Vbmi.cpp: only for processors with AVX-512 VBMI.
SpanFn Span8Avx512Vbmi(bool stream);
#endif

// The plain C++ conversion of that bit depth (the kernels' heads and tails).
SpanFn PlainSpan(int bitCount);

} // namespace platform::raster
