// The fuzz entry over the profile reader and writer and over a whole schedule's load and
// save. Built with libFuzzer for fuzzing, and with the normal compiler to replay the corpus
// as a regression test. Besides not crashing, every input must keep these promises:
//  - writing nothing changes no byte;
//  - the one-key reader and the snapshot agree;
//  - a batch of writes gives the same bytes as the same writes one by one;
//  - a write is refused only where the encoding cannot be written back (UTF-32, UTF-8 that
//    is not valid), and a refused write changes no byte;
//  - after a batch, every key written reads as it does after the same batch into an empty
//    file of the same encoding (or, in a file with a byte order mark, as the very value
//    written);
//  - loading the schedule, saving it into the same bytes and loading it again gives each
//    cell as that save reads back from an empty file.
//
// Input: the file's bytes, optionally followed by "\n==\n" and writes, one a line:
// section TAB key TAB value.
#include "platform/Cp932.h"
#include "platform/ProfileFile.h"
#include "schedule/ScheduleStore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void check(bool ok, const char* promise) {
    if (!ok) {
        std::fprintf(stderr, "profile fuzz: broken promise: %s\n", promise);
        std::abort();
    }
}

// Names the program could use: no line breaks, no brackets or '=', no outer blanks.
bool usableName(const QByteArray& name) {
    for (const char c : name)
        if (c == '\r' || c == '\n' || c == '[' || c == ']' || c == '=')
            return false;
    return name.isEmpty() ||
           (name.front() != ' ' && name.front() != '\t' && name.back() != ' ' && name.back() != '\t');
}

std::vector<ProfileFile::Entry> parseWrites(const QByteArray& script) {
    std::vector<ProfileFile::Entry> entries;
    for (const QByteArray& line : script.split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() < 3 || !usableName(parts[0]) || !usableName(parts[1]))
            continue;
        QByteArray value = parts[2];
        for (qsizetype i = 3; i < parts.size(); ++i)
            value += '\t' + parts[i];
        entries.push_back({parts[0], parts[1], value});
        if (entries.size() == 32)
            break;
    }
    return entries;
}

// The byte order mark the file begins with, as the reader takes it; empty for CP932.
QByteArray markOf(const QByteArray& file) {
    for (const QByteArray& mark :
         {QByteArray("\xFF\xFE\0\0", 4), QByteArray("\0\0\xFE\xFF", 4), QByteArray("\xFF\xFE"),
          QByteArray("\xFE\xFF"), QByteArray("\xEF\xBB\xBF")})
        if (file.startsWith(mark))
            return mark;
    return {};
}

// A file whose text is converted on the way in and out.
bool converts(const QByteArray& file) {
    return !markOf(file).isEmpty();
}

bool mayRefuseWrites(const QByteArray& file) {
    const QByteArray mark = markOf(file);
    return mark.size() == 4 ||
           (mark == "\xEF\xBB\xBF" && QString::fromUtf8(file.sliced(3)).toUtf8() != file.sliced(3));
}

QByteArray emptyLike(const QByteArray& file) {
    return markOf(file);
}

// Applies entries to content; a refusal must be allowed for that file and leave it as it was.
bool applied(QByteArray& content, const std::vector<ProfileFile::Entry>& entries) {
    const QByteArray before = content;
    if (IniText::applyAllTo(content, entries))
        return true;
    check(mayRefuseWrites(before), "a write is refused only where the encoding cannot be written back");
    check(content == before, "a refused write changes no byte");
    return false;
}

void checkReadersAgree(const QByteArray& file, const std::vector<ProfileFile::Entry>& probes) {
    const ProfileFile::Snapshot snapshot(file);
    for (const ProfileFile::Entry& p : probes)
        check(IniText::readFrom(file, p.section, p.key) == snapshot.read(p.section, p.key),
              "the one-key reader and the snapshot agree");
}

void checkWrites(const QByteArray& file, const std::vector<ProfileFile::Entry>& entries) {
    QByteArray batch = file;
    if (!applied(batch, entries))
        return;
    QByteArray fresh = emptyLike(file);
    applied(fresh, entries);
    const auto sameKey = [](const ProfileFile::Entry& a, const ProfileFile::Entry& b) {
        // Wider than the file's own rule; only used to accept.
        return Cp932::decodeLossy(a.section).toLower() == Cp932::decodeLossy(b.section).toLower() &&
               Cp932::decodeLossy(a.key).toLower() == Cp932::decodeLossy(b.key).toLower();
    };
    for (const ProfileFile::Entry& e : entries) {
        const std::optional<QByteArray> got = IniText::readFrom(batch, e.section, e.key);
        if (got == IniText::readFrom(fresh, e.section, e.key))
            continue;
        // A converted line written back with the value it read as keeps its own text.
        bool kept = false;
        for (const ProfileFile::Entry& f : entries)
            kept = kept || (converts(file) && sameKey(e, f) && got == f.value);
        check(kept, "a written key reads as after the same writes into an empty file");
    }
    checkReadersAgree(batch, entries);
}

void checkBatchIsWritesInTurn(const QByteArray& file, const std::vector<ProfileFile::Entry>& entries) {
    QByteArray batch = file;
    applied(batch, entries);
    QByteArray inTurn = file;
    for (const ProfileFile::Entry& e : entries)
        applied(inTurn, {e});
    check(batch == inTurn, "a batch gives the bytes of its writes in turn");
}

void checkSchedule(const QByteArray& file) {
    Schedule loaded;
    loadSchedule(ProfileFile::Snapshot(file), loaded);
    const SettingsFile::Batch save = scheduleBatch(QPoint(30, 30), loaded);
    QByteArray saved = file;
    applied(saved, save.entries());
    QByteArray fresh = emptyLike(file);
    applied(fresh, save.entries());
    Schedule again;
    loadSchedule(ProfileFile::Snapshot(saved), again);
    Schedule expected;
    loadSchedule(ProfileFile::Snapshot(fresh), expected);
    for (ListNo n = FirstList; n <= LastList; ++n)
        for (int row = 1; row <= DataRows; ++row)
            for (int c = 0; c < loaded.list(n).columns(); ++c) {
                const QByteArray& got = again.list(n).cell(row, c);
                check(got == expected.list(n).cell(row, c) ||
                          (converts(file) && got == loaded.list(n).cell(row, c)),
                      "a saved schedule loads as it was saved");
            }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf("\n==\n");
    const QByteArray file = split < 0 ? input : input.first(split);
    const std::vector<ProfileFile::Entry> entries =
        split < 0 ? std::vector<ProfileFile::Entry>{} : parseWrites(input.sliced(split + 4));

    QByteArray untouched = file;
    applied(untouched, {});
    check(untouched == file, "writing nothing changes no byte");

    std::vector<ProfileFile::Entry> probes = entries;
    for (const char* section : {"SUN", "OPTION", "MainForm", "EVD", ""})
        for (const char* key : {"1-ti", "min", "Top", "10-ch", ""})
            probes.push_back({section, key, {}});
    checkReadersAgree(file, probes);
    if (!entries.empty()) {
        checkWrites(file, entries);
        checkBatchIsWritesInTurn(file, entries);
    }
    checkSchedule(file);
    return 0;
}
