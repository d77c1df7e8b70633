// The nine lists to and from the settings file, in the one key order the file uses.
#include "schedule/ScheduleStore.h"

#include "platform/StateFolder.h"
#include "schedule/RescueCopy.h"

#include <QFile>

#include <cstdio>

#include <array>

namespace {

// "3-ti": built once, shared by every save and load.
const QByteArray& keyOf(int row, Field field) {
    // Built on the first call and kept until the program ends, so the returned references stay
    // valid.
    static const auto keys = [] {
        // One row more than needed, so that the row number is the index; the keys of row 0 stay
        // empty and are not to be asked for.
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
    // A missing file counts as loaded, with empty lists; only a refused one gives false. The lists
    // are filled from the snapshot in either case, so earlier contents do not survive a refusal.
    const bool refused = settings.load(file) == ProfileFile::Load::Refused;
    loadSchedule(file, schedule);
    return !refused;
}

// Overwrites every cell of rows 1 to 10, clearing those without a key; the captions in row 0 stay.
void loadSchedule(const ProfileFile::Snapshot& file, Schedule& schedule) {
    // Each key by the same rules as any single read, with the empty text when it is missing.
    for (ListNo n = FirstList; n <= LastList; ++n) {
        ScheduleList& list = schedule.list(n);
        // Column c holds fields[c]. scheduleBatch() uses the same mapping, and both must change
        // together or cells would be saved under another field's key.
        const std::vector<Field>& fields = fieldsOf(list.kind());
        for (int row = 1; row <= DataRows; ++row)
            for (std::size_t c = 0; c < fields.size(); ++c)
                list.setCell(row, static_cast<int>(c),
                             file.read(sectionOf(n), keyOf(row, fields[c])).value_or(QByteArray()));
    }
}

// The entries of first stay ahead of the window position and the lists, so one commit carries them
// all.
SettingsFile::Batch scheduleBatch(QPoint mainWindowTopLeft, const Schedule& schedule,
                                  SettingsFile::Batch first) {
    SettingsFile::Batch batch = std::move(first);
    batch.reserve(batch.entries().size() + 2 + 480);
    batch.writeInteger(QByteArrayLiteral("MainForm"), QByteArrayLiteral("Top"), mainWindowTopLeft.y());
    batch.writeInteger(QByteArrayLiteral("MainForm"), QByteArrayLiteral("Left"), mainWindowTopLeft.x());
    for (ListNo n = FirstList; n <= LastList; ++n) {
        const ScheduleList& list = schedule.list(n);
        const QByteArray section(sectionOf(n));
        const std::vector<Field>& fields = fieldsOf(list.kind());
        // Empty cells are written too, so that a programme the user removed does not keep its old
        // text in the file.
        for (int row = 1; row <= DataRows; ++row)
            for (std::size_t c = 0; c < fields.size(); ++c)
                batch.writeString(section, keyOf(row, fields[c]), list.cell(row, static_cast<int>(c)));
    }
    return batch;
}

void saveSchedule(SettingsFile& settings, QPoint mainWindowTopLeft, const Schedule& schedule) {
    settings.commit(scheduleBatch(mainWindowTopLeft, schedule));
}

// Remembers a refusal for save(), which must then not simply write these lists over rows that were
// never read.
bool ScheduleStore::load(Schedule& schedule) {
    m_loadRefused = !loadSchedule(m_settings, schedule);
    return !m_loadRefused;
}

namespace {

// Looks at rows 1 to 10 only; the captions in row 0 would otherwise make every list count as
// filled.
bool isEmpty(const Schedule& schedule) {
    for (ListNo n = FirstList; n <= LastList; ++n) {
        const ScheduleList& list = schedule.list(n);
        for (int row = 1; row <= DataRows; ++row)
            for (int c = 0; c < list.columns(); ++c)
                if (!list.cell(row, c).isEmpty())
                    return false;
    }
    return true;
}

} // namespace

// Makes up for a refused load, but only while the lists are empty, so nothing the user entered is
// replaced.
bool ScheduleStore::loadAgain(Schedule& schedule) {
    if (!isEmpty(schedule))
        return false;
    // Read into a snapshot first, so another refusal leaves the schedule untouched.
    ProfileFile::Snapshot file;
    if (m_settings.load(file) == ProfileFile::Load::Refused)
        return false;
    loadSchedule(file, schedule);
    m_loadRefused = false;
    return true;
}

// Commits directly unless the load was refused. In that case it first tries loadAgain(), which may
// fill schedule, and if that succeeds the rows just read are written back along with first.
ScheduleStore::Saved ScheduleStore::save(QPoint mainWindowTopLeft, Schedule& schedule, const QDateTime& now,
                                         const SettingsFile::Batch& first) {
    if (m_loadRefused && !loadAgain(schedule)) {
        ProfileFile::Snapshot file;
        // loadAgain() fails both for filled lists and for a file still refused, so the file's
        // state is read again to choose. After a rescue copy m_loadRefused stays true, and the
        // next save is checked the same way.
        switch (m_settings.load(file)) {
        case ProfileFile::Load::Ok: // rows this run never read, under lists the user has filled
            return toRescueCopy(scheduleBatch(mainWindowTopLeft, schedule, first), now);
        case ProfileFile::Load::Missing: // nothing left to write over
            m_loadRefused = false;
            break;
        case ProfileFile::Load::Refused: // refused by the save too, as ever
            break;
        }
    }
    m_settings.commit(scheduleBatch(mainWindowTopLeft, schedule, first));
    return Saved::ToFile;
}

// Writes the whole content the settings file would have had with the batch, and leaves that file
// alone.
ScheduleStore::Saved ScheduleStore::toRescueCopy(const SettingsFile::Batch& batch, const QDateTime& now) {
    QString problem;
    const QString folder = StateFolder::ensure(&problem);
    const QString copy = folder.isEmpty() ? QString()
                                          : RescueCopy::write(folder, m_settings.path(),
                                                              m_settings.contentWith(batch), now, &problem);
    // Neither place holds the save now, so the caller has to learn of it through the exception.
    if (copy.isEmpty())
        throw SettingsWriteError(m_settings.path());
    // Each later save of the run replaces the copy of the one before.
    if (m_rescueCopy.isEmpty() ||
        ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(m_rescueCopy).constData()) != 0)
        m_rescueCopy = copy;
    return Saved::ToRescueCopy;
}

QString ScheduleStore::rescueMessage(const QString& path, const QString& rescueCopy) {
    // Both paths go into one arg() call, so a "%2" inside the first path is not taken for a
    // placeholder.
    return QStringLiteral("%1 は起動時に読み込めなかったため、書き換えませんでした。\n"
                          "予定表は %2 に保存しました。")
        .arg(path, rescueCopy);
}
