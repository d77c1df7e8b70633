// Catches exceptions from event handlers and hands their message to the error display.
#include "widgets/ErrorDisplay.h"

#include "schedule/SettingsFile.h"

#include <cstdio>

namespace {
// The static is built on the first call, so a handler can be set before the application object
// exists.
std::function<void(const QString&)>& handler() {
    static std::function<void(const QString&)> h;
    return h;
}
} // namespace

TivoketApplication::TivoketApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TivoketApplication::setErrorHandler(std::function<void(const QString&)> h) {
    handler() = std::move(h);
}

void TivoketApplication::reportError(const QString& message) {
    // An empty handler, whether never set or set so, falls to stderr; calling it would throw
    // std::bad_function_call.
    if (handler())
        handler()(message);
    else
        std::fprintf(stderr, "tivoket: %s\n", message.toLocal8Bit().constData());
}

bool TivoketApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const SettingsWriteError& e) {
        reportError(e.message());
    } catch (const std::exception& e) {
        reportError(QString::fromLocal8Bit(e.what()));
    }
    // Reached only after a caught exception: the event is reported as not handled. A thrown type
    // matching neither catch still leaves notify.
    return false;
}
