// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vfw/decode/PictureOrder.h"

#include "platform/vfw/decode/FfmpegPtr.h"

#include <algorithm>
#include <cstring>

namespace vfw::decode {

namespace {

constexpr int sliceNal = 1;
constexpr int idrSliceNal = 5;

struct Slice {
    bool idr = false;
    bool reference = false;
};

// What the NAL header of a chunk's first slice says; nothing for a chunk without a slice.
std::optional<Slice> firstSlice(const std::vector<std::uint8_t>& nalHeaders) {
    for (const std::uint8_t header : nalHeaders) {
        // The low five bits are the NAL type and the two above them nal_ref_idc: 0x65 gives type 5
        // with 3, a reference IDR slice; 0x01 gives type 1 with 0, a picture nothing refers to.
        const int type = header & 0x1F;
        if (type == sliceNal || type == idrSliceNal)
            return Slice{type == idrSliceNal, (header >> 5 & 3) != 0};
    }
    return std::nullopt;
}

// libavcodec's H.264 parser, fed whole chunks in decode order.
class OrderCounts {
public:
    explicit OrderCounts(std::span<const std::uint8_t> extraData)
        : m_parser(av_parser_init(AV_CODEC_ID_H264))
        , m_context(avcodec_alloc_context3(nullptr)) {
        if (!m_parser || !m_context)
            return;
        m_parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
        if (extraData.empty() || extraData.size() >= (1u << 20))
            return;
        // Allocated with libavutil because the codec context frees it with itself; the zeroed tail
        // is the padding libavcodec's readers may run into.
        m_context->extradata =
            static_cast<std::uint8_t*>(av_mallocz(extraData.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!m_context->extradata)
            return;
        std::memcpy(m_context->extradata, extraData.data(), extraData.size());
        m_context->extradata_size = static_cast<int>(extraData.size());
    }

    bool usable() const { return m_parser && m_context; }

    // The picture order count of the picture in the first `bytes` of `data` (padded here as
    // libavcodec reads it); nothing unless it is a frame picture whose slice header it could read.
    // `read`: it could read the slice header.
    std::optional<int> parse(std::vector<std::uint8_t>& data, std::size_t bytes, bool& read) {
        read = false;
        if (bytes > static_cast<std::size_t>(INT32_MAX / 2))
            return std::nullopt;
        data.resize(bytes + AV_INPUT_BUFFER_PADDING_SIZE);
        std::fill(data.begin() + static_cast<std::ptrdiff_t>(bytes), data.end(), 0);
        // Set again only by a slice header the parser could read.
        m_parser->picture_structure = AV_PICTURE_STRUCTURE_UNKNOWN;
        std::uint8_t* out = nullptr;
        int outBytes = 0;
        av_parser_parse2(m_parser.get(), m_context.get(), &out, &outBytes, data.data(),
                         static_cast<int>(bytes), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        read = m_parser->picture_structure != AV_PICTURE_STRUCTURE_UNKNOWN;
        if (m_parser->picture_structure != AV_PICTURE_STRUCTURE_FRAME)
            return std::nullopt;
        return m_parser->output_picture_number;
    }

private:
    ParserContextPtr m_parser;
    CodecContextPtr m_context;
};

} // namespace

PictureOrder::PictureOrder(std::span<const std::uint8_t> extraData)
    : m_extraData(extraData.begin(), extraData.end())
    , m_probe(Bitstream::H264, extraData) {}

std::optional<std::vector<PictureOrder::Shown>>
PictureOrder::stretch(std::span<const std::uint8_t> headers,
                      const KeyFrameProbe::ChunkSource& chunk, int longest) const {
    OrderCounts counts(m_extraData);
    if (!counts.usable())
        return std::nullopt;
    if (!headers.empty()) {
        std::vector<std::uint8_t> first(headers.begin(), headers.end());
        bool read = false;
        counts.parse(first, headers.size(), read);
    }
    std::vector<int> orderCounts;
    std::vector<Shown> shown;
    std::vector<std::size_t> pictures; // the chunks that hold one
    for (int i = 0;; ++i) {
        auto data = chunk(i);
        if (!data)
            break;
        const auto slice = firstSlice(m_probe.nalHeaders(*data));
        if (slice && slice->idr && i > 0)
            break; // the next stretch
        if (i >= longest)
            return std::nullopt;
        const auto lost = [&] {
            shown.push_back({-1, true});
            orderCounts.push_back(0);
        };
        if (!slice && i > 0 && !m_probe.carriesPicture(*data)) {
            lost();
            continue;
        }
        if (!slice || (i == 0 && !slice->idr))
            return std::nullopt;
        bool read = false;
        const auto count = counts.parse(*data, data->size(), read);
        if (!count && !read && i > 0) {
            lost(); // a slice cut short before its header's end
            continue;
        }
        if (!count)
            return std::nullopt;
        pictures.push_back(shown.size());
        orderCounts.push_back(*count);
        shown.push_back({0, slice->reference});
    }
    std::sort(pictures.begin(), pictures.end(),
              [&](std::size_t a, std::size_t b) { return orderCounts[a] < orderCounts[b]; });
    for (std::size_t r = 1; r < pictures.size(); ++r) {
        if (orderCounts[pictures[r]] == orderCounts[pictures[r - 1]])
            return std::nullopt;
    }
    if (pictures.size() == shown.size()) {
        for (std::size_t r = 0; r < pictures.size(); ++r)
            shown[pictures[r]].rank = static_cast<int>(r);
        return shown;
    }
    // Places from the counts: the smallest step between two pictures is one place.
    std::int64_t step = INT32_MAX;
    for (std::size_t r = 1; r < pictures.size(); ++r)
        step = std::min<std::int64_t>(step, std::int64_t{orderCounts[pictures[r]]} -
                                                orderCounts[pictures[r - 1]]);
    const std::int64_t first = orderCounts[pictures.front()];
    for (const std::size_t i : pictures) {
        const std::int64_t offset = orderCounts[i] - first;
        if (offset % step != 0 || offset / step >= static_cast<std::int64_t>(shown.size()))
            return std::nullopt;
        shown[i].rank = static_cast<int>(offset / step);
    }
    return shown;
}

} // namespace vfw::decode
