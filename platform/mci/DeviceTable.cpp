// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/DeviceTable.h"

#include "platform/win/HandleTable.h"

namespace mci {

namespace {

// Keeps no devices itself: ids and pointers live in the process-wide handle table, filed under the
// type `Device`, where a reserved id is committed before it is looked up.
win::HandleTable& handles() {
    return win::HandleTable::instance();
}

} // namespace

DeviceTable& DeviceTable::instance() {
    static DeviceTable table;
    return table;
}

MCIDEVICEID DeviceTable::reserve() {
    return handles().reserve<Device>(win::HandleWidth::Narrow);
}

void DeviceTable::commit(MCIDEVICEID id, std::shared_ptr<Device> device) {
    handles().commit<Device>(id, std::move(device));
}

std::shared_ptr<Device> DeviceTable::find(MCIDEVICEID id) const {
    return handles().find<Device>(id);
}

// A pointer from an earlier `find` still keeps the device alive, so its destructor waits for the
// last holder.
std::shared_ptr<Device> DeviceTable::remove(MCIDEVICEID id) {
    return handles().remove<Device>(id);
}

} // namespace mci
