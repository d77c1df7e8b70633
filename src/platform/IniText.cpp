// The Windows INI conventions over raw bytes: reading a value, writing values into the text.
// The grammar works on the code units of either encoding; IniEncoding turns a Unicode file
// into units and back.
#include "platform/IniText.h"

#include "platform/Cp932.h"
#include "platform/IniEncoding.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

using namespace IniEncoding;

namespace {

// The parser and the writer work on code units: CP932 bytes (char) or the UTF-16 units of a
// file with a byte order mark (char16_t).
template <class U> using Sv = std::basic_string_view<U>;
template <class U> using Str = std::basic_string<U>;

template <class U> bool isBlank(U c) {
    return c == U(' ') || c == U('\t');
}

template <class U> bool isBreak(U c) {
    return c == U('\n') || c == U('\r');
}

template <class U> Sv<U> trimBlanks(Sv<U> v) {
    std::size_t b = 0;
    std::size_t e = v.size();
    while (b < e && isBlank(v[b]))
        ++b;
    while (e > b && isBlank(v[e - 1]))
        --e;
    return v.substr(b, e - b);
}

// A CP932 lead byte: the byte after it is a trail byte and must not be case-folded.
bool isLead(char c) {
    return Cp932::isLeadByte(static_cast<unsigned char>(c));
}
bool isLead(char16_t) {
    return false;
}

template <class U> U foldAscii(U c) {
    return (c >= U('A') && c <= U('Z')) ? static_cast<U>(c + (U('a') - U('A'))) : c;
}

// Section and key names compare without regard to ASCII case.
template <class U> bool sameName(Sv<U> a, Sv<U> b) {
    if (a.size() != b.size())
        return false;
    if (a == b)
        return true;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (isLead(a[i])) {
            if (a[i] != b[i] || (i + 1 < a.size() && a[i + 1] != b[i + 1]))
                return false;
            ++i;
        } else if (foldAscii(a[i]) != foldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// Agrees with sameName: names that compare equal hash equal.
template <class U> std::size_t hashName(Sv<U> v, std::size_t seed) {
    std::uint64_t h = 1469598103934665603ull ^ seed;
    const auto mix = [&h](U c) {
        h = (h ^ static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<U>>(c))) * 1099511628211ull;
    };
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (isLead(v[i])) {
            mix(v[i]);
            if (++i == v.size())
                break;
            mix(v[i]);
        } else {
            mix(foldAscii(v[i]));
        }
    }
    h ^= h >> 33; // the table uses the low bits: spread the high ones into them
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
}

// A section name (section -1) or a key name within the section of that number.
template <class U> struct Name {
    int section;
    Sv<U> text;
};

template <class U> bool operator==(const Name<U>& a, const Name<U>& b) {
    return a.section == b.section && sameName(a.text, b.text);
}

template <class U> std::size_t qHash(const Name<U>& n, std::size_t seed = 0) {
    return hashName(n.text, seed ^ (static_cast<std::size_t>(n.section + 1) * 0x9E3779B97F4A7C15ull));
}

// CR, LF and CRLF all end a line.
template <class U> std::size_t lineEnd(Sv<U> content, std::size_t from) {
    while (from < content.size() && !isBreak(content[from]))
        ++from;
    return from;
}

template <class U> std::size_t afterBreak(Sv<U> content, std::size_t at) {
    if (at == content.size())
        return at;
    return at + ((content[at] == U('\r') && at + 1 < content.size() && content[at + 1] == U('\n')) ? 2 : 1);
}

template <class U> std::size_t indexOf(Sv<U> line, U c, std::size_t from) {
    for (std::size_t i = from; i < line.size(); ++i)
        if (line[i] == c)
            return i;
    return Sv<U>::npos;
}

template <class U> struct Classified {
    enum Kind { Other, Section, Key } kind = Other;
    Sv<U> name;
    std::size_t valueAt = 0; // Key: offset of the value, just behind '='
};

template <class U> Classified<U> classify(Sv<U> line) {
    std::size_t i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (i < line.size() && line[i] == U('[')) {
        const std::size_t close = indexOf(line, U(']'), i + 1);
        if (close != Sv<U>::npos)
            return {Classified<U>::Section, trimBlanks(line.substr(i + 1, close - i - 1)), 0};
    }
    const std::size_t eq = indexOf(line, U('='), i);
    if (eq != Sv<U>::npos)
        return {Classified<U>::Key, trimBlanks(line.substr(0, eq)), eq + 1};
    return {};
}

// The value as read: trimmed of blanks and tabs, one matching pair of quotes removed.
template <class U> Sv<U> cleanRaw(Sv<U> raw) {
    Sv<U> v = trimBlanks(raw);
    if (v.size() >= 2 && (v.front() == U('"') || v.front() == U('\'')) && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// The program's CP932 bytes of a value, cut to the reader's buffer.
QByteArray valueBytes(Sv<char> v) {
    return QByteArray(v.data(),
                      static_cast<qsizetype>(std::min<std::size_t>(v.size(), IniText::MaxValueBytes)));
}
QByteArray valueBytes(Sv<char16_t> v) {
    return IniEncoding::cp932Of(v, IniText::MaxValueBytes);
}

const char* findUnit(const char* p, const char* end, char c) {
    const void* hit = std::memchr(p, c, static_cast<std::size_t>(end - p));
    return hit ? static_cast<const char*>(hit) : end;
}
const char16_t* findUnit(const char16_t* p, const char16_t* end, char16_t c) {
    return std::find(p, end, c);
}

// One key in one pass, without an index: the once-a-second read. Section headers are few:
// jump from '[' to '[' and look only at lines that start with one, then walk the lines of
// the first section of that name.
template <class U> std::optional<Sv<U>> findValue(Sv<U> content, Sv<U> section, Sv<U> key) {
    const U* const begin = content.data();
    const U* const end = begin + content.size();
    const U* p = begin;
    while (p < end) {
        const U* bracket = findUnit(p, end, U('['));
        if (bracket == end)
            return std::nullopt;
        const U* lineStart = bracket;
        while (lineStart > begin && isBlank(lineStart[-1]))
            --lineStart;
        if (lineStart != begin && !isBreak(lineStart[-1])) {
            p = bracket + 1; // inside a line: a value, or a CP932 trail byte
            continue;
        }
        const std::size_t from = static_cast<std::size_t>(lineStart - begin);
        const std::size_t stop = lineEnd(content, static_cast<std::size_t>(bracket - begin));
        p = begin + stop;
        const Classified<U> header = classify(content.substr(from, stop - from));
        if (header.kind != Classified<U>::Section || !sameName(header.name, section))
            continue;
        for (std::size_t at = afterBreak(content, stop); at < content.size();) {
            const std::size_t e = lineEnd(content, at);
            const Sv<U> text = content.substr(at, e - at);
            const Classified<U> c = classify(text);
            if (c.kind == Classified<U>::Section)
                return std::nullopt; // only the first section of that name counts
            if (c.kind == Classified<U>::Key && sameName(c.name, key))
                return cleanRaw(text.substr(c.valueAt));
            at = afterBreak(content, e);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// The first section of each name, found in one pass; the keys of a section are indexed on
// its first use, in one pass over its lines. Views into the content, which must outlive it.
template <class U> class Index {
public:
    struct Section {
        std::size_t bodyStart; // just behind the header line
        std::size_t bodyEnd;   // the next header line, or the end
        std::size_t insertAt;  // behind the last key line (or the header): where new keys go
        bool indexed;
    };
    struct KeyLine {
        std::size_t valueStart; // just behind '='
        std::size_t textEnd;    // the line's end, before its line break
    };

    explicit Index(Sv<U> content) : m_content(content) {
        // The header lines first, so that the table is sized once.
        struct Header {
            Sv<U> name;
            std::size_t lineStart;
            std::size_t next;
        };
        std::vector<Header> headers;
        for (std::size_t at = 0; at < content.size();) {
            const std::size_t e = lineEnd(content, at);
            const std::size_t next = afterBreak(content, e);
            std::size_t i = at;
            while (i < e && isBlank(content[i]))
                ++i;
            if (i < e && content[i] == U('[')) {
                const Classified<U> c = classify(content.substr(at, e - at));
                if (c.kind == Classified<U>::Section)
                    headers.push_back({c.name, at, next});
            }
            at = next;
        }
        m_sectionIndex.reserve(static_cast<qsizetype>(headers.size()));
        int open = -1; // the first section of its name whose lines are running
        for (const Header& h : headers) {
            if (open >= 0)
                m_sections[static_cast<std::size_t>(open)].bodyEnd = h.lineStart;
            open = -1;
            // One lookup: a new entry starts as 0, the index is stored plus one.
            int& slot = m_sectionIndex[Name<U>{-1, h.name}];
            if (slot == 0) {
                open = static_cast<int>(m_sections.size());
                m_sections.push_back({h.next, content.size(), h.next, false});
                slot = open + 1;
            }
        }
    }

    int sectionCount() const { return static_cast<int>(m_sections.size()); }
    const Section& section(int s) const { return m_sections[static_cast<std::size_t>(s)]; }
    const KeyLine& keyLine(int k) const { return m_keyLines[static_cast<std::size_t>(k)]; }
    Sv<U> content() const { return m_content; }

    int findSection(Sv<U> name) const { return m_sectionIndex.value(Name<U>{-1, name}, 0) - 1; }

    // The first key line of that name in section s, or -1.
    int findKey(int s, Sv<U> name) {
        indexKeys(s);
        return m_keyIndex.value(Name<U>{s, name}, 0) - 1;
    }

private:
    void indexKeys(int s) {
        Section& sec = m_sections[static_cast<std::size_t>(s)];
        if (sec.indexed)
            return;
        sec.indexed = true;
        for (std::size_t at = sec.bodyStart; at < sec.bodyEnd;) {
            const std::size_t e = lineEnd(m_content, at);
            const std::size_t next = afterBreak(m_content, e);
            const Classified<U> c = classify(m_content.substr(at, e - at));
            if (c.kind == Classified<U>::Key) {
                int& slot = m_keyIndex[Name<U>{s, c.name}];
                if (slot == 0) {
                    m_keyLines.push_back({at + c.valueAt, e});
                    slot = static_cast<int>(m_keyLines.size());
                }
                sec.insertAt = next;
            }
            at = next;
        }
    }

    Sv<U> m_content;
    std::vector<Section> m_sections;    // in file order
    QHash<Name<U>, int> m_sectionIndex; // the place in m_sections, plus one
    std::vector<KeyLine> m_keyLines;
    QHash<Name<U>, int> m_keyIndex; // the place in m_keyLines plus one, of the sections indexed so far
};

template <class U> std::optional<QByteArray> readIndexed(Index<U>& index, Sv<U> section, Sv<U> key) {
    const int s = index.findSection(section);
    if (s < 0)
        return std::nullopt;
    const int k = index.findKey(s, key);
    if (k < 0)
        return std::nullopt;
    const auto& line = index.keyLine(k);
    return valueBytes(cleanRaw(index.content().substr(line.valueStart, line.textEnd - line.valueStart)));
}

// Any number of writes over one index, then one pass that copies the content with the
// replaced values and the added lines: linear in the content plus the writes. Names and
// values are views that must outlive the writer.
template <class U> class Writer {
public:
    explicit Writer(Sv<U> content) : m_index(content) {}

    // cp932: the value in the program's bytes (UTF-16 content only).
    void apply(Sv<U> section, Sv<U> key, Sv<U> value, const QByteArray& cp932) {
        int s = m_index.findSection(section);
        if (s < 0) {
            const Name<U> name{-1, section};
            s = m_newSectionIndex.value(name, -1);
            if (s < 0) {
                s = m_index.sectionCount() + static_cast<int>(m_newSections.size());
                m_newSections.push_back(section);
                m_newSectionIndex.insert(name, s);
            }
        } else if (const int k = m_index.findKey(s, key); k >= 0) {
            replace(k, value, cp932);
            return;
        }
        std::vector<Added>& added = m_added[s];
        const Name<U> name{s, key};
        if (const auto it = m_addedIndex.constFind(name); it != m_addedIndex.cend()) {
            Sv<U>& current = added[static_cast<std::size_t>(*it)].value;
            if (!keepsCurrent(current, cp932))
                current = value;
            return;
        }
        m_addedIndex.insert(name, static_cast<int>(added.size()));
        added.push_back({key, value});
    }

    Str<U> result() const {
        const Sv<U> content = m_index.content();
        struct Edit {
            std::size_t at;
            std::size_t end;
            int section; // -1: a replaced value
            Sv<U> value;
        };
        std::vector<Edit> edits;
        edits.reserve(static_cast<std::size_t>(m_replaced.size() + static_cast<qsizetype>(m_added.size())));
        std::size_t extra = 0;
        for (auto it = m_replaced.cbegin(); it != m_replaced.cend(); ++it) {
            const auto& line = m_index.keyLine(it.key());
            edits.push_back({line.valueStart, line.textEnd, -1, it.value()});
            extra += it.value().size();
        }
        for (const auto& [s, added] : m_added) {
            if (s < m_index.sectionCount()) {
                const std::size_t at = m_index.section(s).insertAt;
                edits.push_back({at, at, s, {}});
            }
            for (const Added& a : added)
                extra += a.key.size() + a.value.size() + 3;
        }
        for (const Sv<U> name : m_newSections)
            extra += name.size() + 4;
        // A replaced value and new lines can meet only at the end: the value comes first.
        std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
            return a.at != b.at ? a.at < b.at : a.section < b.section;
        });

        Str<U> out;
        out.reserve(content.size() + extra + 2);
        std::size_t pos = 0;
        for (const Edit& e : edits) {
            out.append(content.substr(pos, e.at - pos));
            pos = e.end;
            if (e.section < 0)
                out.append(e.value);
            else
                appendKeys(out, m_added.at(e.section));
        }
        out.append(content.substr(pos));
        for (std::size_t i = 0; i < m_newSections.size(); ++i) {
            breakLine(out);
            out.push_back(U('['));
            out.append(m_newSections[i]);
            out.push_back(U(']'));
            out.append(crlf());
            const auto it = m_added.find(m_index.sectionCount() + static_cast<int>(i));
            if (it != m_added.end())
                appendKeys(out, it->second);
        }
        return out;
    }

private:
    struct Added {
        Sv<U> key;
        Sv<U> value;
    };

    static Sv<U> crlf() {
        static const U text[] = {U('\r'), U('\n')};
        return Sv<U>(text, 2);
    }

    // Lines added behind a last line without a line break give it one first.
    static void breakLine(Str<U>& out) {
        if (!out.empty() && !isBreak(out.back()))
            out.append(crlf());
    }

    static void appendKeys(Str<U>& out, const std::vector<Added>& added) {
        breakLine(out);
        for (const Added& a : added) {
            out.append(a.key);
            out.push_back(U('='));
            out.append(a.value);
            out.append(crlf());
        }
    }

    void replace(int k, Sv<U> value, const QByteArray& cp932) {
        const auto it = m_replaced.constFind(k);
        const auto& line = m_index.keyLine(k);
        const Sv<U> current = it != m_replaced.cend()
                                  ? *it
                                  : m_index.content().substr(line.valueStart, line.textEnd - line.valueStart);
        if (!keepsCurrent(current, cp932))
            m_replaced.insert(k, value);
    }

    // Writing back what a UTF-16 line reads as keeps the characters CP932 cannot hold. The
    // current value is the line's as the writes so far have left it, so that a batch gives
    // the bytes of the same writes one by one.
    static bool keepsCurrent(Sv<U> current, const QByteArray& cp932) {
        if constexpr (std::is_same_v<U, char16_t>) {
            const Sv<char16_t> old = cleanRaw(current);
            return valueBytes(old) == cp932 && !survivesCp932(old);
        } else {
            Q_UNUSED(current);
            Q_UNUSED(cp932);
            return false;
        }
    }

    Index<U> m_index;
    QHash<int, Sv<U>> m_replaced;              // key line -> its new value
    std::map<int, std::vector<Added>> m_added; // section -> new keys, in order of writing
    QHash<Name<U>, int> m_addedIndex;          // (section, key) -> its place in m_added
    std::vector<Sv<U>> m_newSections;          // numbered from the index's sectionCount()
    QHash<Name<U>, int> m_newSectionIndex;
};

} // namespace

namespace IniText {

struct Snapshot::Impl {
    QByteArray bytes;
    Str<char16_t> units;
    std::optional<Index<char>> cp932;
    std::optional<Index<char16_t>> unicode;
};

Snapshot::Snapshot() : Snapshot(QByteArray()) {}

Snapshot::Snapshot(QByteArray fileBytes) : m_impl(std::make_unique<Impl>()) {
    m_impl->bytes = std::move(fileBytes);
    const Encoding encoding = encodingOf(m_impl->bytes);
    if (encoding != Encoding::Cp932) {
        m_impl->units = decodeFile(m_impl->bytes, encoding).units;
        m_impl->unicode.emplace(Sv<char16_t>(m_impl->units));
    } else {
        m_impl->cp932.emplace(
            Sv<char>(m_impl->bytes.constData(), static_cast<std::size_t>(m_impl->bytes.size())));
    }
}

Snapshot::~Snapshot() = default;
Snapshot::Snapshot(Snapshot&&) noexcept = default;
Snapshot& Snapshot::operator=(Snapshot&&) noexcept = default;

std::optional<QByteArray> Snapshot::read(const QByteArray& section, const QByteArray& key) const {
    if (m_impl->unicode) {
        const Str<char16_t> s = unitsOf(section);
        const Str<char16_t> k = unitsOf(key);
        return readIndexed<char16_t>(*m_impl->unicode, s, k);
    }
    return readIndexed<char>(*m_impl->cp932,
                             Sv<char>(section.constData(), static_cast<std::size_t>(section.size())),
                             Sv<char>(key.constData(), static_cast<std::size_t>(key.size())));
}

std::optional<QByteArray> readFrom(const QByteArray& content, const QByteArray& section,
                                   const QByteArray& key) {
    if (const Encoding encoding = encodingOf(content); encoding != Encoding::Cp932) {
        const Str<char16_t> units = decodeFile(content, encoding).units;
        const std::optional<Sv<char16_t>> v = findValue<char16_t>(units, unitsOf(section), unitsOf(key));
        return v ? std::optional<QByteArray>(valueBytes(*v)) : std::nullopt;
    }
    const auto view = [](const QByteArray& b) {
        return Sv<char>(b.constData(), static_cast<std::size_t>(b.size()));
    };
    const std::optional<Sv<char>> v = findValue<char>(view(content), view(section), view(key));
    return v ? std::optional<QByteArray>(valueBytes(*v)) : std::nullopt;
}

bool applyTo(QByteArray& content, const QByteArray& section, const QByteArray& key, const QByteArray& value) {
    return applyAllTo(content, {Entry{section, key, value}});
}

bool applyAllTo(QByteArray& content, const std::vector<Entry>& entries) {
    // A line break inside a value would end its line and turn the rest into lines of their
    // own, even keys; each break is stored as a blank. The copies must outlive the writer.
    std::deque<QByteArray> flattened;
    const auto flat = [&flattened](const QByteArray& value) -> const QByteArray& {
        if (!value.contains('\r') && !value.contains('\n'))
            return value;
        QByteArray& v = flattened.emplace_back(value);
        v.replace('\r', ' ').replace('\n', ' ');
        return v;
    };
    if (const Encoding encoding = encodingOf(content); encoding != Encoding::Cp932) {
        // Written back only in its own encoding, and only when that gives back every byte the
        // file had: never a file of two encodings, never a line changed that was not written.
        const Decoded decoded = decodeFile(content, encoding);
        if (encoding == Encoding::Other || !decoded.exact)
            return false;
        std::deque<Str<char16_t>> converted;
        Writer<char16_t> writer(decoded.units);
        for (const Entry& e : entries) {
            const QByteArray& value = flat(e.value);
            const Str<char16_t>& s = converted.emplace_back(unitsOf(e.section));
            const Str<char16_t>& k = converted.emplace_back(unitsOf(e.key));
            const Str<char16_t>& v = converted.emplace_back(unitsOf(value));
            writer.apply(s, k, v, value);
        }
        content = encodeFile(writer.result(), decoded.tail, encoding);
        return true;
    }
    const auto view = [](const QByteArray& b) {
        return Sv<char>(b.constData(), static_cast<std::size_t>(b.size()));
    };
    Writer<char> writer(view(content));
    for (const Entry& e : entries)
        writer.apply(view(e.section), view(e.key), view(flat(e.value)), QByteArray());
    const Str<char> out = writer.result();
    content = QByteArray(out.data(), static_cast<qsizetype>(out.size()));
    return true;
}

} // namespace IniText
