// Build tool: the program icon at the sizes an icon theme holds, scaled from one square picture.
//
//   IconSizes <picture> <output folder> <name> <size>...
//
// writes <output folder>/<size>x<size>/<name>.png for each size. Each pixel of a scaled icon is
// the average of the picture's area it covers: at whole multiples of the picture's size that is
// plain pixel doubling, and at other sizes only the pixels on the seams between two source pixels
// blend them.
#include <QDir>
#include <QImage>
#include <QString>
#include <iostream>
#include <numeric>
#include <stdexcept>
#include <string>

namespace {

// `picture` (square, premultiplied) scaled to `size` x `size` by area averaging: the picture is
// taken as magnified `up` times, then each output pixel averages a block of `down` x `down` of it.
QImage scaled(const QImage& picture, int size) {
    const int source = picture.width();
    const int common = std::gcd(source, size);
    const int up = size / common;
    const int down = source / common;
    const int count = down * down;
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < down; ++j)
                for (int i = 0; i < down; ++i) {
                    const QRgb p = picture.pixel((x * down + i) / up, (y * down + j) / up);
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                    sum[3] += qAlpha(p);
                }
            const auto mean = [&](int s) {
                return (s + count / 2) / count;
            };
            icon.setPixel(x, y, qRgba(mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3])));
        }
    return icon;
}

void writeIcons(int argc, char** argv) {
    const QImage read(QString::fromLocal8Bit(argv[1]));
    if (read.isNull() || read.width() != read.height())
        throw std::runtime_error(std::string("not a square picture: ") + argv[1]);
    const QImage::Format format =
        read.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage picture = read.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int n = 4; n < argc; ++n) {
        const int size = std::stoi(argv[n]);
        if (size <= 0)
            throw std::runtime_error(std::string("not a size: ") + argv[n]);
        const QString sizeFolder = folder + QStringLiteral("/%1x%1").arg(size);
        const QString path = sizeFolder + '/' + name + QStringLiteral(".png");
        if (!QDir().mkpath(sizeFolder) ||
            !scaled(picture, size).convertToFormat(format).save(path, "PNG"))
            throw std::runtime_error("cannot write " + path.toStdString());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: IconSizes <picture> <output folder> <name> <size>...\n";
        return 2;
    }
    try {
        writeIcons(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "IconSizes: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
