// The open devices by id. Ids are allocated per open, from 1, and not given out again while the
// one they named may still be in use by a caller. Any thread.
#pragma once

#include "platform/mci/Device.h"

#include <map>
#include <memory>
#include <mutex>

namespace mci {

class DeviceTable {
public:
    // The process's table.
    static DeviceTable& instance();

    // A new id for a device about to be opened; 0 when all are taken.
    MCIDEVICEID reserve();
    // Enters the device opened under a reserved id, or frees the id when `device` is null.
    void commit(MCIDEVICEID id, std::shared_ptr<Device> device);
    std::shared_ptr<Device> find(MCIDEVICEID id) const;
    // Takes the device out of the table; the caller ends it.
    std::shared_ptr<Device> remove(MCIDEVICEID id);

private:
    mutable std::mutex m_mutex;
    std::map<MCIDEVICEID, std::shared_ptr<Device>> m_devices; // null while being opened
    MCIDEVICEID m_next = 1;
};

} // namespace mci
