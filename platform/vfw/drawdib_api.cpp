// The DrawDib calls: HDRAWDIB handles over DrawDib contexts.
#include "platform/vfw/DrawDib.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

// Live contexts by handle. Handles are 16-bit and never 0; a closed handle is not reused until
// the others have wrapped round.
class DrawDibRegistry {
public:
    // Hands out the next free handle after the last one given, starting at 1; 0 means that every
    // handle is taken.
    HDRAWDIB add() {
        const std::lock_guard lock(m_mutex);
        // 0xFFFF tries visit each nonzero 16-bit value once.
        for (int tries = 0; tries < 0xFFFF; ++tries) {
            // Wraps from 0xFFFF to 1, leaving out 0, which callers read as failure.
            m_next = static_cast<HDRAWDIB>(m_next == 0xFFFF ? 1 : m_next + 1);
            if (!m_contexts.count(m_next)) {
                m_contexts.emplace(m_next, std::make_unique<vfw::DrawDib>());
                return m_next;
            }
        }
        return 0;
    }
    // The lock covers the lookup alone. The registry keeps ownership, so the pointer is good until
    // the handle is removed.
    vfw::DrawDib* find(HDRAWDIB handle) {
        const std::lock_guard lock(m_mutex);
        const auto it = m_contexts.find(handle);
        return it == m_contexts.end() ? nullptr : it->second.get();
    }
    bool remove(HDRAWDIB handle) {
        const std::lock_guard lock(m_mutex);
        // Erasing the entry destroys the context; an unknown handle, or one closed before, gives
        // false.
        return m_contexts.erase(handle) != 0;
    }

private:
    std::mutex m_mutex;
    HDRAWDIB m_next = 0;
    std::map<HDRAWDIB, std::unique_ptr<vfw::DrawDib>> m_contexts;
};

// Built on first use, and shared by all the calls below.
DrawDibRegistry& registry() {
    static DrawDibRegistry contexts;
    return contexts;
}

} // namespace

HDRAWDIB DrawDibOpen() {
    return registry().add();
}

BOOL DrawDibClose(HDRAWDIB hdd) {
    return registry().remove(hdd) ? TRUE : FALSE;
}

BOOL DrawDibDraw(HDRAWDIB hdd, HDC hdc, int xDst, int yDst, int dxDst, int dyDst,
                 LPBITMAPINFOHEADER lpbi, void* lpBits, int xSrc, int ySrc, int dxSrc, int dySrc,
                 UINT wFlags) {
    vfw::DrawDib* const context = registry().find(hdd);
    if (!context)
        return FALSE;
    return context->draw(hdc, QRect(xDst, yDst, dxDst, dyDst), lpbi, lpBits,
                         QRect(xSrc, ySrc, dxSrc, dySrc), wFlags)
               ? TRUE
               : FALSE;
}

UINT DrawDibRealize(HDRAWDIB hdd, HDC hdc, BOOL fBackground) {
    vfw::DrawDib* const context = registry().find(hdd);
    // An unknown handle reports 0, the same as a palette that changed no entries.
    return context ? context->realize(hdc, fBackground != FALSE) : 0;
}

HPALETTE DrawDibGetPalette(HDRAWDIB hdd) {
    vfw::DrawDib* const context = registry().find(hdd);
    return context ? context->palette() : nullptr;
}
