// The Windows profile-file (INI) conventions over raw CP932 bytes, with no file access: reading
// one value from a file's content, and writing values into it.
//
// Sections and keys match without regard to ASCII case; the first match wins. Every read and
// write costs time linear in the content's size, whatever its shape.
//
// Content that begins with a byte order mark is read and written in the encoding it names:
// UTF-16LE (FF FE, saved as "Unicode" by a Windows editor), UTF-16BE (FE FF) and UTF-8
// (EF BB BF, as Windows Notepad saves it). Names and values are converted to and from CP932
// on the way, and the content keeps its mark and its encoding. A character CP932 cannot hold
// reads as '?' in a value; its line keeps the character as long as that key is written with
// the value it reads as (a whole save of unchanged rows leaves it alone). A line that is not
// written keeps every byte. Content with a UTF-32 mark gives no values, and neither it nor
// UTF-8 with bytes that are not UTF-8 can be written (their lines could not be kept).
#pragma once

#include <QByteArray>
#include <memory>
#include <optional>
#include <vector>

namespace IniText {

// Longest value a read returns, in bytes (the reader's buffer holds 1024 with the NUL).
constexpr int MaxValueBytes = 1023;

struct Entry {
    QByteArray section;
    QByteArray key;
    QByteArray value;
};

// A file's content read once, for many reads by the rules of readFrom() (start-up's load).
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

// The value of section/key: trimmed of blanks and tabs, one pair of matching quotes removed,
// cut to MaxValueBytes. nullopt when the section or the key is missing.
std::optional<QByteArray> readFrom(const QByteArray& content, const QByteArray& section,
                                   const QByteArray& key);
// Writes one key into content. False, with content as it was, when its encoding cannot be
// written back.
bool applyTo(QByteArray& content, const QByteArray& section, const QByteArray& key, const QByteArray& value);
// All entries in order in one pass, as one write of them all; false as applyTo.
bool applyAllTo(QByteArray& content, const std::vector<Entry>& entries);

} // namespace IniText
