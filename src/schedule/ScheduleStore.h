// Loading the nine lists from the settings file and the main window's whole save.
#pragma once

#include "schedule/ScheduleList.h"
#include "schedule/SettingsFile.h"

#include <QDateTime>
#include <QPoint>
#include <QString>

// Every data cell of the nine lists from its key, in the save order; missing keys give empty
// cells. The file is read once. False when it exists but is refused (not a regular file,
// too large, unreadable): the lists are then empty.
bool loadSchedule(const SettingsFile& settings, Schedule& schedule);

// The same from a file's content already read.
void loadSchedule(const ProfileFile::Snapshot& file, Schedule& schedule);

// MainForm Top, Left, then the 480 schedule keys in order, as one replacement of the file.
// Throws SettingsWriteError; the file then keeps its previous content.
void saveSchedule(SettingsFile& settings, QPoint mainWindowTopLeft, const Schedule& schedule);

// The save above as a batch, behind the keys of `first` (another window's, written with it).
SettingsFile::Batch scheduleBatch(QPoint mainWindowTopLeft, const Schedule& schedule,
                                  SettingsFile::Batch first = {});

// The main window's loads and whole saves of one run, which never write lists over rows the
// run never read. After a start whose load was refused (the lists stay empty), a whole save
// first loads the file again when it can be read now and the lists are still empty: nothing of
// the user's is lost, and the save writes the file's rows back. When the user has filled the
// empty lists meanwhile, the save goes to a rescue copy in the state folder instead (one per
// run, replaced by each later save), and the file stays as it is. A file still refused
// refuses the save as ever.
class ScheduleStore {
public:
    explicit ScheduleStore(SettingsFile& settings) : m_settings(settings) {}

    // The start's load; false when the file is there but refused.
    bool load(Schedule& schedule);

    enum class Saved { ToFile, ToRescueCopy };
    // The save of scheduleBatch(), `first` included, wherever it goes. Throws
    // SettingsWriteError when the file, or the rescue copy, refuses.
    Saved save(QPoint mainWindowTopLeft, Schedule& schedule, const QDateTime& now,
               const SettingsFile::Batch& first = {});

    // The rescue copy of this run's saves, once there is one (each save to it replaces it).
    const QString& rescueCopy() const { return m_rescueCopy; }
    // What the user is told of it.
    static QString rescueMessage(const QString& path, const QString& rescueCopy);

private:
    bool loadAgain(Schedule& schedule);
    Saved toRescueCopy(const SettingsFile::Batch& batch, const QDateTime& now);

    SettingsFile& m_settings;
    bool m_loadRefused = false;
    QString m_rescueCopy;
};
