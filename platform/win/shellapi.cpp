#include "platform/win/shellapi.h"

#include "platform/win/WindowRegistry.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// The drops not finished yet, by handle; the next handle tried is one past the last handed out.
struct Drops {
    std::map<WORD, std::vector<std::string>> files;
    WORD next = 1;
};

Drops& drops() {
    static Drops table;
    return table;
}

const std::vector<std::string>* filesOf(HDROP drop) {
    const auto& table = drops().files;
    const auto it = table.find(static_cast<WORD>(drop));
    return it == table.end() ? nullptr : &it->second;
}

} // namespace

HDROP win::makeDrop(std::vector<std::string> files) {
    Drops& table = drops();
    for (int tries = 0; tries < 0xFFFF; ++tries) {
        const WORD handle = table.next;
        table.next = handle == 0xFFFF ? 1 : handle + 1;
        if (table.files.try_emplace(handle, std::move(files)).second)
            return HDROP{handle};
    }
    return HDROP{};
}

void DragAcceptFiles(HWND window, BOOL accept) {
    if (win::Window* target = win::findWindow(window))
        target->acceptFiles(accept != FALSE);
}

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size) {
    const std::vector<std::string>* files = filesOf(drop);
    if (!files)
        return 0;
    if (index == 0xFFFFFFFF)
        return static_cast<UINT>(files->size());
    if (index >= files->size())
        return 0;
    const std::string& name = (*files)[index];
    if (!buffer)
        return static_cast<UINT>(name.size());
    if (size == 0)
        return 0;
    const std::size_t copied = std::min<std::size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), copied);
    buffer[copied] = '\0';
    return static_cast<UINT>(copied);
}

void DragFinish(HDROP drop) {
    drops().files.erase(static_cast<WORD>(drop));
}
