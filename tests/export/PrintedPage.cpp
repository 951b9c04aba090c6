// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/export/PrintedPage.h"

#include "tests/support/Process.h"

#include <cstdlib>

namespace printtest {

// Turns the first page of a PDF into an image and measures what was printed on it. The 32-bit
// pixels from rasterise are what inkBounds scans, and matchFrame samples a rectangle of such a
// page against a reference frame. A null image passes through: inkBounds then returns a null
// rectangle and matchFrame compares nothing.
QImage rasterise(const std::string& pdf, int dpi, const std::string& workDir) {
    const std::string stem = workDir + "/page";
    // With -singlefile the page number stays out of the output name, so the file is exactly the
    // stem plus ".png".
    const auto result = testsupport::runProcess({"pdftoppm", "-r", std::to_string(dpi), "-f", "1",
                                                 "-l", "1", "-png", "-singlefile", pdf, stem});
    if (result.exitCode != 0)
        return {};
    return QImage(QString::fromStdString(stem + ".png")).convertToFormat(QImage::Format_RGB32);
}

QRect inkBounds(const QImage& page) {
    QRect bounds;
    for (int y = 0; y < page.height(); ++y) {
        // Reading a row as QRgb needs a format of four bytes a pixel; the mask below ignores the
        // top byte.
        const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x)
            if ((row[x] & 0xFFFFFF) != 0xFFFFFF)
                bounds |= QRect(x, y, 1, 1);
    }
    return bounds;
}

FrameMatch matchFrame(const QImage& page, const QRect& where,
                      const movietest::ReferenceFrame& frame, int tolerance) {
    FrameMatch match;
    const auto near = [&](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= tolerance &&
               std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
               std::abs(qBlue(a) - qBlue(b)) <= tolerance;
    };
    for (int fy = 1; fy + 1 < frame.height; ++fy)
        for (int fx = 1; fx + 1 < frame.width; ++fx) {
            const QRgb colour = frame.at(fx, fy);
            bool uniform = true;
            for (int dy = -1; dy <= 1 && uniform; ++dy)
                for (int dx = -1; dx <= 1 && uniform; ++dx)
                    uniform = frame.at(fx + dx, fy + dy) == colour;
            if (!uniform)
                continue;
            // With left 10, width 400 and a frame 100 wide, fx 3 gives 10 + 14 = 24, inside its
            // block 22 to 25.
            const int px =
                where.left() + static_cast<int>((fx + 0.5) * where.width() / frame.width);
            const int py =
                where.top() + static_cast<int>((fy + 0.5) * where.height() / frame.height);
            // Points off the page count neither as compared nor as wrong, so zero wrong means
            // little unless compared is checked too.
            if (!page.rect().contains(px, py))
                continue;
            ++match.compared;
            match.wrong += !near(page.pixel(px, py), colour);
        }
    return match;
}

} // namespace printtest
