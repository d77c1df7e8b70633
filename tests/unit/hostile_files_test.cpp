// Settings files that a real installation meets but nobody means to make: huge, oddly
// shaped, in another encoding, or not files at all. Each loads or is refused, never blocks,
// and a save never writes over what it could not read. A hang is ended by the alarm below.
#include "platform/Cp932.h"
#include "schedule/ScheduleStore.h"

#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A timetable with Japanese titles and a NUL byte inside a title, saved the way the main
// window saves it.
Schedule sampleSchedule() {
    Schedule s;
    s.list(1).setCell(1, 0, "PM");
    s.list(1).setCell(1, 1, "9");
    s.list(1).setCell(1, 2, "00");
    s.list(1).setCell(1, 3, Cp932::fromUtf8Literal("ニュース"));
    s.list(1).setCell(1, 4, "NHK");
    s.list(3).setCell(2, 3, QByteArray("a\0b", 3));
    return s;
}

QByteArray savedBytes(const Schedule& schedule) {
    TempDir dir;
    SettingsFile file(dir.file(QStringLiteral("t.INI")));
    saveSchedule(file, QPoint(30, 30), schedule);
    return TempDir::readBytes(file.path());
}

QByteArray utf16File(const QByteArray& cp932) {
    const QString text = Cp932::decodeLossy(cp932);
    QByteArray out("\xFF\xFE", 2);
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

QByteArray sections(int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += "[S" + QByteArray::number(i) + "]\r\n";
    return out;
}

std::vector<QByteArray> cellsOf(const Schedule& s) {
    std::vector<QByteArray> cells;
    for (ListNo n = FirstList; n <= LastList; ++n)
        for (int row = 1; row <= DataRows; ++row)
            for (int c = 0; c < s.list(n).columns(); ++c)
                cells.push_back(s.list(n).cell(row, c));
    return cells;
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
}

// What is at the path, as far as a save could change it: its type, size, time and link.
QByteArray fingerprint(const QString& path) {
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0)
        return "missing";
    QByteArray out = QByteArray::number(st.st_mode, 8) + ' ' + QByteArray::number(qint64(st.st_size)) + ' ' +
                     QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
                     QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ' ' +
                     QByteArray::number(qint64(st.st_ino));
    if (S_ISLNK(st.st_mode))
        out += " -> " + QFile::encodeName(QFile::symLinkTarget(path));
    return out;
}

struct HostileCase {
    const char* name;
    // Makes the settings file at path from the canonical bytes of the sample schedule.
    std::function<void(const QString& path, const QByteArray& canonical)> make;
    bool loads; // false: refused, the lists stay empty and saves are refused
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

void write(const QString& path, const QByteArray& bytes) {
    TempDir::writeBytes(path, bytes);
}

const HostileCase cases[] = {
    {"10 MB of section-like lines in front",
     [](const QString& p, const QByteArray& c) {
         QByteArray pad;
         for (int i = 0; pad.size() < 10 << 20; ++i)
             pad += "[S" + QByteArray::number(i) + "]\r\nk=[v]\r\n";
         write(p, pad + c);
     },
     true},
    {"5 MB of lone '[' lines in front",
     [](const QString& p, const QByteArray& c) {
         write(p, QByteArray(5 << 20, '[').replace("[", "[\n") + c);
     },
     true},
    {"a line of 200,000 bytes",
     [](const QString& p, const QByteArray& c) { write(p, "x=" + QByteArray(200000, '[') + "\r\n" + c); },
     true},
    {"100,000 sections, some of them the schedule's own again",
     [](const QString& p, const QByteArray& c) {
         write(p, sections(100000) + c + "[SUN]\r\n1-ti=later\r\n");
     },
     true},
    {"NUL bytes outside and inside values",
     [](const QString& p, const QByteArray& c) { write(p, QByteArray("\0\0[\0]\r\nk\0=\0\r\n", 13) + c); },
     true},
    {"a lone lead byte at the end",
     [](const QString& p, const QByteArray& c) { write(p, c + "[X]\r\nv=ch\x83"); }, true},
    {"UTF-16LE with its BOM", [](const QString& p, const QByteArray& c) { write(p, utf16File(c)); }, true},
    {"a FIFO",
     [](const QString& p, const QByteArray&) {
         ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
     },
     false},
    {"a folder", [](const QString& p, const QByteArray&) { ASSERT_TRUE(QDir().mkdir(p)); }, false},
    {"a link to /dev/zero",
     [](const QString& p, const QByteArray&) { ASSERT_TRUE(QFile::link("/dev/zero", p)); }, false},
    {"a socket",
     [](const QString& p, const QByteArray&) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         const QByteArray native = QFile::encodeName(p);
         ASSERT_LT(static_cast<std::size_t>(native.size()), sizeof addr.sun_path);
         std::copy(native.cbegin(), native.cend(), addr.sun_path);
         ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
         ::close(fd);
     },
     false},
    {"a regular file over 64 MB (sparse)",
     [](const QString& p, const QByteArray& c) {
         write(p, c);
         ASSERT_EQ(::truncate(QFile::encodeName(p).constData(), (64 << 20) + 1), 0);
     },
     false},
};

