#pragma once
// An icon from the resource module ("images/<name>.svg" or ".png"); SVG
// icons are rendered at 16, 24, 32 and 48 pixels so they stay crisp.

#include "GadraDefs.h"

#include <QIcon>

namespace Gadra {

class CIcon {
public:
    CIcon() = default;
    explicit CIcon(const QIcon& icon) : icon(icon) {}

    // False when the module has no such icon.
    bool LoadIcon(const CUnicodeString& name);
    bool LoadIcon(int resourceId) { return LoadIcon(QString::number(resourceId)); }
    bool IsNull() const { return icon.isNull(); }
    const QIcon& GetQIcon() const { return icon; }

private:
    QIcon icon;
};

// Renders an image file (SVG or bitmap) into an icon.
QIcon LoadIconFile(const CUnicodeString& path);

} // namespace Gadra
