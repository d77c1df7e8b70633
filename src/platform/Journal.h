// The journal behind a write in place: written before the file, removed after it, and finished
// at the next start when a crash came in between. It lives in the user's state folder, named
// after the file's path, and holds the file's identity and its content before and after, so
// that the next start can tell whether the file is still as the cut write left it.
//
// Only a journal that can be nobody else's is used: a regular file of the user's own, with no
// other name, in a state folder of the user's own that nobody else may write. Anything else is
// left alone. A journal whose file changed since (edited, replaced, removed) is never applied.
#pragma once

#include "platform/AtomicReplace.h"

#include <QByteArray>
#include <QString>

namespace AtomicFile {

// The write in place of target: the journal first, then the file, then the journal goes. False
// when anything refuses (a state folder that is not private included); the file then holds its
// old content (or the journal stays to finish it).
bool replaceInPlace(const Target& target, const QByteArray& content, const QByteArray& oldContent);

// Removes the journal of a file, when it is one of the user's own in a private state folder.
void removeJournal(const QByteArray& journal);

// What the start found of a write in place that did not finish.
struct Recovery {
    enum class Outcome {
        Nothing,   // no journal
        Finished,  // the file now holds the cut write's content; the journal is gone
        LeftAlone, // a journal not to be trusted, or one that cannot be finished now: kept as it is
        Stale,     // the file changed since the cut write: it stays as it is; content is to be
                   // set aside, then the journal discarded (discardJournal)
    };
    Outcome outcome = Outcome::Nothing;
    QByteArray journal; // its path
    QString problem;    // LeftAlone and Stale: what was found, in a few words
    QByteArray content; // Stale: what the cut write was writing
};

// At start, before anything reads the file: temporary files left by killed saves are removed,
// and a journal left by a write in place that did not finish is put into the file when the
// file is still as that write left it (as after one of its steps, or its old content with the
// change time the write found) and may be written. Else see Recovery.
Recovery finishInterruptedWrite(const Target& target);

// Removes a stale journal once its content is kept elsewhere.
void discardJournal(const Recovery& recovery);

// The journal that a write in place of target leaves while it runs (in the state folder, named
// after the file's path). Empty when the process has no state folder.
QByteArray journalPath(const QByteArray& target);

// The journal that a write in place of now over old, in the file target (its status as the write
// finds it), leaves.
QByteArray journalOf(const Target& target, const QByteArray& old, const QByteArray& now);

// What a journal holds: the file's path and identity, its change time as the write found it,
// the step the write goes in, and its content before and after the write.
struct JournalEntry {
    QByteArray path;
    QByteArray old;
    QByteArray content;
    qulonglong device = 0;
    qulonglong inode = 0;
    qulonglong step = 0;
    qulonglong changedSeconds = 0;
    qulonglong changedNanoseconds = 0;
};
QByteArray journalBytes(const JournalEntry& entry);
// Reads a journal's bytes, whatever they are; false for anything but a whole, undamaged journal.
bool readJournal(const QByteArray& bytes, JournalEntry& entry);

// What file is of a write in place of now over old in steps of step bytes (overwrite): Done,
// now itself; Cut, as the write left it after one of its steps (the new content up to a step's
// end, the old after it, or the new content before the cut to its length); Untouched, the old
// content and none of those; Other, anything else (a hand edit, a file shortened by hand).
enum class CutWrite { Done, Cut, Untouched, Other };

// A write killed before its first step copied anything has already stamped the file's change
// time; the old content with a change time this close after the journal's is taken for that.
// A change by hand comes later.
constexpr qint64 CutWriteStampSeconds = 2;
CutWrite cutWriteState(const QByteArray& file, const QByteArray& old, const QByteArray& now, qsizetype step);

} // namespace AtomicFile
