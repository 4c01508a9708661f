#pragma once
// The QApplication of a Gadra program. Its notify is the last-resort
// backstop: an exception that got past the guards still reaches the
// application's exception handler instead of Qt's frames.

#include <QApplication>

namespace Gadra {

class CGadraApplication : public QApplication {
public:
    CGadraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace Gadra
