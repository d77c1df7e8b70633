// Start-up: the single-instance lock, the real backends, the main window (the others come later), the loop.
#include "app/Startup.h"

#include "Version.h"
#include "app/DisplayLoss.h"
#include "app/TaskbarHint.h"
#include "desktop/CanberraSound.h"
#include "desktop/ColourScheme.h"
#include "desktop/DBusNotices.h"
#include "desktop/DBusPower.h"
#include "desktop/DesktopShell.h"
#include "desktop/HelpWindow.h"
#include "desktop/InstanceLock.h"
#include "desktop/QtDialogs.h"
#include "desktop/QtJapanese.h"
#include "desktop/QtNotifyArea.h"
#include "desktop/SessionWatch.h"
#include "desktop/TimerfdWake.h"
#include "platform/Services.h"
#include "platform/SystemClock.h"
#include "schedule/SettingsFile.h"
#include "widgets/ErrorDisplay.h"
#include "widgets/HelpKey.h"
#include "windows/Forms.h"
#include "windows/MainWindow.h"
#include "windows/WindowSet.h"

#include <QFileInfo>
#include <QFont>
#include <QIcon>

#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The help window, made when help is first asked for: its text browser lays out a document
// at once, which would load the fonts at start-up, before the notification-area icon.
class HelpOnDemand final : public HelpService {
public:
    void showContents() override { window().showContents(); }
    void showTopic(int helpContext) override { window().showTopic(helpContext); }

private:
    HelpWindow& window() {
        if (!m_window)
            m_window = std::make_unique<HelpWindow>();
        return *m_window;
    }
    std::unique_ptr<HelpWindow> m_window;
};

// Qt's font database, as it goes with the application, asks fontconfig for its current
// configuration, and fontconfig loads the system's (its files and its whole font list) to
// answer when nothing has asked before: a program that never showed a text would spend its
// last second, at the session's end, loading fonts. Made right after the application, so that
// it goes right before it: from then on an empty configuration stands in, a folder without a
// configuration file in it (fontconfig resolves a name to its real path, so a file of the
// process's own would not do). fontconfig reads FONTCONFIG_FILE only when it loads a
// configuration, so one already in use stays as it is.
class NoFontsLoadedAtTheEnd {
public:
    NoFontsLoadedAtTheEnd() = default;
    NoFontsLoadedAtTheEnd(const NoFontsLoadedAtTheEnd&) = delete;
    NoFontsLoadedAtTheEnd& operator=(const NoFontsLoadedAtTheEnd&) = delete;
    ~NoFontsLoadedAtTheEnd() { qputenv("FONTCONFIG_FILE", "/proc/self/fdinfo"); }
};

} // namespace

