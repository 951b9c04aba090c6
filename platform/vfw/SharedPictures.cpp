// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/SharedPictures.h"

#include <algorithm>

namespace vfw {

namespace {

bool sameLayout(const PictureLayout& a, const PictureLayout& b) {
    return a.bitCount == b.bitCount && a.topDown == b.topDown;
}

} // namespace

std::shared_ptr<const FramePicture> SharedPictures::find(LONG frame, const PictureLayout& layout) {
    const std::lock_guard lock(m_mutex);
    for (const Entry& e : m_entries) {
        if (e.frame == frame && sameLayout(e.layout, layout)) {
            if (auto picture = e.picture.lock())
                return picture;
        }
    }
    return nullptr;
}

void SharedPictures::add(const std::shared_ptr<const FramePicture>& picture,
                         const PictureLayout& layout) {
    const std::lock_guard lock(m_mutex);
    // Pictures let go of meanwhile leave; a reader shows one at a time, and a stream has few.
    std::erase_if(m_entries, [](const Entry& e) { return e.picture.expired(); });
    m_entries.push_back({picture->frame(), layout, picture});
}

} // namespace vfw
