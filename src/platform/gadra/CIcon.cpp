/*
 * Loads icons from image files, drawing an SVG once per size and taking a bitmap as it is. A file
 * that cannot be read gives a null icon.
 */
#include "CIcon.h"

#include "GadraResource.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace Gadra {

QIcon LoadIconFile(const CUnicodeString& path)
{
    QIcon result;
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid())
            return result;
        for (int size : {16, 24, 32, 48}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            renderer.render(&painter, QRectF(0, 0, size, size));
            // Painting must end before the pixmap is handed to the icon.
            painter.end();
            result.addPixmap(pixmap);
        }
        return result;
    }
    QPixmap pixmap(path);
    if (!pixmap.isNull())
        result.addPixmap(pixmap);
    return result;
}

bool CIcon::LoadIcon(const CUnicodeString& name)
{
    const CUnicodeString path =
        FindResourceFile(QStringLiteral("images"), name, {QStringLiteral(".svg"), QStringLiteral(".png")});
    // A failed load replaces the earlier icon with a null one.
    icon = path.isEmpty() ? QIcon() : LoadIconFile(path);
    return !icon.isNull();
}

} // namespace Gadra
