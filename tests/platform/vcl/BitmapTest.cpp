// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap object's files and DIBs: 8-bit with the palette's colour table when it holds every
// pixel's colour, 24-bit otherwise, rows padded, read back by the tests' own reader; a frame that
// DrawDib draws over the whole bitmap kept as it prepared it, its file and DIB byte for byte those
// of the same picture as an image; the file written whole or not at all; StretchDIBits onto a
// picture; the printer object's own errors.
#include "ToolkitFixture.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Printers.h"
#include "platform/vcl/qt/QtGraphics.h"
#include "platform/vcl/qt/QtPrinter.h"
#include "platform/vfw/drawdib.h"
#include "tests/support/BmpFile.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace vcl;

namespace {

// Puts the channels in the order a colour table stores them, blue first, with a zero fourth byte
// in place of the alpha: qRgb(200, 10, 10) becomes {10, 10, 200, 0}. The tests compare all four
// bytes.
RGBQUAD entry(QRgb colour) {
    return {static_cast<BYTE>(qBlue(colour)), static_cast<BYTE>(qGreen(colour)),
            static_cast<BYTE>(qRed(colour)), 0};
}

// A `width` x 2 picture whose pixels take the colours in turn.
QImage picture(int width, const std::vector<QRgb>& colours) {
    QImage image(width, 2, QImage::Format_RGB32);
    // The count runs on from one row to the next: with 5 columns and 3 colours the second row
    // starts at colour 5 % 3 = 2. Tests that rebuild the expected pixels depend on this order.
    // `colours` must not be empty, as its size is the divisor.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colours[(y * width + x) % colours.size()]);
    return image;
}

// Gives each test a temporary directory of its own, which is removed together with the fixture.
class BitmapFiles : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string path(const std::string& name) const {
        return (dir.path() + "/").toStdString() + name;
    }
    QTemporaryDir dir;
};

// The saved depth follows from the palette: 8 bits if it holds every colour of the picture,
// otherwise 24. Either way the pixels read back must be the same, so a palette never costs a
// colour.
TEST_F(BitmapFiles, APaletteThatHoldsEveryColourMakesAnEightBitFile) {
    const std::vector<QRgb> colours = {qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(1, 2, 3)};
    std::vector<RGBQUAD> table;
    for (const QRgb c : colours)
        table.push_back(entry(c));
    // Leaves out the last colour, qRgb(1, 2, 3), which the picture uses from its third pixel on.
    std::vector<RGBQUAD> lacking(table.begin(), table.end() - 1);
    // The picture's three colours are first found at entries 2, 1 and 4, which gives the expected
    // row {2, 1, 4}. Entry 3 repeats entry 1 and must not be chosen.
    std::vector<RGBQUAD> twice = {entry(qRgb(7, 7, 7)), table[1], table[0], table[1], table[2]};
    struct Case {
        const char* name;
        int width;
        std::optional<std::vector<RGBQUAD>> palette;
        WORD bitCount;
        std::vector<std::uint8_t> firstRow; // palette indices of the top row
    };
    const Case cases[] = {
        {"no palette", 3, std::nullopt, 24, {}},
        {"all colours", 5, table, 8, {0, 1, 2, 0, 1}},
        {"a colour missing", 5, lacking, 24, {}},
        // The first entry of a colour stands for it.
        {"colours twice", 3, twice, 8, {2, 1, 4}},
        {"more than 256 entries", 3, std::vector<RGBQUAD>(300, table[0]), 24, {}},
    };
    for (const Case& c : cases) {
        TBitmap bitmap;
        bitmap.setImage(vcl::qt::imageFrom(picture(c.width, colours)));
        // SetPalette takes a pointer, so the palette is declared outside the `if` and stays alive
        // until the bitmap has been saved.
        win::Palette palette;
        if (c.palette) {
            palette.entries = *c.palette;
            bitmap.SetPalette(&palette);
        }
        const std::string file = path(std::string(c.name) + ".bmp");
        bitmap.SaveToFile(file);
        const testsupport::BmpFile bmp = testsupport::readBmp(file);
        ASSERT_EQ(bmp.error, "") << c.name;
        EXPECT_EQ(bmp.width(), c.width) << c.name;
        EXPECT_EQ(bmp.height(), 2) << c.name;
        EXPECT_EQ(bmp.info.biBitCount, c.bitCount) << c.name;
        // The expected pixels, top row first, in blue, green, red order and without row padding: a
        // width of 5 gives 2 x 5 x 3 = 30 bytes.
        std::vector<std::uint8_t> bgr;
        for (int i = 0; i < 2 * c.width; ++i) {
            const QRgb colour = colours[i % colours.size()];
            bgr.insert(bgr.end(), {static_cast<std::uint8_t>(qBlue(colour)),
                                   static_cast<std::uint8_t>(qGreen(colour)),
                                   static_cast<std::uint8_t>(qRed(colour))});
        }
        EXPECT_TRUE(bmp.bgr == bgr) << c.name;
        // A 24-bit file has no colour table or indices to compare.
        if (c.bitCount != 8)
            continue;
        // The whole palette is written, with its unused and repeated entries: the "colours twice"
        // case keeps all five.
        ASSERT_EQ(bmp.colours.size(), c.palette->size()) << c.name;
        for (std::size_t i = 0; i < bmp.colours.size(); ++i)
            EXPECT_EQ(std::memcmp(&bmp.colours[i], &(*c.palette)[i], 4), 0) << c.name << " " << i;
        EXPECT_TRUE(std::equal(c.firstRow.begin(), c.firstRow.end(), bmp.indices.begin()))
            << c.name;
    }
}

