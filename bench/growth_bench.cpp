// How the tick, a whole save and the start-up's load grow with the settings file's size:
// files of 10 KB, 1 MB and 10 MB, a full timetable between two sections the program does not
// know. Each figure should grow no faster than the file.
#include "FullSchedule.h"
#include "platform/Cp932.h"
#include "schedule/Options.h"
#include "schedule/ScheduleList.h"
#include "schedule/ScheduleStore.h"
#include "schedule/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr qint64 Sizes[] = {10 * 1024, 1024 * 1024, 10 * 1024 * 1024};

Schedule fullSchedule() {
    Schedule s;
    fillEveryRow(
        s, [](int row) { return Cp932::fromUtf8Literal("金曜ロードショー") + QByteArray::number(row); });
    return s;
}

QByteArray padding(const char* section, qint64 bytes) {
    QByteArray out = QByteArray("[") + section + "]\r\n";
    for (int i = 1; out.size() < bytes; ++i)
        out += "note" + QByteArray::number(i).rightJustified(6, '0') +
               "=0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRST\r\n";
    return out;
}

// A settings file of about `size` bytes: padding, the timetable and options, padding.
struct Sized {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/tivoket-growth-XXXXXX")};
    QString path = dir.filePath(QStringLiteral("tivoket.INI"));
    Schedule schedule = fullSchedule();
    std::unique_ptr<SettingsFile> settings;
    qint64 bytes = 0;

    explicit Sized(qint64 size) {
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return;
        }
        settings = std::make_unique<SettingsFile>(path);
        SettingsFile::Batch batch = scheduleBatch(QPoint(30, 30), schedule);
        batch.writeString("OPTION", "min", "10");
        batch.writeBool("OPTION", "StartUp", true);
        settings->commit(batch);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QByteArray middle = f.readAll();
        f.close();
        const qint64 pad = std::max<qint64>(0, (size - middle.size()) / 2);
        const QByteArray content = (pad > 0 ? padding("Notes before", pad) : QByteArray()) + middle +
                                   (pad > 0 ? padding("Notes after", pad) : QByteArray());
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(content);
        bytes = content.size();
    }
};

Sized& fixture(int index) {
    static std::map<int, std::unique_ptr<Sized>> made;
    auto& f = made[index];
    if (!f)
        f = std::make_unique<Sized>(Sizes[index]);
    return *f;
}

void setCounters(benchmark::State& state, const Sized& f) {
    state.counters["file_KB"] = static_cast<double>(f.bytes) / 1024.0;
    // Time per KB of file: the same figure at every size means linear growth.
    state.counters["per_KB"] =
        benchmark::Counter(static_cast<double>(f.bytes) / 1024.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Tick(benchmark::State& state) {
    Sized& f = fixture(static_cast<int>(state.range(0)));
    tickEverySecond(state, f.schedule, *f.settings);
    setCounters(state, f);
}
BENCHMARK(Tick)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime();

void WholeSave(benchmark::State& state) {
    Sized& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state)
        saveSchedule(*f.settings, QPoint(30, 30), f.schedule);
    setCounters(state, f);
}
// Repeated, medians only: one save that meets a slow disk flush must not stand for the size.
BENCHMARK(WholeSave)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// What the main window's creation reads: its position, StartUp, the 480 schedule keys.
void StartupLoad(benchmark::State& state) {
    Sized& f = fixture(static_cast<int>(state.range(0)));
    Schedule loaded;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.settings->readInteger("MainForm", "Top", 30));
        benchmark::DoNotOptimize(f.settings->readInteger("MainForm", "Left", 30));
        benchmark::DoNotOptimize(Options::read(*f.settings).startUp);
        loadSchedule(*f.settings, loaded);
    }
    setCounters(state, f);
}
BENCHMARK(StartupLoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
