// The profile-file reader and writer: the Windows INI conventions over raw bytes.
#include "platform/ProfileFile.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using View = QByteArrayView;

const View crlf("\r\n", 2);

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

View trimBlanks(View v) {
    qsizetype b = 0;
    qsizetype e = v.size();
    while (b < e && isBlank(v[b]))
        ++b;
    while (e > b && isBlank(v[e - 1]))
        --e;
    return v.sliced(b, e - b);
}

// A CP932 lead byte: the byte after it is a trail byte and must not be case-folded.
bool isLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Section and key names compare without regard to ASCII case.
bool sameName(View a, View b) {
    if (a.size() != b.size())
        return false;
    if (a.isEmpty() || std::memcmp(a.data(), b.data(), static_cast<std::size_t>(a.size())) == 0)
        return true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (isLeadByte(static_cast<unsigned char>(a[i]))) {
            if (a[i] != b[i] || (i + 1 < a.size() && a[i + 1] != b[i + 1]))
                return false;
            ++i;
        } else if (foldAscii(a[i]) != foldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

std::size_t hashName(View v, std::size_t seed) {
    std::size_t h = 1469598103934665603ull ^ (seed * 1099511628211ull);
    for (qsizetype i = 0; i < v.size(); ++i) {
        char c = v[i];
        if (isLeadByte(static_cast<unsigned char>(c))) {
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
            if (++i == v.size())
                break;
            c = v[i];
        } else {
            c = foldAscii(c);
        }
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}

// Splits content into lines; CR, LF and CRLF all end a line. Lines are short, so a plain
// loop beats a library search per line.
class LineSplitter {
public:
    explicit LineSplitter(View content) : m_p(content.data()), m_end(content.data() + content.size()) {}

    bool next(View& text, View& eol) {
        if (m_p == m_end)
            return false;
        const char* stop = m_p;
        while (stop != m_end && *stop != '\n' && *stop != '\r')
            ++stop;
        text = View(m_p, stop - m_p);
        const char* after = stop;
        if (stop != m_end)
            after += (*stop == '\r' && stop + 1 != m_end && stop[1] == '\n') ? 2 : 1;
        eol = View(stop, after - stop);
        m_p = after;
        return true;
    }

private:
    const char* m_p;
    const char* m_end;
};

qsizetype indexOf(View line, char c, qsizetype from) {
    for (qsizetype i = from; i < line.size(); ++i)
        if (line[i] == c)
            return i;
    return -1;
}

struct Classified {
    enum Kind { Other, Section, Key } kind = Other;
    View name;
    qsizetype valueAt = 0; // Key: offset of the value, just behind '='
};

Classified classify(View line) {
    qsizetype i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (i < line.size() && line[i] == '[') {
        const qsizetype close = indexOf(line, ']', i + 1);
        if (close >= 0)
            return {Classified::Section, trimBlanks(line.sliced(i + 1, close - i - 1)), 0};
    }
    const qsizetype eq = indexOf(line, '=', i);
    if (eq >= 0)
        return {Classified::Key, trimBlanks(line.first(eq)), eq + 1};
    return {};
}

QByteArray cleanValue(View raw) {
    View v = trimBlanks(raw);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    if (v.size() > ProfileFile::MaxValueBytes)
        v = v.first(ProfileFile::MaxValueBytes);
    return v.toByteArray();
}

// The content as linked line records with an index of its first sections and their first
// keys, so that any number of writes costs one pass over the content plus one per write.
// Line texts are views into the content and the written entries, which must outlive it.
class Document {
public:
    Document(View content, std::size_t expectedWrites) {
        m_lines.reserve(static_cast<std::size_t>(content.size() / 8) + expectedWrites + 16);
        LineSplitter split(content);
        View text;
        View eol;
        int current = -1; // section whose keys are indexed; -1 outside any first section
        std::size_t keys = 0;
        while (split.next(text, eol)) {
            const Classified c = classify(text);
            const int at = append(Line{text, {}, {}, eol, -1, -1, {}, c.valueAt});
            if (c.kind == Classified::Section) {
                current = findSection(c.name) < 0 ? addSection(c.name, at) : -1;
            } else if (c.kind == Classified::Key && current >= 0) {
                Line& line = m_lines[static_cast<std::size_t>(at)];
                line.section = current;
                line.name = c.name;
                m_sections[static_cast<std::size_t>(current)].lastLine = at;
                ++keys;
            }
        }
        rehash(keys + expectedWrites);
        for (std::size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].section >= 0)
                insertKey(static_cast<int>(i));
    }

    void apply(View section, View key, View value) {
        int s = findSection(section);
        if (s < 0)
            s = addSection(
                section, insertAfter(m_tail, Line{View("[", 1), section, View("]", 1), crlf, -1, -1, {}, 0}));
        const int k = findKey(s, key);
        if (k >= 0) {
            Line& line = m_lines[static_cast<std::size_t>(k)];
            line.p1 = line.p1.first(line.valueAt);
            line.p3 = value;
            return;
        }
        Section& sec = m_sections[static_cast<std::size_t>(s)];
        const int n = insertAfter(sec.lastLine, Line{key, View("=", 1), value, crlf, -1, s, key, key.size()});
        m_sections[static_cast<std::size_t>(s)].lastLine = n;
        if ((m_keys + 1) * 2 > m_slots.size())
            rehash(m_keys * 2 + 16);
        insertKey(n);
    }

    QByteArray serialise() const {
        qsizetype total = 0;
        for (int i = m_head; i >= 0; i = m_lines[static_cast<std::size_t>(i)].next) {
            const Line& l = m_lines[static_cast<std::size_t>(i)];
            total += l.p1.size() + l.p2.size() + l.p3.size() + l.eol.size();
        }
        QByteArray out(total, Qt::Uninitialized);
        char* o = out.data();
        const auto put = [&o](View v) {
            if (!v.isEmpty()) {
                std::memcpy(o, v.data(), static_cast<std::size_t>(v.size()));
                o += v.size();
            }
        };
        for (int i = m_head; i >= 0; i = m_lines[static_cast<std::size_t>(i)].next) {
            const Line& l = m_lines[static_cast<std::size_t>(i)];
            put(l.p1);
            put(l.p2);
            put(l.p3);
            put(l.eol);
        }
        return out;
    }

private:
    struct Line {
        View p1, p2, p3; // the line's text is p1 + p2 + p3
        View eol;
        int next = -1;
        int section = -1;      // for an indexed key line: its section
        View name;             // for an indexed key line: the key name
        qsizetype valueAt = 0; // key lines: where p1 stops being the key part (behind '=')
    };
    struct Section {
        View name;
        int lastLine; // the header, or the last key line of the section
    };

    int append(Line line) {
        const int at = static_cast<int>(m_lines.size());
        m_lines.push_back(line);
        if (m_tail >= 0)
            m_lines[static_cast<std::size_t>(m_tail)].next = at;
        else
            m_head = at;
        m_tail = at;
        return at;
    }

    int insertAfter(int after, Line line) {
        if (after < 0)
            return append(line);
        Line& prev = m_lines[static_cast<std::size_t>(after)];
        if (prev.eol.isEmpty())
            prev.eol = crlf; // the file had no final line break
        line.next = prev.next;
        const int at = static_cast<int>(m_lines.size());
        m_lines.push_back(line);
        m_lines[static_cast<std::size_t>(after)].next = at;
        if (m_tail == after)
            m_tail = at;
        return at;
    }

    int addSection(View name, int headerLine) {
        m_sections.push_back({name, headerLine});
        m_lastSection = static_cast<int>(m_sections.size()) - 1;
        return m_lastSection;
    }

    int findSection(View name) {
        if (m_lastSection >= 0 && sameName(m_sections[static_cast<std::size_t>(m_lastSection)].name, name))
            return m_lastSection;
        for (std::size_t i = 0; i < m_sections.size(); ++i)
            if (sameName(m_sections[i].name, name))
                return m_lastSection = static_cast<int>(i);
        return -1;
    }

    std::size_t slotOf(int section, View name) const {
        // Fibonacci hashing: the high bits of the product spread keys like "1-ap", "2-ap".
        const std::uint64_t h = hashName(name, static_cast<std::size_t>(section) + 1) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> (64 - m_slotBits));
    }

    int findKey(int section, View name) const {
        for (std::size_t i = slotOf(section, name);; i = (i + 1) & (m_slots.size() - 1)) {
            const int at = m_slots[i];
            if (at < 0)
                return -1;
            const Line& l = m_lines[static_cast<std::size_t>(at)];
            if (l.section == section && sameName(l.name, name))
                return at;
        }
    }

    // Indexes a key line unless an earlier line already holds that key (the first one wins).
    void insertKey(int line) {
        const Line& l = m_lines[static_cast<std::size_t>(line)];
        std::size_t i = slotOf(l.section, l.name);
        for (; m_slots[i] >= 0; i = (i + 1) & (m_slots.size() - 1)) {
            const Line& other = m_lines[static_cast<std::size_t>(m_slots[i])];
            if (other.section == l.section && sameName(other.name, l.name))
                return;
        }
        m_slots[i] = line;
        ++m_keys;
    }

    void rehash(std::size_t keys) {
        std::size_t size = 16;
        m_slotBits = 4;
        while (size < keys * 2) {
            size *= 2;
            ++m_slotBits;
        }
        std::vector<int> old;
        old.swap(m_slots);
        m_slots.assign(size, -1);
        m_keys = 0;
        for (const int at : old)
            if (at >= 0)
                insertKey(at);
    }

    std::vector<Line> m_lines;
    int m_head = -1;
    int m_tail = -1;
    std::vector<Section> m_sections; // the first section of each name, in file order
    int m_lastSection = -1;          // writes come grouped by section
    std::vector<int> m_slots;        // open addressing over indexed key lines
    std::size_t m_keys = 0;
    int m_slotBits = 4;
};

} // namespace

