// Typed reads and writes of the settings file; a refused write becomes SettingsWriteError.
#include "schedule/SettingsFile.h"

#include "schedule/Numbers.h"

#include "platform/KeptReader.h"

#include <QFileInfo>

namespace {

QString absolute(const QString& path) {
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

QByteArray boolText(bool value) {
    return value ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
}

} // namespace

SettingsWriteError::SettingsWriteError(const QString& path)
    : std::runtime_error(QStringLiteral("%1 に書き込めません").arg(path).toStdString()),
      m_message(QStringLiteral("%1 に書き込めません").arg(path)) {}

QString SettingsFile::readErrorMessage(const QString& path) {
    return QStringLiteral("%1 を読み込めません").arg(path);
}

SettingsFile::SettingsFile(QString path) : m_file(absolute(path)) {}

// The names are only looked at during the read: no copy of them is needed.
std::optional<QByteArray> SettingsFile::read(const char* section, const char* key) const {
    return m_file.read(QByteArray::fromRawData(section, qstrlen(section)),
                       QByteArray::fromRawData(key, qstrlen(key)));
}

QByteArray SettingsFile::readString(const char* section, const char* key, const QByteArray& def) const {
    return read(section, key).value_or(def);
}

int SettingsFile::readInteger(const char* section, const char* key, int def) const {
    const std::optional<QByteArray> text = read(section, key);
    return text ? Numbers::profileInt(*text, def) : def;
}

bool SettingsFile::readBool(const char* section, const char* key, bool def) const {
    const std::optional<QByteArray> text = read(section, key);
    return text ? Numbers::profileBool(*text, def) : def;
}

void SettingsFile::writeString(const char* section, const char* key, const QByteArray& value) {
    if (!m_file.write(QByteArray(section), QByteArray(key), value))
        throw SettingsWriteError(path());
}

void SettingsFile::writeInteger(const char* section, const char* key, int value) {
    writeString(section, key, QByteArray::number(value));
}

void SettingsFile::writeBool(const char* section, const char* key, bool value) {
    writeString(section, key, boolText(value));
}

void SettingsFile::Batch::writeString(const QByteArray& section, const QByteArray& key,
                                      const QByteArray& value) {
    m_entries.push_back({section, key, value});
}

void SettingsFile::Batch::writeInteger(const QByteArray& section, const QByteArray& key, int value) {
    writeString(section, key, QByteArray::number(value));
}

void SettingsFile::Batch::writeBool(const QByteArray& section, const QByteArray& key, bool value) {
    writeString(section, key, boolText(value));
}

void SettingsFile::commit(const Batch& batch) {
    if (!m_file.writeAll(batch.entries()))
        throw SettingsWriteError(path());
}

QByteArray SettingsFile::contentWith(const Batch& batch) const {
    // readWhole opens only a regular file (a FIFO would wait for a writer); whatever it cannot
    // read counts as empty.
    QByteArray content;
    if (AtomicFile::readWhole(AtomicFile::nativePath(path()), content) != AtomicFile::ReadResult::Ok)
        content.clear();
    IniText::applyAllTo(content, batch.entries());
    return content;
}