// A DIB is the file without its 14-byte file header, so one serves to check the other. Both are
// compared with and without a palette.
TEST_F(BitmapFiles, GetDibGivesTheFilesHeaderColourTableAndRows) {
    const std::vector<QRgb> colours = {qRgb(9, 8, 7), qRgb(250, 0, 128)};
    win::Palette palette{{entry(colours[0]), entry(colours[1])}};
    for (const bool withPalette : {false, true}) {
        TBitmap bitmap;
        bitmap.setImage(vcl::qt::imageFrom(picture(7, colours)));
        if (withPalette)
            bitmap.SetPalette(&palette);
        int infoSize = 0;
        DWORD imageSize = 0;
        // The sizes come first, because the caller provides the buffer that GetDIB fills.
        GetDIBSizes(bitmap.Handle(), infoSize, imageSize);
        // The header takes 40 bytes and each of the two colours 4, so 48 with the palette.
        EXPECT_EQ(infoSize, withPalette ? 40 + 2 * 4 : 40);
        // Rows are padded to a multiple of 4 bytes: 7 pixels take 7 bytes and become 8 at 8 bits,
        // or take 21 and become 24 at 24 bits. There are two rows.
        EXPECT_EQ(imageSize, withPalette ? 2 * 8u : 2 * 24u);
        std::vector<std::uint8_t> dib(static_cast<std::size_t>(infoSize) + imageSize);
        // The rows go directly behind the header and colour table, which makes the buffer one
        // packed DIB that can be compared with the file in one go.
        EXPECT_TRUE(GetDIB(bitmap.Handle(), bitmap.Palette(), dib.data(), dib.data() + infoSize));
        bitmap.SaveToFile(path("dib.bmp"));
        std::ifstream in(path("dib.bmp"), std::ios::binary);
        const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
        ASSERT_EQ(file.size(), 14 + dib.size());
        EXPECT_TRUE(std::equal(dib.begin(), dib.end(), file.begin() + 14)) << withPalette;
    }
    // Without a bitmap GetDIB reports failure and does not touch the null buffers.
    EXPECT_FALSE(GetDIB(nullptr, nullptr, nullptr, nullptr));
}

