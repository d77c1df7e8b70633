// The cost of one reminder tick (copy the rows, read `min` from a full settings file, the
// three passes) beside the cost of merely reading the file's bytes.
#include "FullSchedule.h"
#include "platform/Cp932.h"
#include "reminder/ReminderCheck.h"
#include "schedule/ScheduleList.h"
#include "schedule/ScheduleStore.h"
#include "schedule/SettingsFile.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A settings file as a busy user's: all 90 rows filled, the options, the window positions.
struct FullSettings {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("tivoket.INI"));
    Schedule schedule;
    std::unique_ptr<SettingsFile> settings;

    FullSettings() {
        fillEveryRow(schedule, [](int) { return Cp932::fromUtf8Literal("金曜ロードショー特別編"); });
        settings = std::make_unique<SettingsFile>(path);
        SettingsFile::Batch batch = scheduleBatch(QPoint(30, 30), schedule);
        batch.writeInteger("OPTION", "min", 10);
        batch.writeBool("OPTION", "StartUp", false);
        batch.writeString("OPTION", "Wave", Cp932::fromUtf8Literal("/home/user/サウンド/お知らせ.wav"));
        batch.writeBool("OPTION", "WavOnOff", false);
        batch.writeString("OPTION", "Prg", "/usr/bin/tvtime");
        batch.writeBool("OPTION", "PrgOnOff", false);
        batch.writeInteger("InputForm", "Top", 100);
        batch.writeInteger("InputForm", "Left", 100);
        settings->commit(batch);
    }
};

FullSettings& full() {
    static FullSettings f;
    return f;
}

void BM_WholeTick(benchmark::State& state) {
    FullSettings& f = full();
    tickEverySecond(state, f.schedule, *f.settings);
    state.counters["file_bytes"] = static_cast<double>(QFile(f.path).size());
}
BENCHMARK(BM_WholeTick)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_ReadFileBytesOnly(benchmark::State& state) {
    FullSettings& f = full();
    for (auto _ : state) {
        QFile file(f.path);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
}
BENCHMARK(BM_ReadFileBytesOnly)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// A tick after a ten-minute stall: the catch-up over the skipped seconds as well.
void BM_LateTick(benchmark::State& state) {
    FullSettings& f = full();
    const QDateTime start(QDate(2026, 12, 22), QTime(19, 0, 0));
    qint64 offset = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ReminderCheck check;
        check.tick(f.schedule, *f.settings, start.addSecs(offset));
        state.ResumeTiming();
        benchmark::DoNotOptimize(check.tick(f.schedule, *f.settings, start.addSecs(offset + 600)));
        offset += 3600;
    }
}
BENCHMARK(BM_LateTick)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
