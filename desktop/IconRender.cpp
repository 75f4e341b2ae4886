// Renders an SVG picture as a square image of a given size: a PNG file (for
// the hicolor icon theme), or with OUT ending in ".argb" the bare pixels,
// premultiplied 32-bit ARGB in this machine's byte order, row after row (for
// pictures compiled into the program, shown without decoding anything). Runs
// at build time under the offscreen platform.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ICON.svg SIZE OUT.png|OUT.argb\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const int size = std::atoi(argv[2]);
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    reader.setScaledSize(QSize(size, size));
    const QImage image = reader.read();
    if (image.isNull() || size <= 0) {
        std::fprintf(stderr, "%s: cannot render %s: %s\n", argv[0], argv[1], qPrintable(reader.errorString()));
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[3]);
    if (out.endsWith(QLatin1String(".argb"))) {
        const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QFile file(out);
        bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (int y = 0; written && y < pixels.height(); ++y) {
            const qint64 row = qint64(pixels.width()) * 4;
            written = file.write(reinterpret_cast<const char*>(pixels.constScanLine(y)), row) == row;
        }
        if (!written || !file.flush()) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
            return 1;
        }
        return 0;
    }
    if (!image.convertToFormat(QImage::Format_ARGB32).save(out, "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
