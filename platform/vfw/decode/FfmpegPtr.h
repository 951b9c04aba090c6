// SPDX-License-Identifier: GPL-3.0-or-later
// Ownership of FFmpeg's objects: unique_ptr aliases with their deleters. No raw FFmpeg pointer
// lives outside one of these.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace vfw::decode {

// Each deleter runs only for a non-null pointer, as unique_ptr guarantees. FFmpeg's free functions
// that take a pointer's address also null it, which here clears only the by-value parameter.
struct CodecContextDeleter {
    void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
// Drops this frame's references to its buffers; the pixel memory lives on while another AVFrame
// still refers to it.
struct FrameDeleter {
    void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct BsfContextDeleter {
    void operator()(AVBSFContext* p) const { av_bsf_free(&p); }
};
// av_parser_close takes the pointer itself, not its address.
struct ParserContextDeleter {
    void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};
struct SwsContextDeleter {
    void operator()(SwsContext* p) const { sws_freeContext(p); }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using BsfContextPtr = std::unique_ptr<AVBSFContext, BsfContextDeleter>;
using ParserContextPtr = std::unique_ptr<AVCodecParserContext, ParserContextDeleter>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextDeleter>;

// Null when allocation fails, so callers must test it. The new frame has no picture buffers yet;
// av_frame_ref or avcodec_receive_frame supplies them.
inline FramePtr makeFrame() {
    return FramePtr(av_frame_alloc());
}
// Null on allocation failure; otherwise an empty packet whose payload comes later, as from
// av_new_packet.
inline PacketPtr makePacket() {
    return PacketPtr(av_packet_alloc());
}

} // namespace vfw::decode
