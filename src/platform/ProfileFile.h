// The settings file as a Windows profile file: the rules of IniText over the file's present
// bytes.
//
// Every read reads the file's present bytes (no caching of content or values); the descriptor
// stays open between reads, and a replaced or changed file is opened afresh (KeptReader).
// Writes replace the whole file atomically (AtomicReplace): a temporary file in the same
// folder, flushed to disk, the old permissions kept, renamed over; in a folder that refuses the
// temporary file, in place behind a journal (Journal).
#pragma once

#include "platform/IniText.h"
#include "platform/Journal.h"
#include "platform/KeptReader.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

class ProfileFile {
public:
    static constexpr int MaxValueBytes = IniText::MaxValueBytes;
    using Entry = IniText::Entry;
    using Snapshot = IniText::Snapshot;

    enum class Load {
        Ok,
        Missing, // no file: every read gives its default
        Refused, // not a regular file, larger than the limit, or unreadable: read as empty
    };

    explicit ProfileFile(QString path);

    const QString& path() const { return m_path; }

    // The value of section/key by the rules of IniText::readFrom. nullopt when the file, the
    // section or the key is missing.
    std::optional<QByteArray> read(const QByteArray& section, const QByteArray& key) const;

    // The whole file once; out is empty unless Ok.
    Load load(Snapshot& out) const;

    // The file's bytes, by the rules every read keeps: Failed for a file behind another user's
    // link or in a folder that others may write, as for one that is no regular file or larger
    // than the limit. out is empty unless Ok.
    AtomicFile::ReadResult readBytes(QByteArray& out) const;

    // Writes one key (one replacement of the file). Returns false when the file system
    // refuses; the file is then exactly as it was.
    bool write(const QByteArray& section, const QByteArray& key, const QByteArray& value);

    // Writes all entries in order, as one replacement of the file. All or nothing. Refused
    // for a file without write permission (by its mode bits too), for a symbolic link that
    // belongs to another user than this one or root, for a file in a folder that others may
    // write, for content whose encoding cannot take the values (IniText::applyAllTo) and when
    // the file would grow past the size that reads accept.
    bool writeAll(const std::vector<Entry>& entries);

    // At start, before the first read: finishes a write in place that a crash interrupted and
    // removes the temporary files of killed saves (AtomicFile::finishInterruptedWrite).
    AtomicFile::Recovery finishInterruptedSave();

private:
    QString m_path;
    QByteArray m_nativePath;             // m_path in the file system's encoding
    mutable AtomicFile::Reader m_reader; // reads of the file: one stat, one fstat and one pread each
    // The memory of read()'s bytes, kept for the next read up to this size (its content is
    // never used again: every read fills it afresh).
    static constexpr qsizetype KeptBufferBytes = 256 * 1024;
    mutable QByteArray m_buffer;
};
