// SPDX-License-Identifier: GPL-3.0-or-later
// mciSendCommand: checks the command's flags and record, finds the device and forwards. No C++
// exception leaves it.
#include "platform/mci/DeviceTable.h"
#include "platform/mci/PlaybackTiming.h"
#include "platform/mci/WindowPresenter.h"
#include "platform/mci/mci.h"
#include "platform/win/WindowRegistry.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string_view>

namespace {

using mci::Device;
using mci::DeviceTable;

// Turns an untyped command number and parameter address into typed calls on a Device. send()
// refuses unknown commands and missing records, handles open and close itself because they change
// the DeviceTable, and looks up the device by id for the rest; command() then picks the record
// type and the handler. Handlers answer with a result code and write results into the caller's
// record. Play hands its callback window to the device, while the other commands are notified by
// mciSendCommand as soon as they succeed. mciGetPlaybackTiming reads the same table outside the
// command path.
template <class Record>
Record* record(std::uintptr_t param) {
    // Nothing checks the type: the command number alone decides it, so a case in command() must
    // name the record its callers fill in.
    return reinterpret_cast<Record*>(param);
}

HWND callbackWindow(DWORD callback) {
    return HWND{callback};
}

bool sameLetters(std::string_view a, std::string_view b) {
    // Texts of different length are unequal. The unsigned char parameters keep std::tolower
    // defined for bytes above 127.
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

void postNotify(HWND window, WPARAM code, MCIDEVICEID id) {
    PostMessage(window, MM_MCINOTIFY, code, static_cast<LPARAM>(id));
}

MCIERROR open(DWORD flags, MCI_OPEN_PARMS& parms) {
    if (flags & (MCI_OPEN_TYPE_ID | MCI_OPEN_ELEMENT_ID))
        return MCIERR_UNSUPPORTED_FUNCTION;
    if (!(flags & MCI_OPEN_TYPE) || !parms.lpstrDeviceType)
        return MCIERR_DEVICE_TYPE_REQUIRED;
    if (!sameLetters(parms.lpstrDeviceType, "AVIVideo"))
        return MCIERR_INVALID_DEVICE_NAME;
    if (!(flags & MCI_OPEN_ELEMENT) || !parms.lpstrElementName || !*parms.lpstrElementName)
        return MCIERR_FILENAME_REQUIRED;
    // The movie is opened before an id is reserved, so a file that fails takes no place in the
    // table.
    auto opened = mci::Movie::open(parms.lpstrElementName);
    if (const MCIERROR* error = std::get_if<MCIERROR>(&opened))
        return *error;
    DeviceTable& table = DeviceTable::instance();
    // Device needs its id when it is constructed, hence reserve() first and commit() once the
    // device exists; id 0 means none was available.
    const MCIDEVICEID id = table.reserve();
    if (id == 0)
        return MCIERR_OUT_OF_MEMORY;
    auto device =
        std::make_shared<Device>(id, std::move(std::get<0>(opened)), mci::makeWindowPresenter(),
                                 mci::makeAudioOutput(), postNotify);
    table.commit(id, std::move(device));
    // mciSendCommand reads this field again for the notification of MCI_OPEN.
    parms.wDeviceID = static_cast<WORD>(id);
    return MMSYSERR_NOERROR;
}

MCIERROR window(Device& device, DWORD flags, const MCI_DGV_WINDOW_PARMS& parms) {
    if (!(flags & MCI_DGV_WINDOW_HWND))
        return MCIERR_MISSING_PARAMETER;
    // HWND_NONE skips the check and is passed on as it is.
    if (parms.hWnd != HWND_NONE && !win::isWindow(parms.hWnd))
        return MCIERR_NO_WINDOW;
    device.presenter().setWindow(parms.hWnd);
    return MMSYSERR_NOERROR;
}

MCIERROR put(Device& device, DWORD flags, const MCI_DGV_RECT_PARMS& parms) {
    if (!(flags & MCI_DGV_PUT_DESTINATION))
        return MCIERR_UNSUPPORTED_FUNCTION;
    if (!(flags & MCI_DGV_RECT))
        return MCIERR_MISSING_PARAMETER;
    // right and bottom hold width and height here. Zero passes, and the window presenter then
    // draws nothing.
    if (parms.rc.right < 0 || parms.rc.bottom < 0)
        return MCIERR_OUTOFRANGE;
    device.presenter().setDestination(parms.rc);
    return MMSYSERR_NOERROR;
}

MCIERROR play(Device& device, DWORD flags, const MCI_PLAY_PARMS& parms) {
    // The flags, not the values, tell whether a bound was given: dwFrom 0 with MCI_FROM is frame
    // 0, without it an absent start.
    const auto from = flags & MCI_FROM ? std::optional(parms.dwFrom) : std::nullopt;
    const auto to = flags & MCI_TO ? std::optional(parms.dwTo) : std::nullopt;
    const HWND notify = flags & MCI_NOTIFY ? callbackWindow(parms.dwCallback) : HWND_NONE;
    return device.play(from, to, notify, flags & MCI_WAIT);
}

// dwReturn is written only for a known item; on an error it keeps the caller's value.
MCIERROR status(Device& device, DWORD flags, MCI_STATUS_PARMS& parms) {
    if (!(flags & MCI_STATUS_ITEM))
        return MCIERR_MISSING_PARAMETER;
    switch (parms.dwItem) {
    case MCI_STATUS_POSITION:
        parms.dwReturn = static_cast<DWORD>(device.position());
        return MMSYSERR_NOERROR;
    case MCI_STATUS_LENGTH:
        parms.dwReturn = static_cast<DWORD>(device.length());
        return MMSYSERR_NOERROR;
    case MCI_STATUS_MODE:
        parms.dwReturn = device.playing() ? MCI_MODE_PLAY : MCI_MODE_STOP;
        return MMSYSERR_NOERROR;
    case MCI_AVI_STATUS_FRAMES_SKIPPED:
        parms.dwReturn = device.framesSkipped();
        return MMSYSERR_NOERROR;
    default:
        return MCIERR_UNSUPPORTED_FUNCTION;
    }
}

MCIERROR close(MCIDEVICEID id) {
    // The device ends (and answers a pending notification) when the last caller lets go of it.
    return DeviceTable::instance().remove(id) ? MMSYSERR_NOERROR : MCIERR_INVALID_DEVICE_ID;
}

// A command for an open device.
MCIERROR command(Device& device, UINT msg, DWORD flags, std::uintptr_t param) {
    switch (msg) {
    case MCI_WINDOW:
        return window(device, flags, *record<MCI_DGV_WINDOW_PARMS>(param));
    case MCI_PUT:
        return put(device, flags, *record<MCI_DGV_RECT_PARMS>(param));
    case MCI_PLAY:
        return play(device, flags, *record<MCI_PLAY_PARMS>(param));
    case MCI_STOP:
        device.stop(flags & MCI_WAIT);
        return MMSYSERR_NOERROR;
    case MCI_STATUS:
        return status(device, flags, *record<MCI_STATUS_PARMS>(param));
    default:
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

MCIERROR send(MCIDEVICEID id, UINT msg, DWORD flags, std::uintptr_t param) {
    switch (msg) {
    case MCI_OPEN:
    case MCI_CLOSE:
    case MCI_PLAY:
    case MCI_STOP:
    case MCI_STATUS:
    case MCI_WINDOW:
    case MCI_PUT:
        break;
    default:
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
    // Close and stop read no record, so theirs may be null.
    if (param == 0 && msg != MCI_CLOSE && msg != MCI_STOP)
        return MCIERR_NULL_PARAMETER_BLOCK;
    if (msg == MCI_OPEN)
        return open(flags, *record<MCI_OPEN_PARMS>(param));
    if (msg == MCI_CLOSE)
        return close(id);
    // This reference keeps the device alive until the command returns, even if another call closes
    // the id meanwhile.
    const std::shared_ptr<Device> device = DeviceTable::instance().find(id);
    if (!device)
        return MCIERR_INVALID_DEVICE_ID;
    return command(*device, msg, flags, param);
}

} // namespace

MCIERROR mciSendCommand(MCIDEVICEID IDDevice, UINT uMsg, DWORD fdwCommand, std::uintptr_t dwParam) {
    try {
        // An open's notification takes its id from the record that open() has just filled in,
        // since IDDevice does not name the new device.
        const MCIERROR result = send(IDDevice, uMsg, fdwCommand, dwParam);
        // A command other than play that asks for a notification has it at once.
        if (result == MMSYSERR_NOERROR && (fdwCommand & MCI_NOTIFY) && uMsg != MCI_PLAY &&
            dwParam != 0)
            postNotify(callbackWindow(record<MCI_GENERIC_PARMS>(dwParam)->dwCallback),
                       MCI_NOTIFY_SUCCESSFUL,
                       uMsg == MCI_OPEN ? record<MCI_OPEN_PARMS>(dwParam)->wDeviceID : IDDevice);
        return result;
    } catch (const std::bad_alloc&) {
        return MCIERR_OUT_OF_MEMORY;
    } catch (...) {
        return MCIERR_CANNOT_LOAD_DRIVER;
    }
}

bool mciGetPlaybackTiming(MCIDEVICEID id, MCI_PLAYBACK_TIMING& timing) {
    const std::shared_ptr<Device> device = DeviceTable::instance().find(id);
    if (!device)
        return false;
    const Device::Timing t = device->timing();
    // At least 1, so nothing divides by zero before the first picture; the count reported is still
    // t.presented. A total of 6000 over 3 pictures gives an average of 6000 / 3 / 1000 = 2.
    const double presented = static_cast<double>(std::max<std::uint64_t>(t.presented, 1));
    timing = {t.presented, static_cast<double>(t.totalLate.count()) / presented / 1000,
              static_cast<double>(t.worstLate.count()) / 1000, device->framesSkipped()};
    return true;
}
