// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/decode/VectorState.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vfw::decode {

#if defined(__x86_64__) || defined(__i386__)

namespace {

__attribute__((target("avx"))) void zeroUpper() {
    _mm256_zeroupper();
}

} // namespace

void clearUpperVectorState() {
    // VZEROUPPER is an invalid instruction without AVX.
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        zeroUpper();
}

#else

void clearUpperVectorState() {}

#endif

} // namespace vfw::decode
