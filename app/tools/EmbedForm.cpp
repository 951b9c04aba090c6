// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: turns the main form's text form file into C++ source.
//
//   EmbedForm <form.dfm> <source dir> <output.cpp> <variable>
//
// The form file names its pictures by their XPM sources, e.g.
//   Glyph.Data = {glyphs/play.xpm, 16 colours}
//   Icon.Data = {glyphs/stillpick.xpm, 16 colours}
// and each such reference becomes the binary value the form reader expects: a Windows bitmap,
// preceded by its 32-bit length, at the colour depth named (16 colours: 4 bits with the standard
// 16-colour palette; 256 colours: 8 bits). Transparent XPM pixels become olive, which a bitmap
// button shows as transparent when it is the glyph's bottom-left pixel. The result is a C++ file
// that defines `const std::string_view <variable>` holding the whole form text.
#include "platform/win/dib.h"

#include <QColor>
#include <QImage>
#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr QRgb transparentKey = qRgb(0x80, 0x80, 0x00);

// The 16 colours of the classic VGA palette, in the Windows order.
constexpr std::array<QRgb, 16> standardPalette{
    qRgb(0x00, 0x00, 0x00), qRgb(0x80, 0x00, 0x00), qRgb(0x00, 0x80, 0x00), qRgb(0x80, 0x80, 0x00),
    qRgb(0x00, 0x00, 0x80), qRgb(0x80, 0x00, 0x80), qRgb(0x00, 0x80, 0x80), qRgb(0x80, 0x80, 0x80),
    qRgb(0xC0, 0xC0, 0xC0), qRgb(0xFF, 0x00, 0x00), qRgb(0x00, 0xFF, 0x00), qRgb(0xFF, 0xFF, 0x00),
    qRgb(0x00, 0x00, 0xFF), qRgb(0xFF, 0x00, 0xFF), qRgb(0x00, 0xFF, 0xFF), qRgb(0xFF, 0xFF, 0xFF)};

// Appends a record's bytes as the file stores them.
template <class Record>
void put(Bytes& out, const Record& record) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    out.insert(out.end(), bytes, bytes + sizeof record);
}

struct IndexedImage {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::vector<QRgb> palette;
    std::vector<std::uint8_t> pixels; // palette indices, top row first
};

IndexedImage indexed(const std::string& path, int colours) {
    const QImage image =
        QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        throw std::runtime_error("cannot read " + path);
    IndexedImage result;
    result.width = image.width();
    result.height = image.height();
    result.bitsPerPixel = colours == 16 ? 4 : 8;
    if (colours == 16)
        result.palette.assign(standardPalette.begin(), standardPalette.end());
    std::map<QRgb, std::uint8_t> index;
    for (std::size_t i = 0; i < result.palette.size(); ++i)
        index[result.palette[i]] = static_cast<std::uint8_t>(i);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const QRgb colour = qAlpha(pixel) == 0 ? transparentKey : (pixel | 0xFF000000);
            auto found = index.find(colour);
            if (found == index.end()) {
                if (colours == 16 || result.palette.size() == 256)
                    throw std::runtime_error(path + " uses a colour outside its palette");
                found =
                    index.emplace(colour, static_cast<std::uint8_t>(result.palette.size())).first;
                result.palette.push_back(colour);
            }
            result.pixels.push_back(found->second);
        }
    }
    result.palette.resize(std::size_t{1} << result.bitsPerPixel, qRgb(0, 0, 0));
    return result;
}

// A bitmap as a form file stores it: the file's length, then the BMP file (file header, info
// header, colour table and bottom-up rows).
Bytes bitmapData(const IndexedImage& image) {
    const auto bits = static_cast<WORD>(image.bitsPerPixel);
    const std::size_t stride = win::dibRowBytes(image.width, bits);
    const std::size_t offBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) +
                                image.palette.size() * sizeof(RGBQUAD);
    const std::size_t fileSize = offBits + stride * static_cast<std::size_t>(image.height);

    Bytes out;
    put(out, static_cast<std::uint32_t>(fileSize));
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42; // "BM"
    file.bfSize = static_cast<DWORD>(fileSize);
    file.bfOffBits = static_cast<DWORD>(offBits);
    put(out, file);
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = image.width;
    info.biHeight = image.height;
    info.biPlanes = 1;
    info.biBitCount = bits;
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(stride * static_cast<std::size_t>(image.height));
    put(out, info);
    for (const QRgb colour : image.palette)
        put(out, RGBQUAD{static_cast<BYTE>(qBlue(colour)), static_cast<BYTE>(qGreen(colour)),
                         static_cast<BYTE>(qRed(colour)), 0});
    for (int y = image.height - 1; y >= 0; --y) {
        Bytes row(stride, 0);
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t value = image.pixels[static_cast<std::size_t>(y * image.width + x)];
            if (image.bitsPerPixel == 8)
                row[static_cast<std::size_t>(x)] = value;
            else
                row[static_cast<std::size_t>(x / 2)] |= x % 2 ? value : value << 4;
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The binary value as a form file writes it: hex digits, 32 bytes a line.
std::string hexValue(const Bytes& bytes, const std::string& indent) {
    static const char* digits = "0123456789ABCDEF";
    std::string out = "{";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 32 == 0)
            out += "\n" + indent + "  ";
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out + "}";
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string expandPictures(const std::string& form, const std::string& sourceDir) {
    static const std::regex reference(R"(^( *)(\w+)\.Data = \{([\w/.]+\.xpm), (16|256) colours\})");
    std::string out;
    std::istringstream lines(form);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, reference)) {
            const std::string indent = match[1];
            const IndexedImage image =
                indexed(sourceDir + "/" + match[3].str(), std::stoi(match[4].str()));
            line = indent + match[2].str() + ".Data = " + hexValue(bitmapData(image), indent);
        }
        out += line + "\n";
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: EmbedForm <form.dfm> <source dir> <output.cpp> <variable>\n";
        return 2;
    }
    try {
        const std::string form = expandPictures(readFile(argv[1]), argv[2]);
        std::ofstream out(argv[3], std::ios::binary);
        out << "// Generated from " << argv[1] << " by EmbedForm.\n"
            << "#include <string_view>\n\n"
            << "extern const std::string_view " << argv[4] << ";\n"
            << "const std::string_view " << argv[4] << " = R\"dfm(" << form << ")dfm\";\n";
        if (!out)
            throw std::runtime_error(std::string("cannot write ") + argv[3]);
    } catch (const std::exception& error) {
        std::cerr << "EmbedForm: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
