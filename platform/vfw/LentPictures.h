// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures that AVIStreamGetFrame has handed out, known by the address of their packed DIB:
// DrawDib, given one of them to prepare, keeps the picture itself instead of a copy, since nothing
// changes a FramePicture once it is made. A packed DIB is valid until its reader's next call, so
// the list holds each reader's last one only, weakly: a picture still goes when its last holder
// lets it go. Any thread.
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

    // Notes `picture` (null: none) as what `reader` handed out last, in place of its one before;
    // the pictures gone since are forgotten.
    void lend(const void* reader, const std::shared_ptr<const FramePicture>& picture);
    // The picture handed out whose packed DIB starts at `dib`, while it lives; else null.
    std::shared_ptr<const FramePicture> find(const void* dib) const;

private:
    mutable std::mutex m_mutex;
    struct Lent {
        const void* reader;
        std::weak_ptr<const FramePicture> picture;
    };
    std::vector<Lent> m_pictures;
};

} // namespace vfw
