// SPDX-License-Identifier: GPL-3.0-or-later
// The frame readers' pictures that AVIStreamGetFrame has handed out, known by the address of their
// packed DIB: DrawDib, given one of them to prepare, keeps the picture itself instead of a copy,
// since nothing changes a FramePicture once it is made. Held weakly: a picture still goes when its
// last holder lets it go. Any thread.
#pragma once

#include "platform/vfw/FramePicture.h"

#include <memory>
#include <mutex>
#include <vector>

namespace vfw {

class LentPictures {
public:
    // The process's one list, beside its one handle table.
    static LentPictures& instance() {
        static LentPictures lent;
        return lent;
    }

    LentPictures() = default;
    LentPictures(const LentPictures&) = delete;
    LentPictures& operator=(const LentPictures&) = delete;

    // Notes `picture` as handed out; the pictures gone since are forgotten.
    void lend(const std::shared_ptr<const FramePicture>& picture);
    // The picture handed out whose packed DIB starts at `dib`, while it lives; else null.
    std::shared_ptr<const FramePicture> find(const void* dib) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::weak_ptr<const FramePicture>> m_pictures;
};

} // namespace vfw
