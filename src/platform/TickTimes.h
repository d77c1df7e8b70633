// Run times of the timer handlers as the program runs, kept only when the environment variable
// TIVOKET_TICK_TIMES names a file; the summary goes there when the last of its users goes.
// Without the variable nothing of this exists: the timers are wired straight to their handlers.
#pragma once

#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TickTimes {
public:
    // nullptr unless TIVOKET_TICK_TIMES is set; one record for the process, shared by every
    // handler that is measured (the reminder engine's, the main window's clock).
    static std::shared_ptr<TickTimes> fromEnvironment();

    explicit TickTimes(QString path);
    ~TickTimes(); // writes "name count median p90 max total" (µs) per handler

    template <class Handler> void measure(const char* name, Handler&& handler) {
        const auto start = std::chrono::steady_clock::now();
        handler();
        add(name, std::chrono::steady_clock::now() - start);
    }

private:
    void add(const char* name, std::chrono::steady_clock::duration took);

    QString m_path;
    std::map<std::string, std::vector<double>> m_micros;
};
