// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/LentPictures.h"

namespace vfw {

void LentPictures::lend(const void* reader, const std::shared_ptr<const FramePicture>& picture) {
    const std::scoped_lock lock(m_mutex);
    // Erasing by reader first keeps at most one entry for each reader; with a null `picture` the
    // reader is left with none.
    std::erase_if(m_pictures, [&](const Lent& lent) {
        return lent.reader == reader || lent.picture.expired();
    });
    if (picture)
        m_pictures.push_back({reader, picture});
}

std::shared_ptr<const FramePicture> LentPictures::find(const void* dib) const {
    const std::scoped_lock lock(m_mutex);
    // The lock comes before the comparison, so a dead picture's address never matches.
    for (const Lent& lent : m_pictures)
        if (auto picture = lent.picture.lock(); picture && picture->dib() == dib)
            return picture;
    return nullptr;
}

} // namespace vfw
