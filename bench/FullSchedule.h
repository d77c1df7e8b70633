// A busy user's timetable for the benchmarks: all 90 rows filled.
#pragma once

#include "platform/Cp932.h"
#include "schedule/ScheduleList.h"
#include "schedule/ScheduleStore.h"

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
