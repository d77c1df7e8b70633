// What the benchmarks share: a busy user's timetable (all 90 rows filled), and the
// once-a-second check run over it.
#pragma once

#include "platform/Clock.h"
#include "platform/Cp932.h"
#include "reminder/ReminderCheck.h"
#include "schedule/ScheduleList.h"
#include "schedule/ScheduleStore.h"
#include "schedule/SettingsFile.h"

#include <QDateTime>
#include <benchmark/benchmark.h>

#include <functional>

// Fills every row of every list; titleOf gives the title of a row number.
inline void fillEveryRow(Schedule& schedule, const std::function<QByteArray(int row)>& titleOf) {
    for (ListNo n = FirstList; n <= LastList; ++n) {
        ScheduleList& list = schedule.list(n);
        for (int row = 1; row <= DataRows; ++row) {
            const auto put = [&](Field f, const QByteArray& text) {
                if (const auto column = columnOf(list.kind(), f))
                    list.setCell(row, *column, text);
            };
            put(Field::ap, row % 2 ? "PM" : "AM");
            put(Field::hh, QByteArray::number(row));
            put(Field::mm, QByteArray::number(row * 5));
            put(Field::ti, titleOf(row));
            put(Field::ch, Cp932::fromUtf8Literal("日本テレビ"));
            put(Field::da, QByteArray::number(row * 3));
            put(Field::fr, Cp932::fromUtf8Literal("月"));
            put(Field::en, Cp932::fromUtf8Literal("土"));
        }
    }
}

// One whole check per iteration, a second apart, with the program's own clock reading: local
// fields and the epoch second of one instant. A UTC date-time stands in for the local one, so
// that stepping it costs no conversion.
inline void tickEverySecond(benchmark::State& state, const Schedule& schedule, const SettingsFile& settings) {
    ReminderCheck check;
    QDateTime now(QDate(2026, 12, 22), QTime(19, 0, 0), Qt::UTC);
    for (auto _ : state) {
        const Clock::Reading reading{now.date(), now.time(), now.toSecsSinceEpoch()};
        benchmark::DoNotOptimize(check.tick(schedule, settings, reading));
        now = now.addSecs(1);
    }
}
