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

AtomicFile::ReadResult ProfileFile::readBytes(QByteArray& out) const {
    // Every read keeps the trust rules of a write (the kept reader walks the path whenever it
    // may lead elsewhere): what a write would refuse is not read either.
    return m_reader.read(m_nativePath, out);
}

std::optional<QByteArray> ProfileFile::read(const QByteArray& section, const QByteArray& key) const {
    // The buffer is kept for its memory only: each read fills it with the file as it is now.
    const AtomicFile::ReadResult result = readBytes(m_buffer);
    std::optional<QByteArray> value;
    if (result == AtomicFile::ReadResult::Ok)
        value = IniText::readFrom(m_buffer, section, key);
    if (m_buffer.capacity() > KeptBufferBytes)
        m_buffer = QByteArray();
    return value;
}

ProfileFile::Load ProfileFile::load(Snapshot& out) const {
    QByteArray content;
    switch (readBytes(content)) {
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
    AtomicFile::Target target = AtomicFile::resolve(m_nativePath);
    if (!target.trusted())
        return false; // a link or a file that someone else could have put there

    QByteArray content;
    if (target.exists) {
        // rename() would replace a read-only file in a writable folder; refuse it here.
        if (!AtomicFile::mayWrite(target))
            return false;
        if (AtomicFile::readWhole(target, content) != AtomicFile::ReadResult::Ok)
            return false; // writing without the old content would lose it
    } else {
        if (target.error != ENOENT)
            return false;
        // The first write into a fallback folder that does not exist yet: made, then walked
        // and checked like any other.
        if (!target.folder) {
            const QString folder = QFileInfo(QFile::decodeName(target.path)).absolutePath();
            if (!QDir().mkpath(folder))
                return false;
            target = AtomicFile::resolve(m_nativePath);
            if (!target.trusted() || target.exists || !target.folder)
                return false;
        }
    }

    const QByteArray old = content;
    // A content that cannot take the values in its own encoding is not written at all, nor one
    // that the next read would refuse as too large.
    if (!IniText::applyAllTo(content, entries) || content.size() > AtomicFile::MaxFileBytes)
        return false;
    return AtomicFile::replace(target, content, old);
}

AtomicFile::Recovery ProfileFile::finishInterruptedSave() {
    m_reader.close();
    return AtomicFile::finishInterruptedWrite(AtomicFile::resolve(m_nativePath));
}
