// Writes the program icon as PNG files of the given square sizes, for the desktop's icon theme.
//
//   sonabind-icons OUTPUT_DIR SIZE...      writes OUTPUT_DIR/SIZExSIZE/apps/sonabind.png and the
//                                          project type's OUTPUT_DIR/SIZExSIZE/mimetypes/
//                                          application-x-sonabind-project.png
//
// The pictures stay text in the program's resources; this turns them into files at build time,
// so no image is kept in the repository. Each size is scaled from the nearest picture that is not
// larger (the 32 x 32 one above 32), pixel for pixel: a smoothed icon of hand-drawn pixels blurs.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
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

// A sheet of paper with its top right corner folded, and the program icon on it: the file
// manager's picture of a project file.
QImage ProjectTypeImage(const QImage& icon, int n)
{
    QImage out(n, n, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    const int left = n / 8;
    const int right = n - 1 - n / 8;
    const int bottom = n - 1;
    const int fold = std::max(2, n / 4);
    const QPolygon sheet({QPoint(left, 0), QPoint(right - fold, 0), QPoint(right, fold), QPoint(right, bottom),
                          QPoint(left, bottom)});
    painter.setPen(QColor(96, 96, 96));
    painter.setBrush(Qt::white);
    painter.drawPolygon(sheet);
    painter.setBrush(QColor(208, 208, 208));
    painter.drawPolygon(QPolygon({QPoint(right - fold, 0), QPoint(right - fold, fold), QPoint(right, fold)}));
    // Whole multiples of the picture's pixels keep its hand-drawn edges sharp.
    const int room = right - left - 1;
    const int scale = std::max(1, room / icon.width());
    const int side = std::min(room, icon.width() * scale);
    painter.drawImage(QRect((n - side) / 2, bottom - side - std::max(1, n / 16), side, side),
                      icon.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    painter.end();
    return out;
}

bool SavePng(const QImage& image, const QString& folder, const QString& name)
{
    const QString file = folder + "/" + name;
    if (QDir().mkpath(folder) && image.save(file, "PNG")) return true;
    std::fprintf(stderr, "sonabind-icons: cannot write %s\n", file.toLocal8Bit().constData());
    return false;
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
        const QString size_folder = QStringLiteral("%1/%2x%2").arg(top).arg(n);
        if (!SavePng(scaled, size_folder + "/apps", QStringLiteral("sonabind.png")) ||
            !SavePng(ProjectTypeImage(image, n), size_folder + "/mimetypes",
                     QStringLiteral("application-x-sonabind-project.png"))) {
            return 1;
        }
    }
    return 0;
}
