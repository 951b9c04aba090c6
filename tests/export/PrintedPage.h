// SPDX-License-Identifier: GPL-3.0-or-later
// Printed pages as Poppler sees them: a PDF page rasterised by pdftoppm, where its ink is, and
// whether the frame printed there has FFmpeg's colours.
#pragma once

#include "tests/app/MovieFormFixture.h"

#include <QImage>
#include <QRect>
#include <string>

namespace printtest {

// The first page of `pdf` rasterised by pdftoppm at `dpi` (null when pdftoppm fails); the image
// file goes into `workDir`.
QImage rasterise(const std::string& pdf, int dpi, const std::string& workDir);

// The smallest rectangle that holds every pixel of `page` that is not white.
QRect inkBounds(const QImage& page);

// How many pixels of `frame` printed over `where` on `page` have another colour than FFmpeg's
// (more than `tolerance` off in a channel), of how many compared. Only pixels whose eight
// neighbours share their colour are compared, each at the centre of its printed block, so that a
// rasteriser that smooths between pixels does not count.
struct FrameMatch {
    int compared = 0;
    int wrong = 0;
};
FrameMatch matchFrame(const QImage& page, const QRect& where,
                      const movietest::ReferenceFrame& frame, int tolerance);

} // namespace printtest
