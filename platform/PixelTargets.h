#pragma once
// Which pixel kernels run: the instruction sets of the processor, and the
// switches with which tests and benchmarks choose a lesser set. Every
// kernel with vector instructions asks here, and nowhere else.
//
// The sets are named as Google Highway names its targets (AVX3_DL is
// AVX-512 with the byte permutes of VBMI, AVX3 plain AVX-512, then AVX2,
// SSE4, SSSE3); Plain is the plain C++ loops, which every processor runs.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::pixels {

// A Highway target bit (HWY_AVX2, ...), or Plain.
using TTarget = std::int64_t;
constexpr TTarget Plain = 0;

// The targets that this build has kernels for and this processor runs,
// best first; Plain is not among them.
std::vector<TTarget> AvailableTargets();
// Every target this build has kernels for, best first, whether the
// processor runs it or not (for tests that say which they skip).
std::vector<TTarget> BuiltTargets();

// Plain, or one of AvailableTargets().
bool Available(TTarget target);

// The target in force: the best available unless SetTarget chose another.
TTarget Target();
// Test and benchmark hook: run the kernels of target (one of
// AvailableTargets(), or Plain); -1 restores the best.
void SetTarget(TTarget target);

// "AVX3_DL", "AVX2", ..., "Plain".
std::string TargetName(TTarget target);
// The target of that name (any case), -1 for "best"; false for a name that
// is not one of BuiltTargets(), Plain or best.
bool TargetNamed(const std::string& name, TTarget& target);

// The target in force has AVX-512 with VBMI's byte permutes.
bool ByteShuffles();

// Targets of at least this many bytes are written with streaming stores
// (they bypass the caches): those bigger than the last-level cache as the
// system reports it, 32 MiB when it reports nothing. Smaller targets are
// written normally and stay in the cache.
long long StreamingTargetBytes();
// Test hook: another threshold; 0 restores the cache size.
void SetStreamingTargetBytes(long long bytes);

} // namespace platform::pixels