int runTivoket(int argc, char** argv) {
    // What a started program gets: the environment as the user gave it, before this program
    // sets anything for itself (TZ, the platform plugin).
    std::vector<QByteArray> startEnvironment = DesktopShell::environmentNow();
    // A second start ends here, before it opens a window or touches the settings file.
    InstanceLock lock;
    switch (lock.tryLock()) {
    case InstanceLock::Result::HeldByAnother:
        return 0;
    case InstanceLock::Result::Unavailable:
        // As when the system refuses the guard: the program runs, but the user is told.
        std::fprintf(stderr, "tivoket: %s: running without the single-instance guard\n",
                     lock.problem().toLocal8Bit().constData());
        break;
    case InstanceLock::Result::Acquired:
        break;
    }

    // Before any thread starts: it sets TZ.
    SystemClock::pinLocalZone();

    // A save that runs into the user's file-size limit must fail with the settings error,
    // not kill the program.
    ::signal(SIGXFSZ, SIG_IGN);

    // On a Wayland desktop run through its X server when there is one: only there can the
    // windows stand where they were left, come up centred and stay above other windows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    const QByteArray sessionAddress = SessionWatch::keepToolkitOutOfSession();
    TivoketApplication app(argc, argv);
    const NoFontsLoadedAtTheEnd noFontsAtTheEnd;
    SessionWatch::giveBackSessionAddress(sessionAddress);
    const DisplayLossGuard displayLoss([&lock] { lock.release(); });
    QCoreApplication::setApplicationName(QStringLiteral("Tivoket"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TIVOKET_SHORT_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(TIVOKET_APP_ID));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setWindowIcon(TForm1::programIcon());
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), {QStringLiteral("IPAPGothic")});
    // Qt's own texts (the file-open dialog, the edit fields' menu) in Japanese like the rest.
    if (!installQtJapanese(app))
        std::fprintf(stderr,
                     "tivoket: Qt's Japanese translation is not installed; Qt's own texts stay English\n");
    installTaskbarHint(app);
    // Before the first window: the windows' fixed-colour rules read the palette they are made with.
    ColourScheme colourScheme;
    colourScheme.follow();

    SettingsFile settings(settingsPathForThisProcess());
    // Under the lock, so no other instance is writing; before the first window reads the file.
    const SettingsFile::InterruptedSave interrupted = settings.finishInterruptedSave();
    for (const QString& problem : interrupted.problems)
        std::fprintf(stderr, "tivoket: %s\n", problem.toLocal8Bit().constData());
    SystemClock clock;
    CanberraSound sound;
    DesktopShell shell(std::move(startEnvironment), QFileInfo(settings.path()).absolutePath());
    DBusPower power;
    QtNotifyArea notify;
    DBusNotices notices(QStringLiteral("Tivoket"), QStringLiteral(TIVOKET_APP_ID), TForm1::programIcon());
    HelpOnDemand help;
    QtDialogs dialogs;
    TimerfdWake wake;
    Services services{settings, clock, sound, shell, power, notify, notices, help, dialogs, wake};
    installHelpKey(app, help);
    TivoketApplication::setErrorHandler(
        [&dialogs](const QString& message) { dialogs.error(nullptr, message); });
    // Watching from before the first window on, so that a SIGTERM during start-up waits in
    // the pipe for the loop instead of killing the program unsaved.
    Forms forms;
    bool terminated = false;
    int terminateCode = 0;
    SessionWatch session(
        [&forms](const std::function<bool()>& mayShowError) {
            return !forms.Form1 || forms.Form1->commitSession(mayShowError);
        },
        [&forms, &terminated, &terminateCode] {
            if (terminated || (forms.Form1 && forms.Form1->hasEnded()))
                return;
            terminated = true;
            if (forms.Form1)
                terminateCode = forms.Form1->endSession();
            QCoreApplication::exit(terminateCode);
        },
        [&forms, &terminated, &terminateCode, &session] {
            terminated = true;
            // After the save for the session's end a signal (the session's own end of its
            // processes) writes only what changed since.
            if (forms.Form1)
                terminateCode =
                    session.sessionEnding() ? forms.Form1->endSession() : forms.Form1->terminate();
            // exit(), not quit(): quit() does nothing outside exec(), as in a modal box
            // shown while the windows are created; exit() ends every running loop.
            QCoreApplication::exit(terminateCode);
        });

    // Each window may look up the ones made before it while it is created. An error while
    // they are made is shown and ends the program, as nothing could run without them.
    WindowSet windows;
    try {
        windows.create(forms, services);
    } catch (const SettingsWriteError& e) {
        forms = Forms{};
        dialogs.error(nullptr, e.message());
        return 1;
    } catch (const std::exception& e) {
        forms = Forms{};
        dialogs.error(nullptr, QString::fromLocal8Bit(e.what()));
        return 1;
    }

    // The file was changed after a cut save: the user learns where that save's content went,
    // once the icon and the first check are there (the box waits for nobody).
    if (!interrupted.rescueCopy.isEmpty())
        forms.Form1->informAtStart(
            SettingsFile::staleJournalMessage(settings.path(), interrupted.rescueCopy));
    QObject::connect(forms.Form1, &TForm1::ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // A signal handled inside a modal box of a window's creation ended that box's loop only.
    if (terminated || forms.Form1->hasEnded())
        return terminateCode;
    const int rc = QCoreApplication::exec();
    TivoketApplication::setErrorHandler({});
    // The queued quit of the main window's end may come after the signal's exit code.
    return terminated ? terminateCode : rc;
}
