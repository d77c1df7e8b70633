// Sound through libcanberra: the WAVE file if it plays, else the sound theme's bell.
#include "desktop/CanberraSound.h"

#include "platform/Cp932.h"

#include <QFile>
#include <QString>

#include <canberra.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Every sound uses the same id, so cancelling it stops whatever is still playing.
constexpr uint32_t SoundId = 1;

// The library's entry points, loaded at the first sound: most runs play none, and a program
// that waits all day should not hold the library and the codecs it brings from the start.
struct Canberra {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_play) play = nullptr;
    decltype(&ca_context_cancel) cancel = nullptr;
};

// Null when the library cannot be loaded (then no sound plays). Never unloaded, like the
// context below.
const Canberra* library() {
    static const Canberra* const loaded = []() -> const Canberra* {
        void* handle = ::dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return nullptr;
        static Canberra lib;
        lib.create = reinterpret_cast<decltype(lib.create)>(::dlsym(handle, "ca_context_create"));
        lib.changeProps =
            reinterpret_cast<decltype(lib.changeProps)>(::dlsym(handle, "ca_context_change_props"));
        lib.play = reinterpret_cast<decltype(lib.play)>(::dlsym(handle, "ca_context_play"));
        lib.cancel = reinterpret_cast<decltype(lib.cancel)>(::dlsym(handle, "ca_context_cancel"));
        return lib.create && lib.changeProps && lib.play && lib.cancel ? &lib : nullptr;
    }();
    return loaded;
}

ca_context* madeContext = nullptr;

// One context for the whole process, made at the first sound and never destroyed. Destroying
// one unloads the sound driver's module while the thread of the last sound may still be
// running in it; the process's end takes it away instead.
ca_context* processContext() {
    static ca_context* const context = []() -> ca_context* {
        const Canberra* lib = library();
        ca_context* c = nullptr;
        if (!lib || lib->create(&c) != CA_SUCCESS)
            return nullptr;
        lib->changeProps(c, CA_PROP_APPLICATION_NAME, "Tivoket", CA_PROP_APPLICATION_ID, "tivoket",
                         static_cast<const char*>(nullptr));
        return c;
    }();
    madeContext = context;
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

CanberraSound::CanberraSound() = default;

CanberraSound::~CanberraSound() {
    // A sound still playing stops with its owner; the shared context stays. Without a sound
    // played there is nothing to stop, and the library is not loaded for it.
    if (madeContext)
        library()->cancel(madeContext, SoundId);
}

void CanberraSound::play(const QByteArray& path) {
    ca_context* c = processContext();
    if (!c)
        return;
    const Canberra& lib = *library();
    lib.cancel(c, SoundId);

    // The setting holds CP932; the file system wants the local 8-bit form. The whole path
    // is used, however long.
    const QByteArray file = QFile::encodeName(Cp932::decodeLossy(path));
    int rc = CA_ERROR_NOTFOUND;
    const int fd = file.isEmpty() ? -1 : openRegular(file);
    if (fd >= 0) {
        // The library opens the file during the call, so the descriptor may go right after it.
        const QByteArray viaDescriptor = "/proc/self/fd/" + QByteArray::number(fd);
        rc = lib.play(c, SoundId, CA_PROP_MEDIA_FILENAME, viaDescriptor.constData(),
                      static_cast<const char*>(nullptr));
        ::close(fd);
    }
    // A missing or unplayable file is found out at once, before playing starts. The two
    // properties are never given together: the event would win over the file.
    if (rc != CA_SUCCESS)
        lib.play(c, SoundId, CA_PROP_EVENT_ID, "bell", static_cast<const char*>(nullptr));
}
