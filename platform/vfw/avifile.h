// SPDX-License-Identifier: GPL-3.0-or-later
// AVIFile: reading and writing AVI and WAVE files by streams.
//
// The calls keep the published names, arguments and result codes. File names are UTF-8 and are
// used exactly as given. No C++ exception leaves these calls. A file, stream or frame-reader object
// is used from one thread at a time; different objects (also on the same file) may be used from
// different threads at once.
#pragma once

#include "platform/win/dib.h"
#include "platform/win/mmsystem.h"
#include "platform/win/windef.h"

// Handles name the library's file, stream and frame-reader objects by number. They keep the
// interface pointers' types, so that callers test them against null and pass them round as such,
// but point at nothing: their types are never completed and they are only handed back to these
// calls.
namespace vfw::handle {
struct File;
struct Stream;
struct GetFrame;
} // namespace vfw::handle

using PAVIFILE = vfw::handle::File*;
using PAVISTREAM = vfw::handle::Stream*;
using PGETFRAME = vfw::handle::GetFrame*;

// Passed only by pointer to AVIFileOpen, which does not use it.
struct CLSID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};

#pragma pack(push, 1)

// Callers pass the size of their record along with it, so the field order and packing are part of
// the interface; a shorter size receives just the leading fields.
struct AVIFILEINFO {
    DWORD dwMaxBytesPerSec;
    DWORD dwFlags;
    DWORD dwCaps;
    DWORD dwStreams;
    DWORD dwSuggestedBufferSize;
    DWORD dwWidth;
    DWORD dwHeight;
    // dwRate / dwScale is the number of samples a second: 30000 / 1001 is about 29.97.
    DWORD dwScale;
    DWORD dwRate;
    DWORD dwLength;
    DWORD dwEditCount;
    char szFileType[64];
};
// Eleven DWORDs take 44 bytes and the name 64, which makes 108.
static_assert(sizeof(AVIFILEINFO) == 108);

struct AVISTREAMINFO {
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwFlags;
    DWORD dwCaps;
    WORD wPriority;
    WORD wLanguage;
    DWORD dwScale;
    DWORD dwRate;
    // Positions run from dwStart up to, but not including, dwStart + dwLength, counted in samples
    // rather than bytes.
    DWORD dwStart;
    DWORD dwLength;
    DWORD dwInitialFrames;
    DWORD dwSuggestedBufferSize;
    DWORD dwQuality;
    // Nonzero for samples of one fixed size, such as 4 bytes for 16-bit stereo PCM. With 0 the
    // size varies and a write stores its buffer as one sample, like a video frame.
    DWORD dwSampleSize;
    RECT rcFrame;
    DWORD dwEditCount;
    DWORD dwFormatChangeCount;
    char szName[64];
};
static_assert(sizeof(AVISTREAMINFO) == 132);

#pragma pack(pop)

// The first character sits in the lowest byte, so these compare equal to the four bytes of a file
// read as a little-endian number.
constexpr FOURCC streamtypeVIDEO = mmioFOURCC('v', 'i', 'd', 's');
constexpr FOURCC streamtypeAUDIO = mmioFOURCC('a', 'u', 'd', 's');
constexpr FOURCC streamtypeMIDI = mmioFOURCC('m', 'i', 'd', 's');
constexpr FOURCC streamtypeTEXT = mmioFOURCC('t', 'x', 't', 's');

// Open modes.
constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_WRITE = 0x0001;
constexpr UINT OF_READWRITE = 0x0002;
// Accepted in the mode, but AVIFileOpen does not look at it.
constexpr UINT OF_SHARE_DENY_WRITE = 0x0020;
// Takes effect only together with OF_WRITE or OF_READWRITE.
constexpr UINT OF_CREATE = 0x1000;

// Results.
constexpr HRESULT AVIERR_OK = 0;
// Builds a failure code with the top bit set, so the result is negative as an HRESULT. Code 101 is
// 0x65, and 0x4000 + 0x65 under 0x80040000 gives 0x80044065.
constexpr HRESULT makeAviErr(int code) {
    return static_cast<HRESULT>(0x80040000u | static_cast<DWORD>(0x4000 + code));
}
constexpr HRESULT AVIERR_UNSUPPORTED = makeAviErr(101);
constexpr HRESULT AVIERR_BADFORMAT = makeAviErr(102);
constexpr HRESULT AVIERR_MEMORY = makeAviErr(103);
constexpr HRESULT AVIERR_INTERNAL = makeAviErr(104);
constexpr HRESULT AVIERR_BADFLAGS = makeAviErr(105);
constexpr HRESULT AVIERR_BADPARAM = makeAviErr(106);
constexpr HRESULT AVIERR_BADSIZE = makeAviErr(107);
constexpr HRESULT AVIERR_BADHANDLE = makeAviErr(108);
constexpr HRESULT AVIERR_FILEREAD = makeAviErr(109);
constexpr HRESULT AVIERR_FILEWRITE = makeAviErr(110);
constexpr HRESULT AVIERR_FILEOPEN = makeAviErr(111);
constexpr HRESULT AVIERR_COMPRESSOR = makeAviErr(112);
constexpr HRESULT AVIERR_NOCOMPRESSOR = makeAviErr(113);
constexpr HRESULT AVIERR_READONLY = makeAviErr(114);
constexpr HRESULT AVIERR_NODATA = makeAviErr(115);
// Not a total failure when reading a format: what fits has been copied and the full size is
// reported.
constexpr HRESULT AVIERR_BUFFERTOOSMALL = makeAviErr(116);
constexpr HRESULT AVIERR_CANTCOMPRESS = makeAviErr(117);
constexpr HRESULT AVIERR_USERABORT = makeAviErr(198);
constexpr HRESULT AVIERR_ERROR = makeAviErr(199);
static_assert(static_cast<DWORD>(AVIERR_UNSUPPORTED) == 0x80044065);
static_assert(static_cast<DWORD>(AVIERR_FILEOPEN) == 0x8004406F);
static_assert(static_cast<DWORD>(AVIERR_NODATA) == 0x80044073);

