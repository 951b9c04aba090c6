// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/playback/MciCommandLog.h"

#include <utility>

// The linker's names of the wrapped call and of the real one (mciSendCommand(UINT, UINT, DWORD,
// uintptr_t) on this platform); a wrong name fails the link.
MCIERROR realMciSendCommand(MCIDEVICEID, UINT, DWORD,
                            std::uintptr_t) asm("__real__Z14mciSendCommandjjjm");
MCIERROR wrappedMciSendCommand(MCIDEVICEID, UINT, DWORD,
                               std::uintptr_t) asm("__wrap__Z14mciSendCommandjjjm");

namespace movietest {
namespace {

// Not owned. There is one slot: a later log takes it over, and destroying any log empties it, so
// keep only one log alive at a time.
MciCommandLog* installed = nullptr;

// Reads the integer as the address of a Record. Nothing checks the type or a zero address, so the
// caller must pick the record that belongs to the command.
template <class Record>
Record& record(std::uintptr_t parameters) {
    return *reinterpret_cast<Record*>(parameters);
}

} // namespace

MciCommandLog::MciCommandLog() {
    installed = this;
}

MciCommandLog::~MciCommandLog() {
    installed = nullptr;
}

// Also restarts the query count, but keeps lastStatus() and a refusal still waiting for its
// MCI_OPEN.
std::vector<MciCommand> MciCommandLog::take() {
    m_statusQueries = 0;
    return std::exchange(m_commands, {});
}

std::vector<UINT> commandNumbers(const std::vector<MciCommand>& commands) {
    std::vector<UINT> numbers;
    for (const MciCommand& c : commands)
        numbers.push_back(c.command);
    return numbers;
}

std::vector<UINT> MciCommandLog::takeCommands() {
    return commandNumbers(take());
}

MCIERROR MciCommandLog::send(MCIDEVICEID device, UINT command, DWORD flags,
                             std::uintptr_t parameters) {
    MciCommand c;
    c.command = command;
    c.device = device;
    c.flags = flags;
    // The MCI parameter records begin with dwCallback, so the generic record reads it for any
    // command. Without a record it stays 0.
    if (parameters != 0)
        c.callback = record<MCI_GENERIC_PARMS>(parameters).dwCallback;
    // The request's fields are copied before the call, so they show what the program sent even if
    // the device writes to the record.
    switch (command) {
    case MCI_OPEN: {
        const auto& open = record<MCI_OPEN_PARMS>(parameters);
        // A std::string cannot be built from a null pointer, so a missing name is logged as empty.
        c.deviceType = open.lpstrDeviceType ? open.lpstrDeviceType : "";
        c.element = open.lpstrElementName ? open.lpstrElementName : "";
        break;
    }
    case MCI_WINDOW:
        c.window = record<MCI_DGV_WINDOW_PARMS>(parameters).hWnd;
        break;
    case MCI_PUT:
        c.rect = record<MCI_DGV_RECT_PARMS>(parameters).rc;
        break;
    case MCI_PLAY:
        c.from = record<MCI_PLAY_PARMS>(parameters).dwFrom;
        c.to = record<MCI_PLAY_PARMS>(parameters).dwTo;
        break;
    case MCI_STATUS:
        c.item = record<MCI_STATUS_PARMS>(parameters).dwItem;
        break;
    default:
        break;
    }

    // The exchange clears the error, so one open is refused and the following one reaches the
    // device.
    if (command == MCI_OPEN && m_openError != MMSYSERR_NOERROR)
        c.result = std::exchange(m_openError, MMSYSERR_NOERROR);
    else
        c.result = realMciSendCommand(device, command, flags, parameters);

    // The device id is an output of a successful open; after a refusal openedId stays 0.
    if (command == MCI_OPEN && c.result == MMSYSERR_NOERROR)
        c.openedId = record<MCI_OPEN_PARMS>(parameters).wDeviceID;
    if (command == MCI_STATUS) {
        c.returned = record<MCI_STATUS_PARMS>(parameters).dwReturn;
        ++m_statusQueries;
        m_lastStatus = c;
        return c.result;
    }
    m_commands.push_back(c);
    return c.result;
}

} // namespace movietest

MCIERROR wrappedMciSendCommand(MCIDEVICEID device, UINT command, DWORD flags,
                               std::uintptr_t parameters) {
    // Without a log the call goes straight to the device, unrecorded.
    if (movietest::installed)
        return movietest::installed->send(device, command, flags, parameters);
    return realMciSendCommand(device, command, flags, parameters);
}
