// The application-wide error display: an exception escaping an event handler is shown in
// a message box and the program goes on (the event loop itself never sees it).
#pragma once

#include <QApplication>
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
