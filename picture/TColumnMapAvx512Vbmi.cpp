// The column map's vector path, written by hand for AVX-512 VBMI: each
// block is two masked loads and one byte permute over two registers, which
// no portable vector library offers. Used only where pixels::ByteShuffles()
// says the processor has it (TColumnMap::Build builds no blocks otherwise).
#include "TColumnMap.h"
#include "TColumnMapBlock.h"

#if defined(__x86_64__)
#include <immintrin.h>

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void TColumnMap::copyBlocks(
    const std::uint8_t* Source, std::uint8_t* Buffer, const std::uint8_t* Upcoming) const
{
    __m512i order = _mm512_setzero_si512();
    for (std::size_t b = 0; b < BlockCount_; ++b) {
        const TBlock& block = Blocks_[b];
        if (Upcoming != nullptr) {
            __builtin_prefetch(Upcoming + block.Start);
            __builtin_prefetch(Upcoming + block.Start + 64);
        }
        if (block.Vector) {
            const std::uint8_t* window = Source + block.Start;
            const __m512i low = _mm512_maskz_loadu_epi8(block.LoadLow, window);
            const __m512i high = _mm512_maskz_loadu_epi8(block.LoadHigh, window + 64);
            if (!block.SameOrder)
                order = _mm512_loadu_si512(block.Order);
            const __m512i picked = _mm512_permutex2var_epi8(low, order, high);
            _mm512_mask_storeu_epi8(Buffer + static_cast<std::ptrdiff_t>(PixelBytes_) * block.Column, block.Store,
                                    picked);
        } else {
            copyColumns(Source, Buffer, block.Column, block.Column + block.Columns, Upcoming);
        }
    }
}
#else
void TColumnMap::copyBlocks(const std::uint8_t* Source, std::uint8_t* Buffer, const std::uint8_t* Upcoming) const
{
    copyColumns(Source, Buffer, First_, Last_ + 1, Upcoming);
}
#endif
