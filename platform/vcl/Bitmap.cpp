#include "platform/vcl/Graphics.h"
#include "platform/win/dib.h"

#include <QFile>
#include <cstring>
#include <fstream>
#include <unordered_map>

namespace vcl {

TBitmap::TBitmap()
    : m_canvas(nullptr) {}

TBitmap::~TBitmap() = default;

void TBitmap::SetWidth(int width) {
    resize(width, m_height);
}

void TBitmap::SetHeight(int height) {
    resize(m_width, height);
}

void TBitmap::resize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    QImage next;
    if (width > 0 && height > 0) {
        next = QImage(width, height, QImage::Format_RGB32);
        next.fill(Qt::white);
        if (!m_image.isNull()) {
            QPainter p(&next);
            p.drawImage(0, 0, m_image);
        }
    }
    m_image = std::move(next);
    m_dc = std::make_unique<win::ImageDeviceContext>(m_image);
    m_canvas.setHandle(m_dc.get());
    if (OnChange)
        OnChange(this);
}

void TBitmap::setImage(const QImage& image) {
    m_image = image.convertToFormat(QImage::Format_RGB32);
    m_width = m_image.width();
    m_height = m_image.height();
    m_dc = std::make_unique<win::ImageDeviceContext>(m_image);
    m_canvas.setHandle(m_dc.get());
    if (OnChange)
        OnChange(this);
}

void TBitmap::SetPalette(HPALETTE palette) {
    m_palette = palette ? std::make_unique<win::Palette>(*palette) : nullptr;
}

namespace {

template <class T>
void put(std::vector<std::uint8_t>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// The palette index of every pixel, when every pixel's colour is in the palette.
std::optional<std::vector<std::uint8_t>> paletteIndices(const QImage& image,
                                                        const win::Palette& palette) {
    if (palette.entries.empty() || palette.entries.size() > 256)
        return std::nullopt;
    std::unordered_map<QRgb, std::uint8_t> lookup;
    for (std::size_t i = palette.entries.size(); i-- > 0;) {
        const RGBQUAD& e = palette.entries[i];
        lookup[qRgb(e.rgbRed, e.rgbGreen, e.rgbBlue)] = static_cast<std::uint8_t>(i);
    }
    std::vector<std::uint8_t> indices;
    indices.reserve(static_cast<std::size_t>(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const auto it = lookup.find(row[x] | 0xFF000000u);
            if (it == lookup.end())
                return std::nullopt;
            indices.push_back(it->second);
        }
    }
    return indices;
}

} // namespace

void TBitmap::SaveToFile(const std::string& fileName) const {
    const int w = m_width;
    const int h = m_height;
    const std::optional<std::vector<std::uint8_t>> indices =
        m_palette && !m_image.isNull() ? paletteIndices(m_image, *m_palette) : std::nullopt;
    const WORD bits = indices ? 8 : 24;
    const std::size_t colors = indices ? m_palette->entries.size() : 0;
    const std::size_t rowBytes = win::dibRowBytes(w, bits);
    const std::size_t imageBytes = rowBytes * static_cast<std::size_t>(h);
    const std::size_t offBits =
        sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD);

    std::vector<std::uint8_t> out;
    out.reserve(offBits + imageBytes);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfSize = static_cast<DWORD>(offBits + imageBytes);
    file.bfOffBits = static_cast<DWORD>(offBits);
    put(out, file);
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(BITMAPINFOHEADER);
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = bits;
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(imageBytes);
    info.biXPelsPerMeter = 3780;
    info.biYPelsPerMeter = 3780;
    info.biClrUsed = static_cast<DWORD>(colors);
    put(out, info);
    for (std::size_t i = 0; i < colors; ++i) {
        RGBQUAD q = m_palette->entries[i];
        q.rgbReserved = 0;
        put(out, q);
    }
    // Rows bottom-up, each padded to 32 bits.
    std::vector<std::uint8_t> row(rowBytes, 0);
    for (int y = h - 1; y >= 0; --y) {
        std::fill(row.begin(), row.end(), 0);
        if (indices) {
            std::memcpy(row.data(), indices->data() + static_cast<std::size_t>(y) * w,
                        static_cast<std::size_t>(w));
        } else if (!m_image.isNull()) {
            const auto* src = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                row[3 * x] = static_cast<std::uint8_t>(qBlue(src[x]));
                row[3 * x + 1] = static_cast<std::uint8_t>(qGreen(src[x]));
                row[3 * x + 2] = static_cast<std::uint8_t>(qRed(src[x]));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }

    std::ofstream stream(fileName, std::ios::binary | std::ios::trunc);
    if (!stream)
        throw EFCreateError("Cannot create file " + fileName);
    stream.write(reinterpret_cast<const char*>(out.data()),
                 static_cast<std::streamsize>(out.size()));
    stream.close();
    if (!stream)
        throw EWriteError("Stream write error");
}

void TBitmap::LoadFromFile(const std::string& fileName) {
    QImage image;
    if (!image.load(QString::fromStdString(fileName)))
        throw EReadError("Cannot load bitmap " + fileName);
    setImage(image);
}

void TBitmap::LoadFromData(std::span<const std::uint8_t> data) {
    // Form files keep the file's length in front of it.
    if (data.size() > 4 && !(data[0] == 'B' && data[1] == 'M'))
        data = data.subspan(4);
    QImage image;
    if (!image.loadFromData(data.data(), static_cast<int>(data.size()), "BMP"))
        throw EReadError("Bitmap image is not valid");
    setImage(image);
}

} // namespace vcl
