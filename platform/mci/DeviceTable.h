// SPDX-License-Identifier: GPL-3.0-or-later
// The open devices by id. Ids are narrow handles of the platform's handle table (the open record
// keeps them in 16 bits): an id names one device, and a closed device's id names none afterwards.
// Any thread.
#pragma once

#include "platform/mci/Device.h"

#include <memory>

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
};

} // namespace mci