// AVIFILEINFO.dwFlags and dwCaps.
constexpr DWORD AVIFILEINFO_HASINDEX = 0x00000010;
constexpr DWORD AVIFILEINFO_MUSTUSEINDEX = 0x00000020;
constexpr DWORD AVIFILEINFO_ISINTERLEAVED = 0x00000100;
constexpr DWORD AVIFILEINFO_WASCAPTUREFILE = 0x00010000;
constexpr DWORD AVIFILEINFO_COPYRIGHTED = 0x00020000;
// The caps reuse values of the flags above: 0x10 is AVIFILEINFO_HASINDEX in dwFlags but
// AVIFILECAPS_ALLKEYFRAMES in dwCaps, so each must go into its own field.
constexpr DWORD AVIFILECAPS_CANREAD = 0x00000001;
constexpr DWORD AVIFILECAPS_CANWRITE = 0x00000002;
constexpr DWORD AVIFILECAPS_ALLKEYFRAMES = 0x00000010;
constexpr DWORD AVIFILECAPS_NOCOMPRESSION = 0x00000020;

// AVISTREAMINFO.dwFlags.
constexpr DWORD AVISTREAMINFO_DISABLED = 0x00000001;
constexpr DWORD AVISTREAMINFO_FORMATCHANGES = 0x00010000;

// Sample flags (AVIStreamWrite, index entries).
constexpr DWORD AVIIF_LIST = 0x00000001;
constexpr DWORD AVIIF_KEYFRAME = 0x00000010;
constexpr DWORD AVIIF_NOTIME = 0x00000100;

// AVIStreamFindSample flags.
constexpr LONG FIND_DIR = 0x0000000F;
constexpr LONG FIND_NEXT = 0x00000001;
constexpr LONG FIND_PREV = 0x00000004;
constexpr LONG FIND_FROM_START = 0x00000008;
// Masks out what is searched for, as FIND_DIR does for the direction. FIND_FORMAT | FIND_PREV is
// 0x44, and masking leaves 0x40, FIND_FORMAT.
constexpr LONG FIND_TYPE = 0x000000F0;
constexpr LONG FIND_KEY = 0x00000010;
constexpr LONG FIND_ANY = 0x00000020;
constexpr LONG FIND_FORMAT = 0x00000040;

// AVIStreamRead: read as many samples as fit.
constexpr LONG AVISTREAMREAD_CONVENIENT = -1;

// Neither call does anything, so their order and number do not matter.
void AVIFileInit();
void AVIFileExit();

HRESULT AVIFileOpen(PAVIFILE* ppfile, const char* szFile, UINT uMode, const CLSID* lpHandler);
DWORD AVIFileAddRef(PAVIFILE pfile);
DWORD AVIFileRelease(PAVIFILE pfile);
HRESULT AVIFileInfo(PAVIFILE pfile, AVIFILEINFO* pfi, LONG lSize);
HRESULT AVIFileGetStream(PAVIFILE pfile, PAVISTREAM* ppavi, DWORD fccType, LONG lParam);
HRESULT AVIFileCreateStream(PAVIFILE pfile, PAVISTREAM* ppavi, AVISTREAMINFO* psi);

DWORD AVIStreamAddRef(PAVISTREAM pavi);
DWORD AVIStreamRelease(PAVISTREAM pavi);
HRESULT AVIStreamInfo(PAVISTREAM pavi, AVISTREAMINFO* psi, LONG lSize);
LONG AVIStreamStart(PAVISTREAM pavi);
LONG AVIStreamLength(PAVISTREAM pavi);
HRESULT AVIStreamReadFormat(PAVISTREAM pavi, LONG lPos, void* lpFormat, LONG* lpcbFormat);
HRESULT AVIStreamSetFormat(PAVISTREAM pavi, LONG lPos, void* lpFormat, LONG cbFormat);
HRESULT AVIStreamRead(PAVISTREAM pavi, LONG lStart, LONG lSamples, void* lpBuffer, LONG cbBuffer,
                      LONG* plBytes, LONG* plSamples);
// Reports samples first and bytes second, unlike AVIStreamRead.
HRESULT AVIStreamWrite(PAVISTREAM pavi, LONG lStart, LONG lSamples, void* lpBuffer, LONG cbBuffer,
                       DWORD dwFlags, LONG* plSampWritten, LONG* plBytesWritten);
LONG AVIStreamSampleToTime(PAVISTREAM pavi, LONG lSample);
// Undoes AVIStreamSampleToTime where samples last at least a millisecond; shorter ones can share a
// time, and then the last of them is returned.
LONG AVIStreamTimeToSample(PAVISTREAM pavi, LONG lTime);
LONG AVIStreamFindSample(PAVISTREAM pavi, LONG lPos, LONG lFlags);

PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM pavi, LPBITMAPINFOHEADER lpbiWanted);
// The picture belongs to the frame reader: the caller must not free it or use it after
// AVIStreamGetFrameClose. Null means a bad handle or no frame.
void* AVIStreamGetFrame(PGETFRAME pgf, LONG lPos);
HRESULT AVIStreamGetFrameClose(PGETFRAME pgf);
