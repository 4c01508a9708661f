#pragma once
// The combo box the library creates for frames and toolbars. On Linux Qt's
// accessibility tree names a combo box by the value it shows, so a screen
// reader hears "5" and a test tool cannot find "the maximum executors box";
// this one is named by its accessible name and keeps the value as its value.

#include <QComboBox>

namespace Gadra {

class CNamedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CNamedComboBox(QWidget* parent = nullptr);
};

} // namespace Gadra
