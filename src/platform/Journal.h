// The journal behind a write in place: written before the file, removed after it, and finished
// at the next start when a crash came in between. It lives in the user's state folder, named
// after the file's path.
#pragma once

#include "platform/AtomicReplace.h"

#include <QByteArray>

namespace AtomicFile {

// The write in place of target: the journal first, then the file, then the journal goes. False
// when anything refuses; the file then holds its old content (or the journal stays to finish it).
bool replaceInPlace(const Target& target, const QByteArray& content, const QByteArray& oldContent);

void removeJournal(const QByteArray& journal);

// At start, before anything reads the file: a journal left by a write in place that did not
// finish is put into the file, and temporary files left by killed saves are removed.
void finishInterruptedWrite(const Target& target);

// The journal that a write in place of target leaves while it runs (in the state folder, named
// after the file's path). Empty when the process has no state folder.
QByteArray journalPath(const QByteArray& target);

} // namespace AtomicFile
