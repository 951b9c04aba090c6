// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures that the frame readers of one stream have shown last, so that another reader of
// the same stream asked for the same frame in the same layout takes the picture made rather than
// decoding it again: saving, copying and printing the frame on screen open a reader of their own
// on the program's stream, and find the program's picture of that frame. Shared by every open of
// a file and any thread; it holds the pictures weakly, as long as some reader or caller keeps
// them.
#pragma once

#include "platform/vfw/FramePicture.h"

#include <memory>
#include <mutex>
#include <vector>

namespace vfw {

class SharedPictures {
public:
    // The picture of frame `frame` in `layout` that a reader of the stream still holds; null when
    // none does.
    std::shared_ptr<const FramePicture> find(LONG frame, const PictureLayout& layout);
    // `picture`, just made in `layout`, for the stream's other readers.
    void add(const std::shared_ptr<const FramePicture>& picture, const PictureLayout& layout);

private:
    struct Entry {
        LONG frame;
        PictureLayout layout;
        std::weak_ptr<const FramePicture> picture;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

} // namespace vfw
