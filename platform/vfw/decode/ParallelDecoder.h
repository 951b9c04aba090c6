// SPDX-License-Identifier: GPL-3.0-or-later
// Several pictures of a stream whose pictures are each coded on their own, decoded at once by
// decoders of their own, for codecs that have no frame threads (MJPEG, DV): the chunk sent to the
// decoder that is free longest, its pictures handed out in the order the chunks came.
//
// Owned by one frame reader and used from its thread; each inner decoder runs on a worker thread
// of its own and is touched by the reader's thread only while its worker is idle.
#pragma once

#include "platform/vfw/decode/Decoder.h"

#include <memory>
#include <vector>

namespace vfw::decode {

class ParallelDecoder final : public Decoder {
public:
    // `decoders`: at least two, all for the same stream.
    explicit ParallelDecoder(std::vector<std::unique_ptr<Decoder>> decoders);
    ~ParallelDecoder() override;

    bool intraOnly() const override { return false; }
    bool independentPictures() const override { return true; }
    int picturesInFlight() const override { return static_cast<int>(m_workers.size()); }
    Bitstream bitstream() const override;
    bool reorders() const override;
    void reset() override;
    // Hands the chunk to a worker; true, since whether it decodes is known only later.
    bool send(LONG pos, std::span<const std::uint8_t> chunk, std::span<const std::uint8_t> format,
              std::vector<DecodedPicture>& out) override;
    bool drain(std::vector<DecodedPicture>& out) override;

private:
    struct Worker;
    // Waits until `worker` is idle and appends the pictures of its last chunk.
    static void collect(Worker& worker, std::vector<DecodedPicture>& out);

    std::vector<std::unique_ptr<Worker>> m_workers;
    std::size_t m_next = 0; // the worker the next chunk goes to: the one sent to longest ago
};

} // namespace vfw::decode
