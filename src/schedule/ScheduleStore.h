// Loading the nine lists from the settings file and the main window's whole save.
#pragma once

#include "schedule/ScheduleList.h"
#include "schedule/SettingsFile.h"

#include <QPoint>

// Every data cell of the nine lists from its key, in the save order; missing keys give empty
// cells. The file is read once. False when it exists but is refused (not a regular file,
// too large, unreadable): the lists are then empty.
bool loadSchedule(const SettingsFile& settings, Schedule& schedule);

// The same from a file's content already read.
void loadSchedule(const ProfileFile::Snapshot& file, Schedule& schedule);

// MainForm Top, Left, then the 480 schedule keys in order, as one replacement of the file.
// Throws SettingsWriteError; the file then keeps its previous content.
void saveSchedule(SettingsFile& settings, QPoint mainWindowTopLeft, const Schedule& schedule);

// The save above as a batch (for benchmarks and for adding to).
SettingsFile::Batch scheduleBatch(QPoint mainWindowTopLeft, const Schedule& schedule);
