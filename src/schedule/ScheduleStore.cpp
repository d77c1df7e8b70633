// The nine lists to and from the settings file, in the one key order the file uses.
#include "schedule/ScheduleStore.h"

#include <array>

namespace {

// "3-ti": built once, shared by every save and load.
const QByteArray& keyOf(int row, Field field) {
    static const auto keys = [] {
        std::array<std::array<QByteArray, 8>, DataRows + 1> k;
        for (int r = 1; r <= DataRows; ++r)
            for (int f = 0; f < 8; ++f)
                k[static_cast<std::size_t>(r)][static_cast<std::size_t>(f)] =
                    QByteArray::number(r) + '-' + fieldName(static_cast<Field>(f));
        return k;
    }();
    return keys[static_cast<std::size_t>(row)][static_cast<std::size_t>(field)];
}

} // namespace

bool loadSchedule(const SettingsFile& settings, Schedule& schedule) {
    // One reading of the file serves all 480 keys.
    ProfileFile::Snapshot file;
    const bool refused = settings.load(file) == ProfileFile::Load::Refused;
    loadSchedule(file, schedule);
    return !refused;
}

void loadSchedule(const ProfileFile::Snapshot& file, Schedule& schedule) {
    // Each key by the same rules as any single read, with the empty text when it is missing.
    for (ListNo n = FirstList; n <= LastList; ++n) {
        ScheduleList& list = schedule.list(n);
        const std::vector<Field>& fields = fieldsOf(list.kind());
        for (int row = 1; row <= DataRows; ++row)
            for (std::size_t c = 0; c < fields.size(); ++c)
                list.setCell(row, static_cast<int>(c),
                             file.read(sectionOf(n), keyOf(row, fields[c])).value_or(QByteArray()));
    }
}

SettingsFile::Batch scheduleBatch(QPoint mainWindowTopLeft, const Schedule& schedule) {
    SettingsFile::Batch batch;
    batch.reserve(2 + 480);
    batch.writeInteger(QByteArrayLiteral("MainForm"), QByteArrayLiteral("Top"), mainWindowTopLeft.y());
    batch.writeInteger(QByteArrayLiteral("MainForm"), QByteArrayLiteral("Left"), mainWindowTopLeft.x());
    for (ListNo n = FirstList; n <= LastList; ++n) {
        const ScheduleList& list = schedule.list(n);
        const QByteArray section(sectionOf(n));
        const std::vector<Field>& fields = fieldsOf(list.kind());
        for (int row = 1; row <= DataRows; ++row)
            for (std::size_t c = 0; c < fields.size(); ++c)
                batch.writeString(section, keyOf(row, fields[c]), list.cell(row, static_cast<int>(c)));
    }
    return batch;
}

void saveSchedule(SettingsFile& settings, QPoint mainWindowTopLeft, const Schedule& schedule) {
    settings.commit(scheduleBatch(mainWindowTopLeft, schedule));
}