// A packed DIB of `width` x `height` pixels (bottom-up, or top-down at a negative height) whose
// stored bytes, the rows' padding too, run through a pattern, with `table` as its colour table
// (or the masks of BI_BITFIELDS).
std::vector<std::uint8_t> patternDib(int width, int height, WORD bitCount, DWORD compression,
                                     const std::vector<RGBQUAD>& table) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bitCount;
    h.biCompression = compression;
    // Masks are not colours, so they are not counted here, although they are copied behind the
    // header just as a table is.
    h.biClrUsed = compression == BI_BITFIELDS ? 0 : static_cast<DWORD>(table.size());
    // Each row is rounded up to whole 32-bit units: 5 pixels at 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 units, 16 bytes. The height's sign gives only the row order, so it is dropped for the
    // size.
    const std::size_t rows = static_cast<std::size_t>(std::abs(height)) *
                             ((static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4);
    std::vector<std::uint8_t> dib(sizeof h + table.size() * sizeof(RGBQUAD) + rows);
    std::memcpy(dib.data(), &h, sizeof h);
    std::memcpy(dib.data() + sizeof h, table.data(), table.size() * sizeof(RGBQUAD));
    // Fills the rows, which end the buffer, from their first byte. The cast keeps the low 8 bits:
    // byte 7 is 259 + 1 = 260, stored as 4. The `i / 7` term keeps the pattern from repeating
    // every 256 bytes.
    for (std::size_t i = 0; i < rows; ++i)
        dib[dib.size() - rows + i] = static_cast<std::uint8_t>(i * 37 + i / 7);
    return dib;
}

// Repeats its colours after `distinct` entries: with 256 and 7, entry 7 equals entry 0. Blue wraps
// past 255, but green differs for each `c` below 256, so the colours stay distinct. Red is 9
// throughout, so no entry is black. `distinct` must not be zero.
std::vector<RGBQUAD> colourTable(std::size_t entries, std::size_t distinct) {
    std::vector<RGBQUAD> table;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t c = i % distinct;
        table.push_back({static_cast<BYTE>(c * 5), static_cast<BYTE>(255 - c), 9, 0});
    }
    return table;
}

// Returns header, colour table and rows as one block, so that two states of a bitmap can be
// compared byte for byte.
std::vector<std::uint8_t> dibBytes(const TBitmap& bitmap) {
    int infoSize = 0;
    DWORD imageSize = 0;
    GetDIBSizes(bitmap.Handle(), infoSize, imageSize);
    std::vector<std::uint8_t> dib(static_cast<std::size_t>(infoSize) + imageSize);
    EXPECT_TRUE(GetDIB(bitmap.Handle(), bitmap.Palette(), dib.data(), dib.data() + infoSize));
    return dib;
}

