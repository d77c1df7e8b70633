// The settings file's profile on disk: the INI rules of IniText over the file's present bytes.
#include "platform/ProfileFile.h"

#include "platform/AtomicReplace.h"
#include "platform/Journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

ProfileFile::ProfileFile(QString path)
    : m_path(std::move(path)), m_nativePath(AtomicFile::nativePath(m_path)) {}

std::optional<QByteArray> ProfileFile::read(const QByteArray& section, const QByteArray& key) const {
    // The buffer is kept for its memory only: each read fills it with the file as it is now.
    const AtomicFile::ReadResult result = m_reader.read(m_nativePath, m_buffer);
    std::optional<QByteArray> value;
    if (result == AtomicFile::ReadResult::Ok)
        value = IniText::readFrom(m_buffer, section, key);
    if (m_buffer.capacity() > KeptBufferBytes)
        m_buffer = QByteArray();
    return value;
}

ProfileFile::Load ProfileFile::load(Snapshot& out) const {
    QByteArray content;
    switch (m_reader.read(m_nativePath, content)) {
    case AtomicFile::ReadResult::Ok:
        out = Snapshot(std::move(content));
        return Load::Ok;
    case AtomicFile::ReadResult::Missing:
        out = Snapshot();
        return Load::Missing;
    case AtomicFile::ReadResult::Failed:
        break;
    }
    out = Snapshot();
    return Load::Refused;
}

bool ProfileFile::write(const QByteArray& section, const QByteArray& key, const QByteArray& value) {
    return writeAll({Entry{section, key, value}});
}

bool ProfileFile::writeAll(const std::vector<Entry>& entries) {
    if (entries.empty())
        return true;
    const AtomicFile::Target target = AtomicFile::resolve(m_nativePath);
    if (target.foreignLink)
        return false; // planted by someone else: nothing is written through it

    QByteArray content;
    if (target.exists) {
        // rename() would replace a read-only file in a writable folder; refuse it here.
        if (!AtomicFile::mayWrite(target))
            return false;
        if (AtomicFile::readWhole(target.path, content) != AtomicFile::ReadResult::Ok)
            return false; // writing without the old content would lose it
    } else {
        if (target.error != ENOENT)
            return false;
        // The first write into a fallback folder that does not exist yet.
        const QString folder = QFileInfo(QFile::decodeName(target.path)).absolutePath();
        if (!QDir().mkpath(folder))
            return false;
    }

    const QByteArray old = content;
    IniText::applyAllTo(content, entries);
    return AtomicFile::replace(target, content, old);
}

void ProfileFile::finishInterruptedSave() {
    AtomicFile::finishInterruptedWrite(AtomicFile::resolve(m_nativePath));
}
