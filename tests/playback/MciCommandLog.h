// SPDX-License-Identifier: GPL-3.0-or-later
// The MCI commands the program sends, recorded on their way to the real playback device.
//
// The form tests are linked with the linker's --wrap of mciSendCommand, so every call the program
// makes comes here first; while a log is installed it records the command with the record fields
// the command uses, and the device's answer. It can also answer the next MCI_OPEN with an error
// instead of passing it on, as a missing device driver would. Used on the user-interface thread.
#pragma once

#include "platform/mci/mci.h"

#include <string>
#include <vector>

namespace movietest {

struct MciCommand {
    UINT command = 0;
    MCIDEVICEID device = 0;
    DWORD flags = 0;
    DWORD callback = 0;
    std::string deviceType; // MCI_OPEN
    std::string element;    // MCI_OPEN
    WORD openedId = 0;      // MCI_OPEN, after the call
    HWND window{};          // MCI_WINDOW
    RECT rect{};            // MCI_PUT
    DWORD from = 0;         // MCI_PLAY
    DWORD to = 0;           // MCI_PLAY
    DWORD item = 0;         // MCI_STATUS
    DWORD returned = 0;     // MCI_STATUS, after the call
    MCIERROR result = 0;
};

// The command numbers of `commands`, in order.
std::vector<UINT> commandNumbers(const std::vector<MciCommand>& commands);

class MciCommandLog {
public:
    // Installs the log for its lifetime.
    MciCommandLog();
    ~MciCommandLog();
    MciCommandLog(const MciCommandLog&) = delete;
    MciCommandLog& operator=(const MciCommandLog&) = delete;

    // The commands sent since the last take, the position queries of the timer left out.
    const std::vector<MciCommand>& commands() const { return m_commands; }
    // The same, emptying the log.
    std::vector<MciCommand> take();
    // The command numbers of take().
    std::vector<UINT> takeCommands();
    // How many position queries were sent since the last take.
    int statusQueries() const { return m_statusQueries; }
    // The last position query sent.
    const MciCommand& lastStatus() const { return m_lastStatus; }

    // The next MCI_OPEN is answered with `error` and not passed on.
    void refuseNextOpen(MCIERROR error) { m_openError = error; }

    // Called by the wrapper of mciSendCommand.
    MCIERROR send(MCIDEVICEID device, UINT command, DWORD flags, std::uintptr_t parameters);

private:
    std::vector<MciCommand> m_commands;
    int m_statusQueries = 0;
    MciCommand m_lastStatus;
    MCIERROR m_openError = MMSYSERR_NOERROR;
};

} // namespace movietest
