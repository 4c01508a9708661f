#pragma once
// Small behaviours of edit boxes the windows share.

class QLineEdit;

namespace Gadra {

// Esc in the box clears it (and goes no further, so a dialog stays open);
// an empty box lets Esc through.
void ClearOnEscape(QLineEdit& edit);

} // namespace Gadra
