#pragma once
// The --variant=NAME argument of the pixel benchmarks: which pixel kernels
// the run uses (best, avx2, ssse3, portable). Taken out of the arguments
// before Google Benchmark reads them.
#include "RasterDevice.h"

#include <cstdio>
#include <cstring>
#include <string>

// Applies and removes --variant=NAME; false (with a message) for an unknown name.
inline bool TakeVariantArgument(int& argc, char** argv, std::string& chosen)
{
    chosen = "best";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--variant=", 10) == 0)
            chosen = argv[i] + 10;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    const struct {
        const char* name;
        platform::TRasterVectors limit;
    } variants[] = {{"best", platform::TRasterVectors::Best},
                    {"avx2", platform::TRasterVectors::NoAvx512},
                    {"ssse3", platform::TRasterVectors::NoAvx2},
                    {"portable", platform::TRasterVectors::Portable}};
    for (const auto& v : variants)
        if (chosen == v.name) {
            platform::SetRasterVectorLimit(v.limit);
            return true;
        }
    std::fprintf(stderr, "unknown --variant=%s (best, avx2, ssse3, portable)\n", chosen.c_str());
    return false;
}
