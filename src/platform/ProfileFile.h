// The Windows profile-file (INI) reader and writer over raw CP932 bytes.
//
// Sections and keys match without regard to ASCII case; the first match wins. Reads open
// the file every time (no caching). Writes replace the whole file atomically (AtomicFile): a temporary
// file in the same folder, flushed to disk, the old permissions kept, renamed over.
#pragma once

#include <QByteArray>
#include <QString>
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

    explicit ProfileFile(QString path);

    const QString& path() const { return m_path; }

    // The value of section/key: trimmed of blanks and tabs, one pair of matching quotes
    // removed, cut to MaxValueBytes. nullopt when the file, the section or the key is missing.
    std::optional<QByteArray> read(const QByteArray& section, const QByteArray& key) const;

    // Writes one key (one replacement of the file). Returns false when the file system
    // refuses; the file is then exactly as it was.
    bool write(const QByteArray& section, const QByteArray& key, const QByteArray& value);

    // Writes all entries in order, as one replacement of the file. All or nothing.
    bool writeAll(const std::vector<Entry>& entries);

    // Pure form of the same rules, for tests and benchmarks.
    static std::optional<QByteArray> readFrom(const QByteArray& content, const QByteArray& section,
                                              const QByteArray& key);
    static void applyTo(QByteArray& content, const QByteArray& section, const QByteArray& key,
                        const QByteArray& value);
    // All entries in order in one pass, as writeAll does.
    static void applyAllTo(QByteArray& content, const std::vector<Entry>& entries);

private:
    QString m_path;
};
