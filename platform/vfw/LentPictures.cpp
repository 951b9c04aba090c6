// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/LentPictures.h"

#include <algorithm>

namespace vfw {

void LentPictures::lend(const std::shared_ptr<const FramePicture>& picture) {
    if (!picture)
        return;
    const std::scoped_lock lock(m_mutex);
    std::erase_if(m_pictures, [](const auto& lent) { return lent.expired(); });
    const bool known = std::any_of(m_pictures.begin(), m_pictures.end(), [&](const auto& lent) {
        return !lent.owner_before(picture) && !picture.owner_before(lent);
    });
    if (!known)
        m_pictures.push_back(picture);
}

std::shared_ptr<const FramePicture> LentPictures::find(const void* dib) const {
    const std::scoped_lock lock(m_mutex);
    for (const auto& lent : m_pictures)
        if (auto picture = lent.lock(); picture && picture->dib() == dib)
            return picture;
    return nullptr;
}

} // namespace vfw
