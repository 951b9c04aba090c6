// SPDX-License-Identifier: GPL-3.0-or-later
// The movie state: opening a file into the form's fields and releasing it again.
#include "app/Unit1.h"
#include "platform/win/winuser.h"

#include <utility>

using namespace vcl;

namespace {

// Message texts are kept to 255 characters, as the message box has always shown them. The texts
// are UTF-8: a character of several bytes is kept whole.
void showCut(const std::string& message) {
    std::size_t end = 0;
    for (int characters = 0; end < message.size() && characters < 255; ++characters) {
        ++end;
        while (end < message.size() && (static_cast<unsigned char>(message[end]) & 0xC0) == 0x80)
            ++end;
    }
    ShowMessage(message.substr(0, end));
}

} // namespace

// The playback notification that came while the movie was opened is handled once the open
// command is over, on the movie it left loaded, as one that came after the open would be.
void TExtractWnd::EndOpeningMovie() {
    OpeningMovie = false;
    if (const std::optional<TMessage> notify = std::exchange(DeferredNotify, std::nullopt))
        PostMessage(Handle(), MM_MCINOTIFY, notify->WParam, notify->LParam);
}

bool TExtractWnd::OpenMovie(const std::string& FileName) {
    OpeningMovie = true;
    // Also when the device cannot be opened and its error leaves here.
    struct Opening {
        TExtractWnd& form;
        ~Opening() { form.EndOpeningMovie(); }
    } const opening{*this};

    MciStop();
    EnableMovieControls(false);
    // The wave export needs AudioInfo, which is read only once the new file is loaded.
    SaveAudioMenu->SetEnabled(false);
    FileLoaded = false;
    ReleaseMovie();
    DrawDibHandle = DrawDibOpen();

    // The failure ending. The controls and the image menu stay disabled: the movie they would act
    // on is gone, and the open command enables them again when it reloads the previous file.
    const auto fail = [this](const std::string& message) {
        FrameMenu->SetEnabled(false);
        showCut(message);
        return false;
    };

    // Paths are used whole: a cut path would name a different file.
    if (AVIFileOpen(&AviFile, FileName.c_str(), OF_READ, nullptr) != AVIERR_OK) {
        if (AviFile) {
            AVIFileRelease(AviFile);
            AviFile = nullptr;
        }
        return fail(" Unable to Open " + FileName);
    }
    AVIFileInfo(AviFile, &FileInfo, sizeof FileInfo);

    if (static_cast<std::int32_t>(FileInfo.dwStreams) > 2) {
        MessageBeep(MB_ICONHAND);
        showCut("This File contains more than 2 wave or audio streams.\n"
                "This version doesn't support more than 2 AVI streams.\n"
                "Only The First Video and Wave Stream will be loaded.");
    }

    if (AVIFileGetStream(AviFile, &VideoStream, streamtypeVIDEO, 0) == AVIERR_OK)
        HasVideo = true;
    if (AVIFileGetStream(AviFile, &AudioStream, streamtypeAUDIO, 0) == AVIERR_OK)
        HasAudio = true;
    if (!HasVideo && !HasAudio)
        return fail(FileName + " Is an AVI File\n" +
                    "HOWEVER, it does not has NO SOUND AND VIDEO!!!");

    FrameMenu->SetEnabled(HasVideo);

    if (HasVideo) {
        AVIStreamInfo(VideoStream, &VideoInfo, sizeof VideoInfo);
        FrameReader = AVIStreamGetFrameOpen(VideoStream, nullptr);
        CurrentFrame = 0;
        const auto last = static_cast<std::int32_t>(VideoInfo.dwLength - 1);
        for (TASpinEdit* edit : {FrameEdit, FromEdit, ToEdit}) {
            edit->SetMinValue(0);
            edit->SetMaxValue(last);
            edit->SetValue(edit == ToEdit ? last : 0);
        }
        MciClose();
        MciFileName = FileName;
        MciOpen();
    }

    if (HasAudio)
        AVIStreamInfo(AudioStream, &AudioInfo, sizeof AudioInfo);
    SaveAudioMenu->SetEnabled(HasAudio);

    FileLoaded = true;
    EnableMovieControls(true);
    OpenedFileName = FileName;
    return true;
}

void TExtractWnd::ReleaseMovie() {
    if (FrameReader)
        AVIStreamGetFrameClose(FrameReader);
    if (VideoStream)
        AVIStreamRelease(VideoStream);
    if (AudioStream)
        AVIStreamRelease(AudioStream);
    if (AviFile)
        AVIFileRelease(AviFile);
    if (DrawDibHandle != 0) {
        DrawDibClose(DrawDibHandle);
        DrawDibHandle = 0;
    }
    FrameReader = nullptr;
    VideoStream = nullptr;
    AudioStream = nullptr;
    AviFile = nullptr;
    CurrentDib = nullptr;
    HasVideo = false;
    HasAudio = false;
}
