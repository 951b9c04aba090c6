/*
 * Tracks device ids in two steps under one mutex: reserve holds an id with a null entry while its
 * device is opened, then commit fills or frees it. To find, a reserved id looks the same as an
 * unknown one.
 */
#include "platform/mci/DeviceTable.h"

#include <limits>

namespace mci {

DeviceTable& DeviceTable::instance() {
    static DeviceTable table;
    return table;
}

MCIDEVICEID DeviceTable::reserve() {
    const std::lock_guard lock(m_mutex);
    // Ids fit the open record's 16-bit field; after the last one the lowest free ids come back.
    constexpr MCIDEVICEID limit = std::numeric_limits<WORD>::max();
    for (MCIDEVICEID tried = 0; tried < limit; ++tried) {
        const MCIDEVICEID id = m_next;
        m_next = m_next == limit ? 1 : m_next + 1;
        // emplace fails for an id still open or reserved, so the search moves on.
        if (m_devices.emplace(id, nullptr).second)
            return id;
    }
    return 0;
}

void DeviceTable::commit(MCIDEVICEID id, std::shared_ptr<Device> device) {
    const std::lock_guard lock(m_mutex);
    if (device)
        m_devices[id] = std::move(device);
    else
        m_devices.erase(id);
}

std::shared_ptr<Device> DeviceTable::find(MCIDEVICEID id) const {
    const std::lock_guard lock(m_mutex);
    const auto it = m_devices.find(id);
    return it == m_devices.end() ? nullptr : it->second;
}

std::shared_ptr<Device> DeviceTable::remove(MCIDEVICEID id) {
    const std::lock_guard lock(m_mutex);
    const auto it = m_devices.find(id);
    // A reserved id keeps its entry, as its commit is still to come.
    if (it == m_devices.end() || !it->second)
        return nullptr;
    // Moved out so that ~Device, which joins its worker, does not run under this lock.
    std::shared_ptr<Device> device = std::move(it->second);
    m_devices.erase(it);
    return device;
}

} // namespace mci
