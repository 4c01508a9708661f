/*
 * Cuts a strip of square images into separate icons, from an SVG by moving its view box and from a
 * bitmap by copying tiles. The strip's height sets the tile width, so the number of images follows
 * from its proportions.
 */
#include "CImageList.h"

#include "GadraResource.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <cmath>

namespace Gadra {

bool CImageList::LoadBitmap(const CUnicodeString& name, int size)
{
    // The old images go first, so a failed load leaves the list empty.
    images.clear();
    imageSize = size;
    const CUnicodeString path =
        FindResourceFile(QStringLiteral("images"), name, {QStringLiteral(".svg"), QStringLiteral(".png")});
    if (path.isEmpty())
        return false;
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid())
            return false;
        const QRectF box = renderer.viewBoxF();
        if (box.height() <= 0)
            return false;
        // A view box of 64 by 16 gives four images. Rounding absorbs small inaccuracies in the
        // box, and a narrow one still gives one image.
        const int count = std::max(1, static_cast<int>(std::lround(box.width() / box.height())));
        for (int i = 0; i < count; ++i) {
            QIcon icon;
            for (int scale : {1, 2}) {
                // Each image is drawn at normal and double size, 16 and 32 pixels for size 16, for
                // high-density screens.
                const int pixels = size * scale;
                QPixmap pixmap(pixels, pixels);
                pixmap.fill(Qt::transparent);
                QPainter painter(&pixmap);
                renderer.setViewBox(QRectF(box.left() + i * box.height(), box.top(), box.height(), box.height()));
                renderer.render(&painter, QRectF(0, 0, pixels, pixels));
                painter.end();
                icon.addPixmap(pixmap);
            }
            images.append(icon);
        }
        renderer.setViewBox(box);
        return true;
    }
    const QPixmap strip(path);
    if (strip.isNull() || strip.height() <= 0)
        return false;
    const int tile = strip.height();
    // Only whole tiles are taken: a strip of 70 by 16 gives four images and its last 6 pixels are
    // dropped.
    for (int x = 0; x + tile <= strip.width(); x += tile)
        images.append(QIcon(strip.copy(x, 0, tile, tile)));
    return true;
}

int CImageList::Add(const QIcon& icon)
{
    images.append(icon);
    return static_cast<int>(images.size()) - 1;
}

QIcon CImageList::GetIcon(int index) const
{
    return index >= 0 && index < images.size() ? images.at(index) : QIcon();
}

QIcon CImageList::GetIconWithDisabled(int index, const CImageList& disabled) const
{
    // A copy is extended, so the list's own icon keeps its look. Without a matching disabled image
    // Qt derives the grey look itself.
    QIcon icon = GetIcon(index);
    const QIcon gray = disabled.GetIcon(index);
    if (icon.isNull() || gray.isNull())
        return icon;
    for (int scale : {1, 2}) {
        const int pixels = imageSize * scale;
        icon.addPixmap(gray.pixmap(pixels, pixels), QIcon::Disabled);
    }
    return icon;
}

} // namespace Gadra
