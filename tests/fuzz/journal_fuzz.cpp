// The fuzz entry over the journal's reader: the journal a start finds may be anything (cut,
// damaged, planted). Built with libFuzzer for fuzzing, and with the normal compiler to replay
// the corpus as a regression test. Besides not crashing or asking for absurd memory, every
// input must keep these promises:
//  - a journal that is read back is exactly what the writer writes for what was read;
//  - a journal cut short anywhere is refused.
//
// Input: the journal's bytes.
#include "platform/Journal.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    AtomicFile::JournalEntry entry;
    if (!AtomicFile::readJournal(bytes, entry))
        return 0;
    check(AtomicFile::journalBytes(entry) == bytes, "a journal read back is what the writer writes");
    AtomicFile::JournalEntry cut;
    for (const qsizetype length : {qsizetype(0), bytes.size() / 2, bytes.size() - 1})
        check(!AtomicFile::readJournal(bytes.first(length), cut), "a journal cut short is refused");
    return 0;
}
