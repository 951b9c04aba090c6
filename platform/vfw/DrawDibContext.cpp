// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/DrawDibContext.h"

#include "platform/vfw/LentPictures.h"
#include "platform/win/DibImage.h"
#include "platform/win/DibPixels.h"

#include <cstdint>
#include <vector>

namespace vfw {

namespace {

using win::Rect;

// All of a frame as DDF_DONTDRAW prepares it, copied: bottom-up rows of 8 bits (with the frame's
// colour table) or 24, in memory that the context gets back once the last bitmap that kept the
// frame lets it go.
class CopiedFrame final : public win::SharedDib {
public:
    // Widens what is narrower than the layout kept: a 4-bit frame becomes 8-bit indices, a 16-bit
    // one 24-bit colour. Rows and colour table are both copied, so the frame does not depend on
    // the caller's DIB after this returns.
    CopiedFrame(const win::DibView& dib, std::shared_ptr<PictureMemory> memory)
        : m_memory(std::move(memory)) {
        const bool indexed = dib.bitCount <= 8;
        m_view.width = dib.width;
        m_view.height = dib.height;
        m_view.bitCount = indexed ? 8 : 24;
        m_view.stride = win::dibRowBytes(dib.width, m_view.bitCount);
        m_size = m_view.imageBytes();
        m_rows = m_memory->take(m_size);
        m_view.bits = m_rows.get();
        if (indexed) {
            m_colors.assign(dib.colors.begin(), dib.colors.end());
            m_view.colors = m_colors;
        }
        const auto converter = win::DibConverter::make(dib, indexed ? win::PixelFormat::Index8
                                                                    : win::PixelFormat::Bgr24);
        converter->convert(m_rows.get(), m_view.stride, false);
    }
    // The frame shares ownership of the memory pool, so a bitmap that outlives the context can
    // still let the frame go.
    ~CopiedFrame() override { m_memory->giveBack(std::move(m_rows), m_size); }

    win::DibView view() const override { return m_view; }

private:
    std::shared_ptr<PictureMemory> m_memory;
    std::size_t m_size = 0;
    std::unique_ptr<std::uint8_t[]> m_rows;
    std::vector<RGBQUAD> m_colors;
    win::DibView m_view;
};

// A frame reader's picture that AVIStreamGetFrame handed out, already laid out as a prepared frame
// is: kept as it is, since nothing changes it.
class LentFrame final : public win::SharedDib {
public:
    // Holding the picture keeps alive the rows that the view points into.
    LentFrame(std::shared_ptr<const FramePicture> picture, const win::DibView& dib)
        : m_picture(std::move(picture))
        , m_view(dib) {}

    // Whether `dib`, parsed from the packed DIB of `picture`, lies inside it in such a layout.
    static bool fits(const FramePicture& picture, const win::DibView& dib) {
        // The rows must lie wholly inside the picture's block. An 8-bit 100x50 frame whose rows
        // start 1064 bytes in, after a 40-byte header and 256 colours, ends at 1064 + 5000, so the
        // picture must have at least 6064 bytes.
        const auto* block = static_cast<const std::uint8_t*>(picture.dib());
        return !dib.topDown && (dib.bitCount == 8 || dib.bitCount == 24) &&
               dib.stride == win::dibRowBytes(dib.width, dib.bitCount) && dib.bits >= block &&
               dib.bits + dib.imageBytes() <= block + picture.size();
    }

