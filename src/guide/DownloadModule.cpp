// The network module, built apart (guide/NetworkDownload) and put into this object's read-only
// data at build time, is written to an anonymous memory file and opened from there; where
// that is refused, from a file of the runtime or temporary folder, removed once it is open.
#include "guide/DownloadModule.h"

#include "platform/DurableWrite.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef TIVOKET_DOWNLOAD_MODULE
#error "TIVOKET_DOWNLOAD_MODULE names the built network module"
#endif

extern "C" const char tivoketDownloadModule[];
extern "C" const char tivoketDownloadModuleEnd[];

// The module's bytes, in a section of their own: nothing reads them until the first download.
// Alone in their 64 kB blocks of the file, as the kernel maps a program's pages in blocks of
// up to that around each one it reads: the data read at start beside them does not bring them
// in too.
asm(".pushsection .tivoket_download, \"a\", @progbits\n"
    ".balign 65536\n"
    ".globl tivoketDownloadModule\n"
    ".hidden tivoketDownloadModule\n"
    "tivoketDownloadModule:\n"
    ".incbin \"" TIVOKET_DOWNLOAD_MODULE "\"\n"
    ".globl tivoketDownloadModuleEnd\n"
    ".hidden tivoketDownloadModuleEnd\n"
    "tivoketDownloadModuleEnd:\n"
    ".balign 65536\n"
    ".popsection\n");

namespace {

MakeDownload g_make = nullptr;

// Opens the module from fd (at path, for the loader); fd is closed. Sets *problem on failure.
void* openFrom(int fd, const QByteArray& path, QString* problem) {
    const QByteArray module =
        QByteArray::fromRawData(tivoketDownloadModule, tivoketDownloadModuleEnd - tivoketDownloadModule);
    void* handle = nullptr;
    if (!AtomicFile::writeFully(fd, module))
        *problem = QString::fromLocal8Bit(std::strerror(errno));
    else if (!(handle = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL)))
        *problem = QString::fromLocal8Bit(::dlerror());
    ::close(fd);
    return handle;
}

void* openInMemory(QString* problem) {
#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif
    // Executable memory files must be asked for by name where the system's default is not to.
    int fd = ::memfd_create("tivoket-download", MFD_CLOEXEC | MFD_EXEC);
    if (fd < 0 && errno == EINVAL)
        fd = ::memfd_create("tivoket-download", MFD_CLOEXEC);
    if (fd < 0) {
        *problem = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    return openFrom(fd, "/proc/self/fd/" + QByteArray::number(fd), problem);
}

void* openFromFolder(const QString& folder, QString* problem) {
    QByteArray path = QFile::encodeName(folder) + "/tivoket-download-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) {
        *problem = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    void* handle = openFrom(fd, path, problem);
    ::unlink(path.constData());
    return handle;
}

} // namespace

std::unique_ptr<Download> makeDownload(QString* problem) {
    if (!g_make) {
        QString why;
        void* handle = openInMemory(&why);
        for (const QString& folder : {qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath()}) {
            if (handle || folder.isEmpty())
                continue;
            handle = openFromFolder(folder, &why);
        }
        if (handle)
            g_make = reinterpret_cast<MakeDownload>(::dlsym(handle, MakeDownloadName));
        if (handle && !g_make)
            why = QString::fromLocal8Bit(::dlerror());
        if (!g_make) {
            *problem = why;
            return nullptr;
        }
    }
    return std::unique_ptr<Download>(g_make());
}
