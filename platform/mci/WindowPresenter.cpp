// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/WindowPresenter.h"

#include "platform/win/Desktop.h"
#include "platform/win/DibImage.h"
#include "platform/win/gdi.h"

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace mci {

namespace {

// A picture as the window's surface draws it: over the picture's own rows where they are in the
// surface's layout, which the picture then keeps alive; otherwise converted.
struct Shown {
    SharedPicture picture;
    std::shared_ptr<const win::Image> converted;
    win::ImageView image; // over the picture's rows or the converted image

    bool isNull() const { return image.isNull(); }
};

Shown shown(SharedPicture picture) {
    Shown result;
    const BITMAPINFOHEADER& header = picture->header();
    if (header.biCompression == BI_RGB && header.biBitCount == 32 && header.biHeight < 0) {
        result.image = {picture->bits(), header.biWidth, -header.biHeight,
                        static_cast<std::ptrdiff_t>(picture->rowBytes()), win::ImageFormat::Rgb32};
        result.picture = std::move(picture);
    } else if (const auto dib = win::parseDib(header, picture->bits())) {
        auto image = std::make_shared<win::Image>();
        if (win::convertDib(*dib, *image)) {
            result.image = image->view();
            result.converted = std::move(image);
        }
    }
    return result;
}

// What the presenter shares with the draws it has posted; they may run after it is gone.
struct Screen {
    std::mutex mutex;
    HWND window = HWND_NONE;
    std::optional<win::Rect> destination; // none: the picture's own size at the origin
    Shown pending;                        // handed over, not drawn yet
    Shown last;                           // drawn last, for a redraw while a range plays
    bool playing = false;                 // from a range's first picture to its end
    bool posted = false;                  // a draw is on its way to the user-interface thread
};

// Runs on the user-interface thread.
void draw(Screen& screen) {
    std::unique_lock lock(screen.mutex);
    screen.posted = false;
    if (!screen.pending.isNull())
        screen.last = std::exchange(screen.pending, Shown());
    const Shown picture = screen.last;
    const win::ImageView& image = picture.image;
    const HWND window = screen.window;
    const win::Rect destination = screen.destination.value_or(image.rect());
    lock.unlock();
    if (image.isNull() || destination.isEmpty())
        return;
    const HDC dc = GetDC(window);
    if (!dc)
        return;
    dc->paint(destination,
              [&](win::Painter& painter) { painter.drawImage(destination, image, image.rect()); });
    ReleaseDC(window, dc);
}

class WindowPresenter final : public Presenter {
public:
    // While nothing plays the window shows what its owner paints: the picture drawn last is not
    // drawn again over it.
    void setWindow(HWND window) override {
        const std::lock_guard lock(m_screen->mutex);
        m_screen->window = window;
        if (m_screen->playing)
            schedule();
    }

    void setDestination(const RECT& rc) override {
        const std::lock_guard lock(m_screen->mutex);
        m_screen->destination = win::Rect(rc.left, rc.top, rc.right, rc.bottom);
        if (m_screen->playing)
            schedule();
    }

    int present(SharedPicture picture) override {
        Shown image = shown(std::move(picture));
        const std::lock_guard lock(m_screen->mutex);
        const int dropped = m_screen->pending.isNull() ? 0 : 1;
        m_screen->pending = std::move(image);
        m_screen->playing = true;
        schedule();
        return dropped;
    }

    void rest() override {
        const std::lock_guard lock(m_screen->mutex);
        m_screen->playing = false;
    }

private:
    // Lock held. The draw goes the way of the device's notifications (PostMessage's), after
    // them and before the next.
    void schedule() {
        win::Desktop* const desktop = win::desktop();
        if (m_screen->posted || !desktop)
            return;
        m_screen->posted = true;
        desktop->post([screen = m_screen] { draw(*screen); });
    }

    std::shared_ptr<Screen> m_screen = std::make_shared<Screen>();
};

} // namespace

std::unique_ptr<Presenter> makeWindowPresenter() {
    return std::make_unique<WindowPresenter>();
}

} // namespace mci
