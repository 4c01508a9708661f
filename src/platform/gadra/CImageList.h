#pragma once
// An image list: images of one size cut from a strip in the resource module
// ("images/<name>.svg" or ".png", the images side by side, each as wide as
// the strip is high), plus icons appended one by one.

#include "CIcon.h"

namespace Gadra {

class CImageList {
public:
    CImageList() = default;

    // Replaces the list with the strip's images; false when the module has
    // no such bitmap.
    bool LoadBitmap(const CUnicodeString& name, int imageSize = 16);
    // Appends; returns the new image's index.
    int Add(const QIcon& icon);
    int Add(const CIcon& icon) { return Add(icon.GetQIcon()); }
    void RemoveAll() { images.clear(); }

    int GetImageCount() const { return static_cast<int>(images.size()); }
    int GetImageSize() const { return imageSize; }
    // A null icon for an index out of range.
    QIcon GetIcon(int index) const;
    // The image with the disabled list's image of the same index as its
    // disabled look.
    QIcon GetIconWithDisabled(int index, const CImageList& disabled) const;
    const KObj::CArray<QIcon>& GetIcons() const { return images; }

private:
    KObj::CArray<QIcon> images;
    int imageSize = 16;
};

} // namespace Gadra
