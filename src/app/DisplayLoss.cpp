// Qt writes its warning just before it ends the process, from inside its event processing:
// the handler cannot return to the loop, so it ends the process itself without running the
// destructors of objects still in use on the stack.
#include "app/DisplayLoss.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace {

QtMessageHandler g_previous = nullptr;
std::function<void()> g_release;

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_previous)
        g_previous(type, context, message);
    if (type != QtWarningMsg || !DisplayLossGuard::isDisplayLossReport(message))
        return;
    // Qt's Wayland plugin may report it from its event thread and the main thread at once:
    // the second waits here for the first to end the process, instead of ending it with 1.
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) {
        for (;;)
            ::pause();
    }
    if (g_release)
        g_release();
    std::fputs("tivoket: the display has gone; ending\n", stderr);
    std::fflush(nullptr);
    ::_exit(0);
}

} // namespace

bool DisplayLossGuard::isDisplayLossReport(const QString& message) {
    return message.startsWith(QLatin1String("The X11 connection broke")) ||
           message.startsWith(QLatin1String("The Wayland connection broke"));
}

DisplayLossGuard::DisplayLossGuard(std::function<void()> release) {
    g_release = std::move(release);
    g_previous = qInstallMessageHandler(handler);
}

DisplayLossGuard::~DisplayLossGuard() {
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
    g_release = nullptr;
}
