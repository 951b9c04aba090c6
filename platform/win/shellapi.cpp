// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/shellapi.h"

#include "platform/win/HandleTable.h"
#include "platform/win/WindowRegistry.h"

#include <algorithm>
#include <cstring>

namespace {

// What an HDROP names until DragFinish.
struct DroppedFiles {
    std::vector<std::string> names;
};

// The shared pointer keeps the names alive for its holder even if the handle is removed meanwhile.
std::shared_ptr<DroppedFiles> filesOf(HDROP drop) {
    return win::HandleTable::instance().find<DroppedFiles>(static_cast<WORD>(drop));
}

} // namespace

HDROP win::makeDrop(std::vector<std::string> files) {
    // HDROP is 16 bits wide, so a narrow handle is requested; a wider one would lose its upper
    // bits in the cast below.
    const auto handle = HandleTable::instance().add<DroppedFiles>(
        std::make_shared<DroppedFiles>(DroppedFiles{std::move(files)}), HandleWidth::Narrow);
    return HDROP{static_cast<WORD>(handle)};
}

void DragAcceptFiles(HWND window, BOOL accept) {
    if (win::Window* target = win::findWindow(window))
        target->acceptFiles(accept != FALSE);
}

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size) {
    const std::shared_ptr<DroppedFiles> files = filesOf(drop);
    if (!files)
        return 0;
    // This has to precede the range check, which would reject 0xFFFFFFFF as an index past the last
    // file.
    if (index == 0xFFFFFFFF)
        return static_cast<UINT>(files->names.size());
    if (index >= files->names.size())
        return 0;
    const std::string& name = files->names[index];
    if (!buffer)
        return static_cast<UINT>(name.size());
    if (size == 0)
        return 0;
    // One place is kept for the zero: a 12-character name with size 8 copies 7 characters and
    // returns 7. Size 0 has already returned, so the subtraction cannot wrap.
    const std::size_t copied = std::min<std::size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), copied);
    buffer[copied] = '\0';
    return static_cast<UINT>(copied);
}

void DragFinish(HDROP drop) {
    win::HandleTable::instance().remove<DroppedFiles>(static_cast<WORD>(drop));
}
