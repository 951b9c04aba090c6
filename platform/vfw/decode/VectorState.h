// SPDX-License-Identifier: GPL-3.0-or-later
// The caller's vector registers, as the decoders find them.
//
// The decoders' code (ours, built for the x86-64 baseline, and FFmpeg's SSE kernels) uses the
// legacy SSE encoding. Run after code that left the upper halves of the AVX registers in use
// (Qt's raster fills do), every such instruction waits on those halves on current x86 cores, and
// converting a 720p frame takes twice as long. Clearing them first costs one instruction.
#pragma once

namespace vfw::decode {

// VZEROUPPER where the processor has AVX; nothing elsewhere.
void clearUpperVectorState();

} // namespace vfw::decode
