// SPDX-License-Identifier: GPL-3.0-or-later
// The ids of an AVI file's lists and chunks, and the layout of its OpenDML indexes, as the
// reader and the writer both know them.
#pragma once

#include "platform/win/windef.h"

#include <cstddef>
#include <cstdint>

namespace vfw {

constexpr FOURCC fccAVI = mmioFOURCC('A', 'V', 'I', ' ');
constexpr FOURCC fccAVIX = mmioFOURCC('A', 'V', 'I', 'X');
constexpr FOURCC fccHdrl = mmioFOURCC('h', 'd', 'r', 'l');
constexpr FOURCC fccStrl = mmioFOURCC('s', 't', 'r', 'l');
constexpr FOURCC fccMovi = mmioFOURCC('m', 'o', 'v', 'i');
constexpr FOURCC fccRec = mmioFOURCC('r', 'e', 'c', ' ');
constexpr FOURCC fccAvih = mmioFOURCC('a', 'v', 'i', 'h');
constexpr FOURCC fccStrh = mmioFOURCC('s', 't', 'r', 'h');
constexpr FOURCC fccStrf = mmioFOURCC('s', 't', 'r', 'f');
constexpr FOURCC fccStrn = mmioFOURCC('s', 't', 'r', 'n');
constexpr FOURCC fccIndx = mmioFOURCC('i', 'n', 'd', 'x');
constexpr FOURCC fccIdx1 = mmioFOURCC('i', 'd', 'x', '1');

// Stream numbers in chunk ids have two digits.
constexpr std::size_t maxStreams = 100;

// An OpenDML index ('indx', 'ix##'): a header of this size (wLongsPerEntry, bIndexSubType,
// bIndexType, nEntriesInUse, dwChunkId and three more DWORDs), then its entries.
constexpr std::uint32_t odmlIndexHeaderSize = 24;
// bIndexType: an index of indexes (a super index) or of chunks (a standard index).
constexpr std::uint8_t odmlIndexOfIndexes = 0;
constexpr std::uint8_t odmlIndexOfChunks = 1;
// In a standard index entry's size: the chunk is not a key frame.
constexpr std::uint32_t odmlNotKeyFrame = 0x80000000u;

} // namespace vfw