class HostileFile : public testing::TestWithParam<HostileCase> {
protected:
    // A read that blocks for ever fails the test: the default action of SIGALRM ends it.
    void SetUp() override { ::alarm(120); }
    void TearDown() override { ::alarm(0); }

    TempDir dir;
    QString path = dir.file(QStringLiteral("tivoket.INI"));
};

TEST_P(HostileFile, LoadsOrIsRefusedAndIsNeverWrittenOver) {
    const HostileCase& c = GetParam();
    const Schedule sample = sampleSchedule();
    c.make(path, savedBytes(sample));
    const QByteArray before = QFileInfo(path).isFile() ? TempDir::readBytes(path) : QByteArray();
    const QByteArray print = fingerprint(path);
    const QStringList entries = entriesOf(dir.path());

    SettingsFile settings(path);
    Schedule loaded;
    EXPECT_EQ(loadSchedule(settings, loaded), c.loads);
    EXPECT_EQ(cellsOf(loaded), c.loads ? cellsOf(sample) : cellsOf(Schedule()));
    EXPECT_EQ(settings.readString("OPTION", "min", "10"), QByteArray("10"));
    EXPECT_EQ(settings.readInteger("MainForm", "Top", 7), c.loads ? 30 : 7);

    if (c.loads) {
        // The whole save of what was loaded changes no byte: the padding, the encoding and
        // the odd bytes all stay.
        saveSchedule(settings, QPoint(30, 30), loaded);
        EXPECT_EQ(TempDir::readBytes(path), before);
    } else {
        EXPECT_THROW(saveSchedule(settings, QPoint(30, 30), loaded), SettingsWriteError);
        EXPECT_THROW(settings.writeString("OPTION", "min", "5"), SettingsWriteError);
        EXPECT_EQ(fingerprint(path), print);
    }
    EXPECT_EQ(entriesOf(dir.path()), entries); // no temporary file left behind
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFile, testing::ValuesIn(cases));

// A file the user may not read. Root reads every file whatever its mode, and the tests may
// run as root: then the load and the save run in a child that has become an ordinary user
// and owns the folder, so that the mode bits count.
TEST(HostileFileUnreadable, IsRefusedAndNotWrittenOver) {
    ::alarm(120);
    TempDir dir;
    const QString path = dir.file(QStringLiteral("tivoket.INI"));
    const QByteArray content = savedBytes(sampleSchedule());
    TempDir::writeBytes(path, content);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0200), 0);

    // 0: refused and not written; 1: loaded or written after all; 2: could not drop root.
    const auto attempt = [&path]() -> int {
        SettingsFile settings(path);
        Schedule loaded;
        if (loadSchedule(settings, loaded) || cellsOf(loaded) != cellsOf(Schedule()))
            return 1;
        try {
            saveSchedule(settings, QPoint(1, 1), loaded);
            return 1;
        } catch (const SettingsWriteError&) {
            return 0;
        }
    };
    int result = 2;
    if (::geteuid() != 0) {
        result = attempt();
    } else {
        constexpr uid_t nobody = 65534;
        ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), nobody, nobody), 0);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(2);
            ::_exit(attempt());
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        result = WEXITSTATUS(status);
    }
    ::alarm(0);
    EXPECT_EQ(result, 0) << (result == 2 ? "could not become an ordinary user"
                                         : "the file was read or written");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(TempDir::readBytes(path), content);
}

// A save that would make the file larger than a read accepts is refused before anything is
// written, so the program never makes a file it then refuses to read.
TEST(SettingsFileSize, ASaveThatWouldPassTheReadLimitIsRefused) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("tivoket.INI"));
    const QByteArray head = "[A]\r\nk=1\r\n;";
    constexpr qsizetype spare = 20;
    TempDir::writeBytes(path,
                        head + QByteArray(AtomicFile::MaxFileBytes - head.size() - 2 - spare, 'x') + "\r\n");
    SettingsFile settings(path);

    // Up to the limit itself the file is written and read.
    const QByteArray fits(1 + spare, 'v');
    settings.writeString("A", "k", fits);
    EXPECT_EQ(QFileInfo(path).size(), AtomicFile::MaxFileBytes);
    EXPECT_EQ(settings.readString("A", "k"), fits);

    // One byte more is refused, and the file stays as it was.
    EXPECT_THROW(settings.writeString("A", "k", fits + "v"), SettingsWriteError);
    EXPECT_THROW(settings.writeString("B", "k", "1"), SettingsWriteError);
    EXPECT_EQ(QFileInfo(path).size(), AtomicFile::MaxFileBytes);
    EXPECT_EQ(settings.readString("A", "k"), fits);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("tivoket.INI")});
}

} // namespace
