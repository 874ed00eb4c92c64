// Which pixel kernels run: the processor's targets as Highway detects them
// (it also checks that the system saves the wider registers), and the
// switches of tests and benchmarks.
#include "PixelTargets.h"

#include <hwy/targets.h>

#include <algorithm>
#include <cctype>
#include <unistd.h>

namespace platform::pixels {

namespace {

// The vector targets compiled here, best (lowest bit) first; Highway's
// emulations of vectors (EMU128, SCALAR) are left to the plain loops.
std::vector<TTarget> targetsIn(std::int64_t mask)
{
    mask &= HWY_TARGETS & ~(HWY_EMU128 | HWY_SCALAR);
    std::vector<TTarget> targets;
    for (; mask != 0; mask &= mask - 1)
        targets.push_back(mask & -mask);
    return targets;
}

TTarget chosen = -1;

} // namespace

std::vector<TTarget> BuiltTargets()
{
    return targetsIn(HWY_TARGETS);
}

std::vector<TTarget> AvailableTargets()
{
    static const std::vector<TTarget> available = targetsIn(hwy::SupportedTargets());
    return available;
}

bool Available(TTarget target)
{
    const std::vector<TTarget> available = AvailableTargets();
    return target == Plain || std::find(available.begin(), available.end(), target) != available.end();
}

TTarget Target()
{
    if (chosen >= 0)
        return chosen;
    static const TTarget best = AvailableTargets().empty() ? Plain : AvailableTargets().front();
    return best;
}

void SetTarget(TTarget target)
{
    AvailableTargets(); // the processor's, before Highway is told otherwise
    chosen = target;
    // Highway's dispatch then calls that target's kernels (Plain calls none).
    hwy::SetSupportedTargetsForTest(target > 0 ? target : 0);
}

std::string TargetName(TTarget target)
{
    return target == Plain ? std::string("Plain") : std::string(hwy::TargetName(target));
}

bool TargetNamed(const std::string& name, TTarget& target)
{
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    if (upper == "BEST") {
        target = -1;
        return true;
    }
    if (upper == "PLAIN") {
        target = Plain;
        return true;
    }
    for (TTarget t : BuiltTargets())
        if (upper == TargetName(t)) {
            target = t;
            return true;
        }
    return false;
}

bool ByteShuffles()
{
#if HWY_ARCH_X86
    return Target() == HWY_AVX3_DL;
#else
    return false;
#endif
}

namespace {
long long streamingOverride = 0;
}

void SetStreamingTargetBytes(long long bytes)
{
    streamingOverride = bytes;
}

long long StreamingTargetBytes()
{
    if (streamingOverride > 0)
        return streamingOverride;
    static const long long bytes = [] {
        long long cache = -1;
#ifdef _SC_LEVEL3_CACHE_SIZE
        cache = sysconf(_SC_LEVEL3_CACHE_SIZE);
        if (cache <= 0)
            cache = sysconf(_SC_LEVEL2_CACHE_SIZE);
#endif
        return cache > 0 ? cache : 32ll << 20;
    }();
    return bytes;
}

} // namespace platform::pixels
