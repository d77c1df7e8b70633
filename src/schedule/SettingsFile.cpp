// Typed reads and writes of the settings file; a refused write becomes SettingsWriteError.
#include "schedule/SettingsFile.h"

#include "schedule/Numbers.h"
#include "schedule/RescueCopy.h"

#include "platform/StateFolder.h"

#include "platform/KeptReader.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

// Resolved once, at construction, so a later change of the working directory does not move the
// settings file. An empty path stays empty.
QString absolute(const QString& path) {
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

// Direct and batch writes share this text, so a flag is stored alike whichever way it is saved.
QByteArray boolText(bool value) {
    return value ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
}

} // namespace

// The text is built twice: as UTF-8 for what(), and as a QString so that message() needs no
// conversion.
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

// The default stands in only when read() gives no value; a value that is present but empty is
// returned as it is.
QByteArray SettingsFile::readString(const char* section, const char* key, const QByteArray& def) const {
    return read(section, key).value_or(def);
}

// The default serves twice: for a missing key, and as the fallback handed to the number parser.
int SettingsFile::readInteger(const char* section, const char* key, int def) const {
    const std::optional<QByteArray> text = read(section, key);
    return text ? Numbers::profileInt(*text, def) : def;
}

bool SettingsFile::readBool(const char* section, const char* key, bool def) const {
    const std::optional<QByteArray> text = read(section, key);
    return text ? Numbers::profileBool(*text, def) : def;
}

// The other two single writes end here, so this is their one place that throws. Each call is a
// replacement of its own: when a second write throws, the first stays in the file. Keys that
// belong together go into a Batch.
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
    // Entries are kept in call order and nothing is merged: the same key written twice makes two
    // entries.
    m_entries.push_back({section, key, value});
}

void SettingsFile::Batch::writeInteger(const QByteArray& section, const QByteArray& key, int value) {
    writeString(section, key, QByteArray::number(value));
}

void SettingsFile::Batch::writeBool(const QByteArray& section, const QByteArray& key, bool value) {
    writeString(section, key, boolText(value));
}

// The batch is not changed, so after an exception the caller can still use it, for another commit
// or for contentWith().
void SettingsFile::commit(const Batch& batch) {
    if (!m_file.writeAll(batch.entries()))
        throw SettingsWriteError(path());
}

QByteArray SettingsFile::contentWith(const Batch& batch) const {
    // Whatever a read refuses (no regular file, another user's link, a shared folder) counts as
    // empty, and so does a content whose encoding cannot take the batch.
    QByteArray content;
    // The order matters: the batch is applied only to a content that was read in full. On either
    // failure the buffer is emptied, since it may hold a partial result, and the batch is applied
    // to nothing; the result then has the batch's keys but none of the file's others.
    if (m_file.readBytes(content) != AtomicFile::ReadResult::Ok ||
        !IniText::applyAllTo(content, batch.entries())) {
        content.clear();
        IniText::applyAllTo(content, batch.entries());
    }
    return content;
}

// Only the Stale outcome can fill rescueCopy; Nothing and Finished return an empty result.
SettingsFile::InterruptedSave SettingsFile::finishInterruptedSave() {
    InterruptedSave result;
    const AtomicFile::Recovery recovery = m_file.finishInterruptedSave();
    const QString journal = QFile::decodeName(recovery.journal);
    switch (recovery.outcome) {
    case AtomicFile::Recovery::Outcome::Nothing:
    case AtomicFile::Recovery::Outcome::Finished:
        break;
    case AtomicFile::Recovery::Outcome::LeftAlone:
        // Both values go into one arg() call, which fills the places in a single pass: a "%2"
        // inside a file name is not taken for a placeholder.
        result.problems << QStringLiteral("%1: %2; the journal is left alone").arg(journal, recovery.problem);
        break;
    case AtomicFile::Recovery::Outcome::Stale: {
        QString problem;
        const QString folder = StateFolder::ensure(&problem);
        // Without a folder no copy is tried and rescueCopy stays empty, so the test below catches
        // both failures, with the reason in `problem`.
        if (!folder.isEmpty())
            result.rescueCopy =
                RescueCopy::write(folder, path(), recovery.content, QDateTime::currentDateTime(), &problem);
        if (result.rescueCopy.isEmpty()) {
            result.problems << QStringLiteral("%1: %2 since a save was cut, and no rescue copy could be made "
                                              "(%3); the journal is left alone")
                                   .arg(journal, recovery.problem, problem);
            break;
        }
        // The journal is dropped only after its content is stored in the rescue copy. The other
        // way round, a failed copy would lose the interrupted save.
        AtomicFile::discardJournal(recovery);
        result.problems << QStringLiteral("%1: %2 since a save was cut; it is left as it is, and the cut "
                                          "save's content is kept in %3")
                               .arg(path(), recovery.problem, result.rescueCopy);
        break;
    }
    }
    return result;
}

QString SettingsFile::staleJournalMessage(const QString& path, const QString& rescueCopy) {
    return QStringLiteral("%1 は保存が中断された後に書き換えられていたため、そのままにしました。\n"
                          "中断された保存の内容は %2 に残してあります。")
        .arg(path, rescueCopy);
}
