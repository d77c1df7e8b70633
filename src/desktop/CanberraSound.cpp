// Sound through libcanberra: the WAVE file if it plays, else the sound theme's bell.
#include "desktop/CanberraSound.h"

#include "platform/Cp932.h"

#include <QFile>
#include <QString>

#include <canberra.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Every sound uses the same id, so cancelling it stops whatever is still playing.
constexpr uint32_t SoundId = 1;

// One context for the whole process, made at the first use and never destroyed. Destroying
// one unloads the sound driver's module while the thread of the last sound may still be
// running in it; the process's end takes it away instead.
ca_context* processContext() {
    static ca_context* const context = [] {
        ca_context* c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS)
            return static_cast<ca_context*>(nullptr);
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "Tivoket", CA_PROP_APPLICATION_ID, "tivoket",
                                static_cast<const char*>(nullptr));
        return c;
    }();
    return context;
}

// An open descriptor of `file` when it is a regular file, else -1. The sound library opens
// what it is given with a plain fopen(), which waits for ever on a FIFO and may read a device
// without end; only a regular file is handed on, through this descriptor, so that nothing can
// be put in its place between the check and the library's open.
int openRegular(const QByteArray& file) {
    struct stat st {};
    if (::stat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const int fd = ::open(file.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

CanberraSound::CanberraSound() {
    processContext();
}

CanberraSound::~CanberraSound() {
    // A sound still playing stops with its owner; the shared context stays.
    if (ca_context* c = processContext())
        ca_context_cancel(c, SoundId);
}

void CanberraSound::play(const QByteArray& path) {
    ca_context* c = processContext();
    if (!c)
        return;
    ca_context_cancel(c, SoundId);

    // The setting holds CP932; the file system wants the local 8-bit form. The whole path
    // is used, however long.
    const QByteArray file = QFile::encodeName(Cp932::decodeLossy(path));
    int rc = CA_ERROR_NOTFOUND;
    const int fd = file.isEmpty() ? -1 : openRegular(file);
    if (fd >= 0) {
        // The library opens the file during the call, so the descriptor may go right after it.
        const QByteArray viaDescriptor = "/proc/self/fd/" + QByteArray::number(fd);
        rc = ca_context_play(c, SoundId, CA_PROP_MEDIA_FILENAME, viaDescriptor.constData(),
                             static_cast<const char*>(nullptr));
        ::close(fd);
    }
    // A missing or unplayable file is found out at once, before playing starts. The two
    // properties are never given together: the event would win over the file.
    if (rc != CA_SUCCESS)
        ca_context_play(c, SoundId, CA_PROP_EVENT_ID, "bell", static_cast<const char*>(nullptr));
}