    win::DibView view() const override { return m_view; }

private:
    std::shared_ptr<const FramePicture> m_picture;
    win::DibView m_view;
};

// The result may be empty when the source misses the image; callers check for that before drawing.
Rect wholeSource(Rect source, const Rect& image) {
    return source.width < 0 || source.height < 0 ? image : source & image;
}

Rect sizedDestination(Rect destination, const Rect& source) {
    // One negative extent replaces both: 400 x -1 with a 320x240 source becomes 320x240, not
    // 400x240.
    if (destination.width < 0 || destination.height < 0) {
        destination.width = source.width;
        destination.height = source.height;
    }
    return destination;
}

// The part of `source` that lands inside the target's clip box when drawn to `destination`, with
// a pixel to spare for the rounding of a stretch; none (all of it) without a target.
std::optional<Rect> visibleSource(HDC dc, const Rect& destination, const Rect& source) {
    if (!dc || destination.isEmpty() || source.isEmpty())
        return std::nullopt;
    const Rect visible = destination & dc->clipBox();
    // Returning none would ask for the whole frame, so a fully hidden draw names a single pixel
    // instead.
    if (visible.isEmpty())
        return Rect(source.topLeft(), {1, 1});
    // Scales a target position back into the source. With a destination 200 wide starting at 100
    // and a source 4000 wide starting at 0, position 150 gives 50 * 4000 / 200 = 1000. The product
    // is taken in 64 bits so that large extents do not overflow; the extent is not zero, since
    // empty destinations returned above.
    const auto map = [](int at, int from, int extent, int sourceFrom, int sourceExtent) {
        return sourceFrom + static_cast<int>(std::int64_t{at - from} * sourceExtent / extent);
    };
    const int left =
        map(visible.left(), destination.left(), destination.width, source.left(), source.width);
    const int top =
        map(visible.top(), destination.top(), destination.height, source.top(), source.height);
    const int right =
        map(visible.right(), destination.left(), destination.width, source.left(), source.width);
    const int bottom =
        map(visible.bottom(), destination.top(), destination.height, source.top(), source.height);
    // Columns 1000 to 1999 become 999 to 2000: one more on each side, then cut back to the source
    // at its edges.
    return Rect(left - 1, top - 1, right - left + 3, bottom - top + 3) & source;
}

} // namespace

bool DrawDibContext::prepare(const win::DibView& dib, const std::optional<win::Rect>& region,
                             const void* packed) {
    // Checked before anything is dropped, so a DIB without pixels leaves the frame prepared
    // earlier in place.
    if (dib.width <= 0 || dib.height <= 0)
        return false;
    // Letting the old frame go first returns its rows to the pool, if no bitmap still keeps it,
    // before a new copy asks for memory.
    forget();
    if (region) {
        win::convertDib(dib, m_buffer, region);
        m_converted = Converted::Part;
    } else if (auto lent = packed ? LentPictures::instance().find(packed) : nullptr;
               lent && LentFrame::fits(*lent, dib)) {
        m_frame = std::make_shared<LentFrame>(std::move(lent), dib);
    } else {
        m_frame = std::make_shared<CopiedFrame>(dib, m_memory);
    }
    keepPalette(dib);
    return true;
}

// Only the frame goes: the palette stays, as it belongs to the last frame that had a colour table.
void DrawDibContext::forget() {
    m_frame.reset();
    m_converted = Converted::Nothing;
}

void DrawDibContext::keepPalette(const win::DibView& dib) {
    if (dib.bitCount > 8)
        return;
    m_palette.entries.assign(dib.colors.begin(), dib.colors.end());
    m_hasPalette = true;
}

void DrawDibContext::show(HDC dc, Rect destination, Rect source) {
    // A frame kept as rows may not have reached the 32-bit buffer yet, so its own view gives the
    // size.
    const Rect frame =
        m_frame ? Rect(0, 0, m_frame->view().width, m_frame->view().height) : m_buffer.rect();
    source = wholeSource(source, frame);
    destination = sizedDestination(destination, source);
    if (source.isEmpty() || destination.isEmpty())
        return;
    // Only an uncropped frame is offered to the target, as what it would keep is the whole frame.
    // When it accepts, no 32-bit conversion takes place.
    if (m_frame && source == frame && dc->keepDib(destination, m_frame))
        return;
    // Marking the buffer whole lets further DDF_UPDATE draws of this frame skip the conversion.
    if (m_frame && m_converted != Converted::Whole) {
        win::convertDib(m_frame->view(), m_buffer);
        m_converted = Converted::Whole;
    }
    dc->paint(destination, [&](win::Painter& painter) {
        painter.drawImage(destination, m_buffer.view(), source);
    });
}

bool DrawDibContext::drawUnstretched(HDC dc, const Rect& destination, const win::DibView& dib,
                                     const Rect& source) {
    // Straight into the target's pixels where it has them, else through the buffer, converted
    // where the target shows it.
    bool drawn = true; // nothing of it visible
    const bool direct = dc->writePixels(destination, [&](win::Image& image, const Rect& changed,
                                                         win::Point origin) {
        // Goes from image coordinates to the frame's. With the origin at (10, 10), the destination
        // at (20, 30) and the source at (0, 0), a change at image point (35, 45) begins at frame
        // pixel (5, 5).
        const Rect region = changed.translated(source.topLeft() - destination.topLeft() - origin);
        drawn = win::drawDib(dib, image, changed.topLeft(), region);
    });
    if (direct && drawn) {
        forget(); // the buffer does not hold this frame
        // This path bypasses prepare, which would otherwise have recorded the colours for realize.
        keepPalette(dib);
        return true;
    }
    // Reached when the target gives no direct access to its pixels or the DIB could not be drawn
    // into them.
    if (!prepare(dib, visibleSource(dc, destination, source)))
        return false;
    show(dc, destination, source);
    return true;
}

bool DrawDibContext::draw(HDC dc, Rect destination, const BITMAPINFOHEADER* header,
                          const void* bits, Rect source, UINT flags) {
    const bool prepared = m_frame || m_converted != Converted::Nothing;
    // A part converted for an earlier draw may not cover what this one shows, so it is made again
    // when a header is at hand. Without a header, that part is all there is and is used as it
    // stands.
    const bool reuse =
        (flags & DDF_UPDATE) && prepared && !(m_converted == Converted::Part && header);
    if (!reuse) {
        const auto dib = header ? win::parseDib(*header, bits) : std::nullopt;
        if (!dib)
            return false;
        const Rect from = wholeSource(source, Rect(0, 0, dib->width, dib->height));
        const Rect to = sizedDestination(destination, from);
        // Equal sizes need no scaling, so the frame may go straight into the target's pixels.
        if (!(flags & DDF_DONTDRAW) && dc && !from.isEmpty() && to.size() == from.size())
            return drawUnstretched(dc, to, *dib, from);
        // DDF_DONTDRAW must keep the whole frame, because where a later DDF_UPDATE will draw it is
        // not known yet.
        const std::optional<Rect> region =
            flags & DDF_DONTDRAW ? std::nullopt : visibleSource(dc, to, from);
        // With no separate bits the rows follow the header, so the header's address is where the
        // packed DIB starts, and a lent picture is looked up by it.
        if (!prepare(*dib, region, bits ? nullptr : header))
            return false;
    }
    if (flags & DDF_DONTDRAW)
        return true;
    if (!dc)
        return false;
    show(dc, destination, source);
    return true;
}

UINT DrawDibContext::realize(HDC dc, bool background) {
    if (!m_hasPalette)
        return 0;
    // Without a device context the palette is realized for no window.
    return m_systemPalette.realize(m_palette, dc ? dc->window() : HWND_NONE, background);
}

} // namespace vfw
