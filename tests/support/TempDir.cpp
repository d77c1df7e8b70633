// Temporary folders for tests that use real files.
#include "TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>
#include <sys/stat.h>

TempDir::TempDir() {
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tivoket-test-XXXXXX"));
    // The local object dies when this constructor returns; with auto-removal on, it would take the
    // folder with it.
    dir.setAutoRemove(false);
    if (!dir.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    m_path = dir.path();
}

TempDir::~TempDir() {
    // Tests make files and folders read-only; give the rights back so everything goes.
    ::chmod(m_path.toLocal8Bit().constData(), 0700);
    // Listing needs read permission on the top folder, so its chmod has to come first.
    QDirIterator it(m_path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ::chmod(it.next().toLocal8Bit().constData(), 0700);
    QDir(m_path).removeRecursively();
}

// Replaces earlier content and creates a missing file, but not a missing parent folder: that
// throws.
void TempDir::writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

// A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray TempDir::readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
