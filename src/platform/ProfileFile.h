// The Windows profile-file (INI) reader and writer over raw CP932 bytes.
//
// Sections and keys match without regard to ASCII case; the first match wins. Every read
// reads the file's present bytes (no caching of content or values); the descriptor stays
// open between reads, and a replaced or changed file is opened afresh (AtomicFile::Reader).
// Writes replace the whole file atomically (AtomicFile): a temporary file in the same folder,
// flushed to disk, the old permissions kept, renamed over; in a folder that refuses the
// temporary file, in place behind a journal.
//
// Every read and write costs time linear in the file's size, whatever its shape.
//
// A file that begins with the UTF-16LE byte order mark FF FE (saved as "Unicode" by a
// Windows editor) is read and written in UTF-16LE: names and values are converted to and
// from CP932 on the way, and it keeps its BOM and its encoding. A character CP932 cannot
// hold reads as '?' in a value; its line keeps the character as long as that key is written
// with the value it reads as (a whole save of unchanged rows leaves it alone). A line that
// is not written keeps every byte.
#pragma once

#include "platform/AtomicFile.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class ProfileFile {
public:
    // Longest value a read returns, in bytes (the reader's buffer holds 1024 with the NUL).
    static constexpr int MaxValueBytes = 1023;

    struct Entry {
        QByteArray section;
        QByteArray key;
        QByteArray value;
    };

    // The file's content read once, for many reads by the rules of read() (start-up's load).
    class Snapshot {
    public:
        Snapshot(); // an empty file: every read gives nullopt
        explicit Snapshot(QByteArray fileBytes);
        ~Snapshot();
        Snapshot(Snapshot&&) noexcept;
        Snapshot& operator=(Snapshot&&) noexcept;

        std::optional<QByteArray> read(const QByteArray& section, const QByteArray& key) const;

    private:
        struct Impl;
        std::unique_ptr<Impl> m_impl;
    };

    enum class Load {
        Ok,
        Missing, // no file: every read gives its default
        Refused, // not a regular file, larger than the limit, or unreadable: read as empty
    };

    explicit ProfileFile(QString path);

    const QString& path() const { return m_path; }

    // The value of section/key: trimmed of blanks and tabs, one pair of matching quotes
    // removed, cut to MaxValueBytes. nullopt when the file, the section or the key is missing.
    std::optional<QByteArray> read(const QByteArray& section, const QByteArray& key) const;

    // The whole file once; out is empty unless Ok.
    Load load(Snapshot& out) const;

    // Writes one key (one replacement of the file). Returns false when the file system
    // refuses; the file is then exactly as it was.
    bool write(const QByteArray& section, const QByteArray& key, const QByteArray& value);

    // Writes all entries in order, as one replacement of the file. All or nothing. Refused
    // for a file without write permission (by its mode bits too) and for a symbolic link that
    // belongs to another user than this one or root.
    bool writeAll(const std::vector<Entry>& entries);

    // At start, before the first read: finishes a write in place that a crash interrupted and
    // removes the temporary files of killed saves.
    void finishInterruptedSave();

    // Pure form of the same rules, for tests and benchmarks.
    static std::optional<QByteArray> readFrom(const QByteArray& content, const QByteArray& section,
                                              const QByteArray& key);
    static void applyTo(QByteArray& content, const QByteArray& section, const QByteArray& key,
                        const QByteArray& value);
    // All entries in order in one pass, as writeAll does.
    static void applyAllTo(QByteArray& content, const std::vector<Entry>& entries);

private:
    QString m_path;
    QByteArray m_nativePath;             // m_path in the file system's encoding
    mutable AtomicFile::Reader m_reader; // reads of the file: one stat and one pread each
    // The memory of read()'s bytes, kept for the next read up to this size (its content is
    // never used again: every read fills it afresh).
    static constexpr qsizetype KeptBufferBytes = 256 * 1024;
    mutable QByteArray m_buffer;
};
