// The application-wide error display: an exception escaping an event handler is shown in
// a message box and the program goes on (the event loop itself never sees it).
#pragma once

#include "schedule/SettingsFile.h"

#include <QApplication>
#include <exception>
#include <functional>

class TivoketApplication : public QApplication {
    Q_OBJECT
public:
    TivoketApplication(int& argc, char** argv);

    // Receives the message of every escaped exception. Default: print to stderr.
    static void setErrorHandler(std::function<void(const QString&)> handler);
    static void reportError(const QString& message);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs a settings save for an event handler: a refused write goes to the error display here,
// so the exception never unwinds through the toolkit's frames. Returns whether it succeeded.
template <class Save> bool saveReportingErrors(Save&& save) {
    try {
        save();
        return true;
    } catch (const SettingsWriteError& e) {
        TivoketApplication::reportError(e.message());
        return false;
    }
}

// Runs work for an event handler with every error it throws going to the error display here,
// as the display would show one escaping the handler. Returns whether it succeeded.
template <class Work> bool runReportingErrors(Work&& work) {
    try {
        work();
        return true;
    } catch (const SettingsWriteError& e) {
        TivoketApplication::reportError(e.message());
    } catch (const std::exception& e) {
        TivoketApplication::reportError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
