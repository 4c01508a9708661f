#pragma once
// Resources of the registered resource modules (KObj::AddResourcePrefix),
// found by folder and name: dialog templates "ui/<name>.ui", menus,
// accelerator tables and toolbars "menus/<name>.json", bitmaps and icons
// "images/<name>.svg" or ".png". A numeric resource is named by its decimal
// number ("menus/100.json", "images/100.svg").

#include "GadraDefs.h"

#include <QByteArray>
#include <QJsonObject>

namespace Gadra {

// The path of the first module that has <folder>/<name><ext> for one of
// the extensions, or empty.
CUnicodeString FindResourceFile(const CUnicodeString& folder, const CUnicodeString& name,
                                const KObj::CArray<CUnicodeString>& extensions);
// The JSON object of "menus/<name>.json"; a missing or malformed resource is
// an internal error (the resource module is part of the program).
QJsonObject LoadJsonResource(const CUnicodeString& name);
bool HasJsonResource(const CUnicodeString& name);
// The text of a resource text: a message identifier through the catalogue;
// an identifier without a text shows as itself.
CUnicodeString ResourceText(const CUnicodeString& text);

} // namespace Gadra
