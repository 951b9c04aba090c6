#include "platform/vcl/Clipbrd.h"

#include "platform/vcl/Graphics.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <vector>

namespace vcl {

namespace {

// The bitmap as the BMP file SaveToFile writes.
QByteArray bitmapFile(const TBitmap& bitmap) {
    std::vector<std::uint8_t> bytes;
    bitmap.SaveToStream([&](std::span<const std::uint8_t> piece) {
        bytes.insert(bytes.end(), piece.begin(), piece.end());
        return true;
    });
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

} // namespace

void TClipboard::Assign(TPersistent* Source) {
    const auto* bitmap = dynamic_cast<const TBitmap*>(Source);
    if (!bitmap || bitmap->Empty())
        throw EConvertError("Cannot assign this object to a TClipboard");
    const QByteArray bmp = bitmapFile(*bitmap);
    // Read back from the BMP, a palettized bitmap stays one: its PNG keeps the colour table.
    const QImage image = QImage::fromData(bmp, "BMP");
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    image.save(&pngBuffer, "PNG");

    auto data = std::make_unique<QMimeData>();
    data->setImageData(image);
    data->setData("image/png", png);
    data->setData("image/bmp", bmp);
    // The clipboard owns the data from here on.
    QGuiApplication::clipboard()->setMimeData(data.release(), QClipboard::Clipboard);
}

TClipboard* Clipboard() {
    static TClipboard clipboard;
    return &clipboard;
}

} // namespace vcl
