// The fuzz entry over the journal's reader: the journal a start finds may be anything (cut,
// damaged, planted). Built with libFuzzer for fuzzing, and with the normal compiler to replay
// the corpus as a regression test. Besides not crashing or asking for absurd memory, every
// input must keep these promises:
//  - a journal that is read back is exactly what the writer writes for what was read;
//  - a journal cut short anywhere is refused;
//  - every state that a journal's write leaves after one of its steps is taken for one, and
//    so is the old content.
//
// Input: the journal's bytes; the same bytes also make the contents of a journal.
#include "platform/Journal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char* promise) {
    if (!ok) {
        std::fprintf(stderr, "journal fuzz: broken promise: %s\n", promise);
        std::abort();
    }
}

// The states a write of entry's content over its old content leaves after its steps (up to 64
// of them, spread over the content, and the last) are each taken for one.
void checkStepsAreKnown(const AtomicFile::JournalEntry& entry) {
    const qsizetype step = static_cast<qsizetype>(entry.step);
    const qsizetype steps = (entry.content.size() + step - 1) / step;
    const auto checkEnd = [&](qsizetype i) {
        const qsizetype end = std::min(i * step, entry.content.size());
        const QByteArray left = entry.content.left(end) + entry.old.mid(end);
        const AtomicFile::CutWrite state = AtomicFile::cutWriteState(left, entry.old, entry.content, step);
        check(state == AtomicFile::CutWrite::Cut || state == AtomicFile::CutWrite::Done,
              "what a step of the write leaves is taken for it");
    };
    for (qsizetype i = 1; i <= steps; i += std::max<qsizetype>(1, steps / 64))
        checkEnd(i);
    if (steps > 0)
        checkEnd(steps);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    AtomicFile::JournalEntry entry;
    if (AtomicFile::readJournal(bytes, entry)) {
        check(AtomicFile::journalBytes(entry) == bytes, "a journal read back is what the writer writes");
        AtomicFile::JournalEntry cut;
        for (const qsizetype length : {qsizetype(0), bytes.size() / 2, bytes.size() - 1})
            check(!AtomicFile::readJournal(bytes.first(length), cut), "a journal cut short is refused");
        checkStepsAreKnown(entry);
    }
    // The same input as the two contents of a journal the writer makes (a checksum is what the
    // fuzzer rarely gets right): the first byte gives the step, the rest splits in two.
    if (bytes.isEmpty())
        return 0;
    AtomicFile::JournalEntry made;
    made.path = "/a/t.INI";
    made.step = 1 + static_cast<unsigned char>(bytes[0]) % 64;
    const QByteArray rest = bytes.sliced(1);
    made.old = rest.first(rest.size() / 2);
    made.content = rest.sliced(rest.size() / 2);
    AtomicFile::JournalEntry back;
    check(AtomicFile::readJournal(AtomicFile::journalBytes(made), back) && back.old == made.old &&
              back.content == made.content && back.step == made.step,
          "a journal the writer makes is read back");
    checkStepsAreKnown(made);
    const AtomicFile::CutWrite old =
        AtomicFile::cutWriteState(made.old, made.old, made.content, static_cast<qsizetype>(made.step));
    check(made.old == made.content ? old == AtomicFile::CutWrite::Done : old != AtomicFile::CutWrite::Other,
          "the old content is taken for a state of the write");
    return 0;
}