ProfileFile::ProfileFile(QString path) : m_path(std::move(path)) {}

std::optional<QByteArray> ProfileFile::read(const QByteArray& section, const QByteArray& key) const {
    QByteArray content;
    if (AtomicFile::readWhole(AtomicFile::nativePath(m_path), content) != AtomicFile::ReadResult::Ok)
        return std::nullopt;
    return readFrom(content, section, key);
}

bool ProfileFile::write(const QByteArray& section, const QByteArray& key, const QByteArray& value) {
    return writeAll({Entry{section, key, value}});
}

bool ProfileFile::writeAll(const std::vector<Entry>& entries) {
    if (entries.empty())
        return true;
    struct stat st {};
    bool exists = false;
    const QByteArray target = AtomicFile::targetPath(AtomicFile::nativePath(m_path), st, exists);

    QByteArray content;
    if (exists) {
        // rename() would replace a read-only file in a writable folder; refuse it here.
        if (!S_ISREG(st.st_mode) || ::access(target.constData(), W_OK) != 0)
            return false;
        if (AtomicFile::readWhole(target, content) != AtomicFile::ReadResult::Ok)
            return false; // writing without the old content would lose it
    } else {
        if (errno != ENOENT)
            return false;
        // The first write into a fallback folder that does not exist yet.
        const QString folder = QFileInfo(QFile::decodeName(target)).absolutePath();
        if (!QDir().mkpath(folder))
            return false;
    }

    applyAllTo(content, entries);
    return AtomicFile::replace(target, content, exists ? &st : nullptr);
}

