#pragma once
// The --variant=NAME argument of the pixel benchmarks: which pixel kernels
// the run uses: best, plain (the plain C++ loops) or a target's name as
// Highway names it (AVX3_DL, AVX3, AVX2, SSE4, SSSE3). --streaming=on|off
// writes every frame with streaming stores, or none (without it: frames
// bigger than the last-level cache). Taken out of the arguments before
// Google Benchmark reads them.
#include "PixelTargets.h"

#include <cstdio>
#include <climits>
#include <cstring>
#include <string>

// Applies and removes --variant=NAME; false (with a message) for a name that
// this build or this processor does not have. chosen: the name of the
// target in force.
inline bool TakeVariantArgument(int& argc, char** argv, std::string& chosen)
{
    using namespace platform::pixels;
    std::string name = "best";
    int rest = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--variant=", 10) == 0)
            name = argv[i] + 10;
        else if (std::strcmp(argv[i], "--streaming=on") == 0)
            SetStreamingTargetBytes(1);
        else if (std::strcmp(argv[i], "--streaming=off") == 0)
            SetStreamingTargetBytes(LLONG_MAX);
        else
            argv[rest++] = argv[i];
    }
    argc = rest;
    argv[argc] = nullptr;
    TTarget target = -1;
    if (!TargetNamed(name, target) || (target >= 0 && !Available(target))) {
        std::string names = "best, plain";
        for (TTarget t : AvailableTargets())
            names += ", " + TargetName(t);
        std::fprintf(stderr, "--variant=%s is not one of %s\n", name.c_str(), names.c_str());
        return false;
    }
    SetTarget(target);
    chosen = TargetName(Target());
    return true;
}
