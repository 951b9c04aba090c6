// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the movie's first audio stream to a wave file.
#include "app/Unit1.h"
#include "export/AviWrite.h"

using namespace vcl;

namespace {

const char* const tooLongMessage =
    "Error Saving the Wave Audio: the sound is too long for a wave file, which holds at most "
    "4 GB of sound.\nNo file was written.";

// Whether the whole stream fits in a wave file; asked before the target is touched, so that a
// file of that name is not emptied for nothing.
bool fitsInWaveFile(const AVISTREAMINFO& info, PAVISTREAM stream) {
    return aviwrite::audioByteCount(info, stream, aviwrite::readWaveFormat(stream)) <=
           aviwrite::maxWaveDataBytes;
}

} // namespace

// The menu command is enabled only while a loaded movie has sound; a call without one does
// nothing.
void TExtractWnd::SaveAudioClick(TObject*) {
    if (!FileLoaded || !HasAudio)
        return;
    SaveAudioDlg->SetTitle("Extract Wave Audio ");
    if (!SaveAudioDlg->Execute() || SaveAudioDlg->FileName().empty())
        return;
    if (!fitsInWaveFile(AudioInfo, AudioStream)) {
        ShowMessage(tooLongMessage);
        return;
    }
    TAVIWRITE AviWrite(SaveAudioDlg->FileName());
    if (AviWrite.Opened)
        AviWrite.CopyStream(AudioInfo, AudioStream);
    AviWrite.Close();
}
