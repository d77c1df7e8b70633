// The settings file: typed reads with defaults and writes that raise an error the user sees.
#pragma once

#include "platform/ProfileFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

// "%s に書き込めません" with the settings file's full path.
class SettingsWriteError : public std::runtime_error {
public:
    explicit SettingsWriteError(const QString& path);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class SettingsFile {
public:
    explicit SettingsFile(QString path);

    const QString& path() const { return m_file.path(); }

    // "%s を読み込めません": the file is there but was refused (see ProfileFile::Load).
    static QString readErrorMessage(const QString& path);

    // The whole file once, for many reads.
    ProfileFile::Load load(ProfileFile::Snapshot& out) const { return m_file.load(out); }

    QByteArray readString(const char* section, const char* key, const QByteArray& def = {}) const;
    int readInteger(const char* section, const char* key, int def) const;
    bool readBool(const char* section, const char* key, bool def) const;

    // Each write replaces the file at once; throws SettingsWriteError when refused.
    void writeString(const char* section, const char* key, const QByteArray& value);
    void writeInteger(const char* section, const char* key, int value);
    void writeBool(const char* section, const char* key, bool value);

    // Many keys as one replacement of the file: all written or, on SettingsWriteError, none.
    class Batch {
    public:
        void writeString(const QByteArray& section, const QByteArray& key, const QByteArray& value);
        void writeInteger(const QByteArray& section, const QByteArray& key, int value);
        void writeBool(const QByteArray& section, const QByteArray& key, bool value);
        const std::vector<ProfileFile::Entry>& entries() const { return m_entries; }
        void reserve(std::size_t entries) { m_entries.reserve(entries); }

    private:
        std::vector<ProfileFile::Entry> m_entries;
    };
    void commit(const Batch& batch);
    // The whole file as a commit of batch would leave it: the present content (none when it
    // is missing, unreadable or no regular file) with the batch applied.
    QByteArray contentWith(const Batch& batch) const;

    // At start, before anything reads the file: finishes a save that a crash interrupted. A
    // journal that is not to be trusted is left alone; the content of one whose file changed
    // since goes to a rescue copy in the state folder (the file stays as it is).
    struct InterruptedSave {
        QStringList problems; // for standard error, each naming the journal
        QString rescueCopy;   // the rescue copy made of a stale journal, if any
    };
    InterruptedSave finishInterruptedSave();
    // What the user is told of a rescue copy made at start.
    static QString staleJournalMessage(const QString& path, const QString& rescueCopy);

private:
    std::optional<QByteArray> read(const char* section, const char* key) const;

    ProfileFile m_file;
};

// How the folder beside the executable may hold the settings file. Shared: others than the
// user can write it (the other write bit, or the group write bit of a group that is not the
// user's private group) or it belongs to another user than the user or root; someone else
// could plant the file there (as a link to one of the user's files), so it is not used at all.
enum class FolderAccess { Writable, ReadOnly, Shared };
FolderAccess folderAccessOf(const struct stat& folder, unsigned user, std::optional<unsigned> privateGroup,
                            bool writableByUser);

// Where the settings file lives: the executable's path with its extension replaced by
// ".INI"; when that folder cannot be written and no such file exists there (a system-wide
// install), or when the folder is shared, $XDG_CONFIG_HOME/tivoket/<name>.INI (xdgConfigHome
// empty or relative: home + "/.config").
struct SettingsPathInput {
    QString executablePath; // absolute
    FolderAccess folder;    // the executable's folder
    bool fileExists;        // the .INI beside the executable
    QString xdgConfigHome;  // the variable's value, may be empty
    QString home;
};
QString settingsPathFor(const SettingsPathInput& in);

// The rule applied to this process (reads the environment and the file system).
QString settingsPathForThisProcess();
