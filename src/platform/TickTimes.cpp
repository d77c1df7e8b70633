// Handler run times for the cost-of-waiting benchmark, summed up when the program ends.
#include "platform/TickTimes.h"

#include <QFile>

#include <algorithm>

std::shared_ptr<TickTimes> TickTimes::fromEnvironment() {
    const QString path = qEnvironmentVariable("TIVOKET_TICK_TIMES");
    if (path.isEmpty())
        return nullptr;
    // Two records of the same file would each write it over the other's at the end.
    static std::weak_ptr<TickTimes> shared;
    std::shared_ptr<TickTimes> times = shared.lock();
    if (!times) {
        times = std::make_shared<TickTimes>(path);
        shared = times;
    }
    return times;
}

TickTimes::TickTimes(QString path) : m_path(std::move(path)) {}

void TickTimes::add(const char* name, std::chrono::steady_clock::duration took) {
    std::vector<double>& v = m_micros[name];
    if (v.size() < 1000000) // a day and a half of ticks; then the run is long enough
        v.push_back(std::chrono::duration<double, std::micro>(took).count());
}

TickTimes::~TickTimes() {
    QFile out(m_path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (auto& entry : m_micros) {
        const std::string& name = entry.first;
        auto& v = entry.second; // a named reference: the lambda below captures it
        if (v.empty())
            continue;
        std::sort(v.begin(), v.end());
        const auto at = [&v](double q) {
            return v[std::min(v.size() - 1, static_cast<std::size_t>(q * v.size()))];
        };
        double total = 0;
        for (const double micros : v)
            total += micros;
        out.write(QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                      .arg(QString::fromStdString(name))
                      .arg(v.size())
                      .arg(at(0.5), 0, 'f', 1)
                      .arg(at(0.9), 0, 'f', 1)
                      .arg(v.back(), 0, 'f', 1)
                      .arg(total, 0, 'f', 1)
                      .toUtf8());
    }
}
