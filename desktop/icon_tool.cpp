// Writes the program icon as PNG files of the given square sizes, for the desktop's icon theme.
//
//   sonabind-icons OUTPUT_DIR SIZE...      writes OUTPUT_DIR/SIZExSIZE/apps/sonabind.png
//
// The pictures stay text in the program's resources; this turns them into files at build time,
// so no image is kept in the repository. Each size is scaled from the nearest picture that is not
// larger (the 32 x 32 one above 32), pixel for pixel: a smoothed icon of hand-drawn pixels blurs.
#include <QDir>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "resources/program_pictures.h"

namespace {

bool PictureImage(const PALETTE_PICTURE& picture, QImage* image)
{
    std::vector<uint32_t> pixels;
    if (!ExpandPicture(picture, pixels))
        return false;
    QImage out(picture.width, picture.height, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < picture.width; ++x)
            row[x] = pixels[size_t(y) * size_t(picture.width) + size_t(x)];
    }
    *image = out;
    return true;
}

// The largest picture not above size, or the smallest one when all are larger.
const PALETTE_PICTURE* SourcePicture(int size)
{
    const PALETTE_PICTURE* best = nullptr;
    const PALETTE_PICTURE* smallest = nullptr;
    for (const PALETTE_PICTURE& p : ProgramIconPictures()) {
        if (!smallest || p.width < smallest->width)
            smallest = &p;
        if (p.width <= size && (!best || p.width > best->width))
            best = &p;
    }
    return best ? best : smallest;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: sonabind-icons OUTPUT_DIR SIZE...\n", stderr);
        return 2;
    }
    const QString top = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        long size = std::strtol(argv[i], &end, 10);
        if (!end || *end != '\0' || size < 1 || size > 1024) {
            std::fprintf(stderr, "sonabind-icons: %s is not a size from 1 to 1024\n", argv[i]);
            return 2;
        }
        const PALETTE_PICTURE* picture = SourcePicture(int(size));
        QImage image;
        if (!picture || !PictureImage(*picture, &image)) {
            std::fputs("sonabind-icons: the icon pictures cannot be read\n", stderr);
            return 1;
        }
        const int n = int(size);
        QImage scaled = image.scaled(n, n, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(top).arg(n);
        const QString file = folder + QStringLiteral("/sonabind.png");
        if (!QDir().mkpath(folder) || !scaled.save(file, "PNG")) {
            std::fprintf(stderr, "sonabind-icons: cannot write %s\n", file.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