// Adds reading a saved file back as raw bytes, so that comparisons also cover headers and row
// padding, not just the pixels.
class KeptFrames : public BitmapFiles {
protected:
    // The file `bitmap` saves as `name`.
    std::string saved(const TBitmap& bitmap, const std::string& name) const {
        bitmap.SaveToFile(path(name));
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

// Each bitmap is saved twice: first while it holds the frame DrawDib prepared, then after it has
// become an ordinary image. The two files and DIBs must be identical. As the source's padding
// bytes carry a pattern, this also shows that they do not leak into the output.
TEST_F(KeptFrames, AreWrittenAsTheSamePictureAsAnImageWouldBe) {
    // Each entry is a mask stored low byte first: 0xF800 for red, 0x07E0 for green and 0x001F for
    // blue.
    const std::vector<RGBQUAD> masks = {{0, 0xF8, 0, 0}, {0xE0, 0x07, 0, 0}, {0x1F, 0, 0, 0}};
    // Holds 16 colours, while the picture drawn with it takes its pixels from 256, so some have no
    // entry and the file must be 24-bit.
    win::Palette other{colourTable(16, 16)};
    struct Case {
        const char* name;
        int width;
        int height;
        WORD bitCount;
        DWORD compression;
        std::vector<RGBQUAD> table;
        win::Palette* palette; // null: DrawDib's
        // 8 where the palette holds every pixel's colour, even if the source had 4 bits or 1;
        // otherwise 24.
        WORD fileBits;
    };
    const Case cases[] = {
        {"24-bit, rows padded", 5, 3, 24, BI_RGB, {}, nullptr, 24},
        {"24-bit top-down", 6, -4, 24, BI_RGB, {}, nullptr, 24},
        {"32-bit", 3, 2, 32, BI_RGB, {}, nullptr, 24},
        {"16-bit 5-6-5", 3, 3, 16, BI_BITFIELDS, masks, nullptr, 24},
        {"8-bit, 256 colours", 7, 3, 8, BI_RGB, colourTable(256, 256), nullptr, 8},
        // Each pixel the first entry of its colour.
        {"8-bit, colours twice", 9, 3, 8, BI_RGB, colourTable(256, 7), nullptr, 8},
        // Indices past the table are black, which the palette lacks.
        {"8-bit, a short table", 9, 3, 8, BI_RGB, colourTable(40, 40), nullptr, 24},
        {"8-bit, another palette", 9, 3, 8, BI_RGB, colourTable(256, 256), &other, 24},
        {"4-bit", 5, 3, 4, BI_RGB, colourTable(16, 16), nullptr, 8},
        {"1-bit", 11, 2, 1, BI_RGB, colourTable(2, 2), nullptr, 8},
    };
    for (const Case& c : cases) {
        auto dib = patternDib(c.width, c.height, c.bitCount, c.compression, c.table);
        TBitmap bitmap;
        // The bitmap gets exactly the frame's size, so that the draw covers all of it, the
        // condition for the frame being kept.
        bitmap.SetWidth(c.width);
        bitmap.SetHeight(std::abs(c.height));
        const HDRAWDIB dd = DrawDibOpen();
        const HDC dc = bitmap.Canvas()->Handle();
        // Points into `dib`, which must outlive both draws. The bits argument is null because the
        // rows follow the header and table in the same block.
        auto* header = reinterpret_cast<LPBITMAPINFOHEADER>(dib.data());
        // This call only prepares the frame; the DDF_UPDATE call after it draws what was prepared
        // without decoding it again.
        DrawDibDraw(dd, dc, 0, 0, c.width, std::abs(c.height), header, nullptr, 0, 0, -1, -1,
                    DDF_DONTDRAW);
        ASSERT_TRUE(DrawDibDraw(dd, dc, 0, 0, c.width, std::abs(c.height), header, nullptr, 0, 0,
                                -1, -1, DDF_UPDATE))
            << c.name;
        // DrawDib's palette is asked for while its handle is still open.
        bitmap.SetPalette(c.palette ? c.palette : DrawDibGetPalette(dd));
        DrawDibClose(dd);
        // A depth of 32 is what the bitmap reports once it is an image, so any other depth shows
        // that the frame is still held. This applies to the 32-bit source as well.
        EXPECT_NE(bitmap.Handle()->view().bitCount, 32) << c.name << ": the frame was not kept";
        // The file and DIB must be taken before `image()` is called, since that call gives up the
        // frame.
        const std::string keptFile = saved(bitmap, "kept.bmp");
        const auto keptDib = dibBytes(bitmap);
        EXPECT_EQ(testsupport::readBmp(path("kept.bmp")).info.biBitCount, c.fileBits) << c.name;

        // Asking for the image converts the bitmap, so the depth checked next is 32 and the second
        // save starts from the image.
        EXPECT_EQ(bitmap.image().size(), (win::Size{c.width, std::abs(c.height)}));
        EXPECT_EQ(bitmap.Handle()->view().bitCount, 32) << c.name;
        EXPECT_TRUE(saved(bitmap, "image.bmp") == keptFile) << c.name;
        EXPECT_TRUE(dibBytes(bitmap) == keptDib) << c.name;
    }
}

// One pixel is painted over a kept frame. The file must show the new pixel and leave the other
// seven as the frame had them, so the drawing has to start from the frame's picture.
TEST_F(KeptFrames, DrawingOnTheBitmapDrawsOnTheFrame) {
    auto dib = patternDib(4, 2, 24, BI_RGB, {});
    TBitmap bitmap;
    bitmap.SetWidth(4);
    bitmap.SetHeight(2);
    const HDRAWDIB dd = DrawDibOpen();
    auto* header = reinterpret_cast<LPBITMAPINFOHEADER>(dib.data());
    DrawDibDraw(dd, bitmap.Canvas()->Handle(), 0, 0, 4, 2, header, nullptr, 0, 0, -1, -1,
                DDF_DONTDRAW);
    DrawDibDraw(dd, bitmap.Canvas()->Handle(), 0, 0, 4, 2, header, nullptr, 0, 0, -1, -1,
                DDF_UPDATE);
    DrawDibClose(dd);
    // Saved before anything is painted, as the reference for the untouched pixels. Only the file
    // is needed here, so the returned bytes are ignored.
    saved(bitmap, "frame.bmp");
    const testsupport::BmpFile frame = testsupport::readBmp(path("frame.bmp"));
    bitmap.Canvas()->Brush()->SetColor(clRed);
    // The right and bottom edges are excluded, so this fills the top-left pixel alone.
    bitmap.Canvas()->FillRect(Rect(0, 0, 1, 1));
    saved(bitmap, "drawn.bmp");
    const testsupport::BmpFile drawn = testsupport::readBmp(path("drawn.bmp"));
    // 4 x 2 pixels of 3 bytes make 24; the comparisons below step 3 bytes into this buffer and
    // rely on that size.
    ASSERT_EQ(drawn.bgr.size(), 4u * 2 * 3);
    EXPECT_EQ(std::vector<std::uint8_t>(drawn.bgr.begin(), drawn.bgr.begin() + 3),
              (std::vector<std::uint8_t>{0, 0, 255}));
    EXPECT_TRUE(std::equal(drawn.bgr.begin() + 3, drawn.bgr.end(), frame.bgr.begin() + 3));
}

TEST_F(BitmapFiles, FilesAreCreatedOrReplacedWholeAndFailuresRaiseTheirErrors) {
    TBitmap bitmap;
    bitmap.setImage(vcl::qt::imageFrom(picture(4, {qRgb(1, 2, 3)})));
    // Folds the outcome into one string, so that the error's class and its text are checked
    // together. Any other exception escapes and fails the test.
    const auto message = [&](const std::string& name) -> std::string {
        try {
            bitmap.SaveToFile(name);
            return "saved";
        } catch (const EFCreateError& error) {
            return "EFCreateError: " + error.Message();
        } catch (const EWriteError& error) {
            return "EWriteError: " + error.Message();
        }
    };
    const std::string missing = path("missing/frame.bmp");
    // The missing directory is not created on the way.
    EXPECT_EQ(message(missing), "EFCreateError: Cannot create file " + missing);
    EXPECT_EQ(message(dir.path().toStdString()),
              "EFCreateError: Cannot create file " + dir.path().toStdString());
    EXPECT_EQ(message(""), "EFCreateError: Cannot create file ");
    // This device can be opened, but every write to it fails for lack of space, so the error comes
    // from writing and not from creating.
    EXPECT_EQ(message("/dev/full"), "EWriteError: Stream write error");

    // A file that exists keeps its permissions; a link keeps pointing at the file it names.
    const std::string target = path("target.bmp");
    // The temporary stream closes at the end of the statement, so the old content is on disk
    // before the save.
    std::ofstream(target) << "old";
    chmod(target.c_str(), 0640);
    std::filesystem::create_symlink(target, path("link.bmp"));
    EXPECT_EQ(message(path("link.bmp")), "saved");
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.bmp")));
    // The target itself now reads as a bitmap, so the save went through the link.
    EXPECT_EQ(testsupport::readBmp(target).error, "");
    struct stat st {};
    stat(target.c_str(), &st);
    // The mask drops the file type bits and leaves the permissions set above.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path().toStdString()))
        names.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before the comparison.
    // The failed saves above must have left nothing here either.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, std::vector<std::string>({"link.bmp", "target.bmp"})) << "no temporary left";
}

// Covers the row order, the scaling and the return value, which is the number of source rows used,
// or 0 on failure.
TEST(StretchDIBits, DrawsTheSourceRectangleStretchedWithoutSmoothing) {
    // 2 x 2, bottom-up: the bottom row is stored first.
    const std::uint8_t rows[2][8] = {{0, 0, 255, 0, 255, 0, 0, 0},
                                     {255, 0, 0, 255, 255, 255, 0, 0}};
    BITMAPINFO info{};
    info.bmiHeader = {40, 2, 2, 1, 24, BI_RGB, 16, 0, 0, 0, 0};
    win::Image surface(6, 6);
    surface.fill(0xFFFFFFFF);
    win::ImageDeviceContext dc(surface);
    EXPECT_EQ(StretchDIBits(&dc, 1, 1, 4, 4, 0, 0, 2, 2, rows, &info, DIB_RGB_COLORS, SRCCOPY), 2);
    // The picture top-down: blue and white over red and green.
    const QRgb seen[2][2] = {{qRgb(0, 0, 255), qRgb(255, 255, 255)},
                             {qRgb(255, 0, 0), qRgb(0, 255, 0)}};
    const QRgb* const bottom = seen[1];
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
            // Each source pixel covers a 2 x 2 block: x of 1 and 2 gives column 0, x of 3 and 4
            // gives column 1. `inside` is tested first, which keeps the index within `seen`; the
            // border must stay white.
            const QRgb expected = inside ? seen[(y - 1) / 2][(x - 1) / 2] : qRgb(255, 255, 255);
            EXPECT_EQ(surface.pixel(x, y), expected) << x << ", " << y;
        }
    // The bottom row alone: the source's origin is its lower left corner.
    surface.fill(0xFFFFFFFF);
    EXPECT_EQ(StretchDIBits(&dc, 0, 0, 2, 1, 0, 0, 2, 1, rows, &info, DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(surface.pixel(0, 0), bottom[0]);
    EXPECT_EQ(surface.pixel(1, 0), bottom[1]);
    // Palette indices as colours are refused, and so is a null device context below.
    EXPECT_EQ(StretchDIBits(&dc, 0, 0, 2, 2, 0, 0, 2, 2, rows, &info, DIB_PAL_COLORS, SRCCOPY), 0);
    EXPECT_EQ(StretchDIBits(nullptr, 0, 0, 2, 2, 0, 0, 2, 2, rows, &info, DIB_RGB_COLORS, SRCCOPY),
              0);
}

// The steps form one job and depend on their order: ending or paging fails before BeginDoc, and
// starting again or turning the page fails until EndDoc.
TEST(PrinterObject, RaisesItsOwnErrorsOutsideAndInsideAJob) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // This is the QPrinter behind the global printer object, so the settings below send the job to
    // a PDF file instead of a device.
    QPrinter& printer = vcl::qt::qprinterOf(*Printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.path() + "/job.pdf");
    // Returns an empty string if nothing was raised, so the same helper also checks the calls that
    // must succeed.
    const auto error = [](const std::function<void()>& action) -> std::string {
        try {
            action();
            return "";
        } catch (const EPrinter& e) {
            return e.Message();
        }
    };
    EXPECT_EQ(error([] { Printer->EndDoc(); }), "Printer is not currently printing");
    EXPECT_EQ(error([] { Printer->NewPage(); }), "Printer is not currently printing");
    EXPECT_EQ(Printer->PageWidth(), GetDeviceCaps(Printer->Handle(), HORZRES));
    EXPECT_GT(Printer->PageWidth(), 0);
    EXPECT_EQ(error([] { Printer->BeginDoc(); }), "");
    EXPECT_TRUE(Printer->Printing());
    // The refused calls leave the running job intact, and EndDoc can still finish it.
    EXPECT_EQ(error([] { Printer->BeginDoc(); }), "Printing in progress");
    EXPECT_EQ(error([] { Printer->SetOrientation(poLandscape); }), "Printing in progress");
    EXPECT_EQ(error([] { Printer->EndDoc(); }), "");
    EXPECT_FALSE(Printer->Printing());
    EXPECT_TRUE(std::filesystem::exists((dir.path() + "/job.pdf").toStdString()));
    // The printer object is global and outlives this test, so it must not keep a file name in a
    // directory that is about to be removed.
    printer.setOutputFileName({});
}

} // namespace