std::optional<QByteArray> ProfileFile::readFrom(const QByteArray& content, const QByteArray& section,
                                                const QByteArray& key) {
    // Section headers are few: jump from '[' to '[' and look only at lines that start with
    // one, then walk the lines of the first section of that name.
    const char* const begin = content.constData();
    const char* const end = begin + content.size();
    const char* p = begin;
    while (p < end) {
        const char* bracket =
            static_cast<const char*>(std::memchr(p, '[', static_cast<std::size_t>(end - p)));
        if (!bracket)
            return std::nullopt;
        const char* lineStart = bracket;
        while (lineStart > begin && isBlank(lineStart[-1]))
            --lineStart;
        if (lineStart != begin && lineStart[-1] != '\n' && lineStart[-1] != '\r') {
            p = bracket + 1; // inside a line: a value, or a CP932 trail byte
            continue;
        }
        const char* lineEnd = bracket;
        while (lineEnd != end && *lineEnd != '\n' && *lineEnd != '\r')
            ++lineEnd;
        p = lineEnd;
        const Classified header = classify(View(lineStart, lineEnd - lineStart));
        if (header.kind != Classified::Section || !sameName(header.name, section))
            continue;

        LineSplitter split(View(lineEnd, end - lineEnd));
        View text;
        View eol;
        split.next(text, eol); // the rest of the header line: nothing but its ending
        while (split.next(text, eol)) {
            const Classified c = classify(text);
            if (c.kind == Classified::Section)
                return std::nullopt; // only the first section of that name counts
            if (c.kind == Classified::Key && sameName(c.name, key))
                return cleanValue(text.sliced(c.valueAt));
        }
        return std::nullopt;
    }
    return std::nullopt;
}

void ProfileFile::applyTo(QByteArray& content, const QByteArray& section, const QByteArray& key,
                          const QByteArray& value) {
    applyAllTo(content, {Entry{section, key, value}});
}

void ProfileFile::applyAllTo(QByteArray& content, const std::vector<Entry>& entries) {
    // A line break inside a value would end its line and turn the rest into lines of their
    // own, even keys; each break is stored as a blank. The flattened copies must outlive doc.
    std::deque<QByteArray> flattened;
    Document doc(content, entries.size());
    for (const Entry& e : entries) {
        if (e.value.contains('\r') || e.value.contains('\n')) {
            QByteArray& v = flattened.emplace_back(e.value);
            v.replace('\r', ' ').replace('\n', ' ');
            doc.apply(e.section, e.key, v);
        } else {
            doc.apply(e.section, e.key, e.value);
        }
    }
    content = doc.serialise();
}
