// mciSendCommand. The "AVIVideo" device is not there yet: every command is refused.
#include "platform/mci/mci.h"

MCIERROR mciSendCommand(MCIDEVICEID, UINT, DWORD, std::uintptr_t) {
    return MCIERR_CANNOT_LOAD_DRIVER;
}
