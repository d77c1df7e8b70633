// The system's time zone as the clock follows it: a change of the zone file counts from the
// next reading, however the file was changed: a link re-pointed (the name's own or one further
// along a chain through another folder), a file rewritten or put in its place, a file mounted
// over the name.
#include "platform/SystemClock.h"

#include "TempDir.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray zoneBytes(const char* zone) {
    QFile f(QStringLiteral("/usr/share/zoneinfo/") + QLatin1String(zone));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether a reading is the local time of `zone` (the three zones used lie hours apart).
::testing::AssertionResult inZone(const Clock::Reading& r, const char* zone) {
    const QDateTime there = QDateTime::fromSecsSinceEpoch(r.secsSinceEpoch, QTimeZone(zone));
    if (r.date == there.date() && r.time.hour() == there.time().hour() &&
        r.time.minute() == there.time().minute())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << r.date.toString(Qt::ISODate).toStdString() << ' ' << r.time.toString().toStdString()
           << " is not the time in " << zone << " (" << there.toString(Qt::ISODate).toStdString() << ')';
}

// A zone file changed later than it was read: the C library tells its files apart by their
// modification time in whole seconds, and a test writes them all in one second.
void writeLater(const QByteArray& path, const QByteArray& bytes) {
    static int later = 0;
    TempDir::writeBytes(QFile::decodeName(path), bytes);
    const struct timespec times[2] = {{std::time(nullptr) + 10 * ++later, 0},
                                      {std::time(nullptr) + 10 * later, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
}

} // namespace

// Runs each way of changing the zone file; settle() is what happens between the change and
// the next reading.
void changeTheZoneFile(const std::function<void()>& settle) {
    const char* zones[] = {"Asia/Tokyo", "Europe/Berlin", "America/St_Johns"};
    for (const char* zone : zones)
        if (zoneBytes(zone).isEmpty())
            GTEST_SKIP() << "no zone data for " << zone;
    TempDir dir;
    const QByteArray tokyo = QFile::encodeName(dir.file(QStringLiteral("tokyo")));
    const QByteArray berlin = QFile::encodeName(dir.file(QStringLiteral("berlin")));
    const QByteArray zoneFile = QFile::encodeName(dir.file(QStringLiteral("localtime")));
    const QByteArray next = QFile::encodeName(dir.file(QStringLiteral("localtime.new")));
    // A chain through a folder of its own, as some systems keep the zone's link elsewhere.
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("zone"))));
    const QByteArray current = QFile::encodeName(dir.file(QStringLiteral("zone/current")));
    const QByteArray currentNext = QFile::encodeName(dir.file(QStringLiteral("zone/current.new")));
    TempDir::writeBytes(QFile::decodeName(tokyo), zoneBytes("Asia/Tokyo"));
    TempDir::writeBytes(QFile::decodeName(berlin), zoneBytes("Europe/Berlin"));
    ASSERT_EQ(::symlink(tokyo.constData(), zoneFile.constData()), 0);

    const QByteArray savedTz = qgetenv("TZ");
    qunsetenv("TZ");
    SystemClock::pinLocalZone(zoneFile);
    SystemClock clock;
    EXPECT_TRUE(inZone(clock.read(), "Asia/Tokyo"));

    const struct {
        const char* what;
        std::function<void()> change;
        const char* zone;
    } cases[] = {
        {"the link set to another zone, put in place by a rename",
         [&] {
             ASSERT_EQ(::symlink(berlin.constData(), next.constData()), 0);
             ASSERT_EQ(::rename(next.constData(), zoneFile.constData()), 0);
         },
         "Europe/Berlin"},
        {"the file the link leads to written anew in place",
         [&] { writeLater(berlin, zoneBytes("America/St_Johns")); }, "America/St_Johns"},
        {"a file put in the link's place by a rename",
         [&] {
             writeLater(next, zoneBytes("Asia/Tokyo"));
             ASSERT_EQ(::rename(next.constData(), zoneFile.constData()), 0);
         },
         "Asia/Tokyo"},
        {"that file removed and written again",
         [&] {
             ASSERT_EQ(::unlink(zoneFile.constData()), 0);
             writeLater(zoneFile, zoneBytes("Europe/Berlin"));
         },
         "Europe/Berlin"},
        {"a chain through another folder put in the name's place",
         [&] {
             ASSERT_EQ(::symlink(tokyo.constData(), current.constData()), 0);
             ASSERT_EQ(::symlink(current.constData(), next.constData()), 0);
             ASSERT_EQ(::rename(next.constData(), zoneFile.constData()), 0);
         },
         "Asia/Tokyo"},
        {"the chain's second link re-pointed, the name's own link untouched",
         [&] {
             ASSERT_EQ(::symlink(berlin.constData(), currentNext.constData()), 0);
             ASSERT_EQ(::rename(currentNext.constData(), current.constData()), 0);
         },
         "America/St_Johns"}, // what the file named berlin holds since it was written anew
    };
    for (const auto& c : cases) {
        c.change();
        settle();
        EXPECT_TRUE(inZone(clock.read(), c.zone)) << c.what;
        // The C library's own conversions follow too, as the rest of the program uses them.
        const QDateTime now = clock.now();
        EXPECT_TRUE(inZone({now.date(), now.time(), now.toSecsSinceEpoch()}, c.zone)) << c.what;
    }
    qputenv("TZ", savedTz);
    ::tzset();
}

// Before the application exists (the clock is read at start-up).
TEST(LocalZone, AChangeOfTheZoneFileCountsFromTheNextReading) {
    changeTheZoneFile([] {});
}

// With the event loop running, nothing between the change and the reading is needed either.
TEST(LocalZone, WithTheEventLoopAChangeCountsOnceTheLoopHasRun) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    changeTheZoneFile([] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    });
}

// A zone file bind-mounted over the name (as containers and some read-only systems set the
// zone): no link and no file at the name changes, only what the name leads to. Needs a mount
// namespace of its own, so it runs where the test may make one (as root).
TEST(LocalZone, AFileMountedOverTheNameCountsFromTheNextReading) {
    if (zoneBytes("Asia/Tokyo").isEmpty() || zoneBytes("Europe/Berlin").isEmpty())
        GTEST_SKIP() << "no zone data";
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no mount namespace of the test's own: " << std::strerror(errno);
    TempDir dir;
    const QByteArray zoneFile = QFile::encodeName(dir.file(QStringLiteral("localtime")));
    const QByteArray berlin = QFile::encodeName(dir.file(QStringLiteral("berlin")));
    writeLater(zoneFile, zoneBytes("Asia/Tokyo"));
    TempDir::writeBytes(QFile::decodeName(berlin), zoneBytes("Europe/Berlin"));

    const QByteArray savedTz = qgetenv("TZ");
    qunsetenv("TZ");
    SystemClock::pinLocalZone(zoneFile);
    SystemClock clock;
    EXPECT_TRUE(inZone(clock.read(), "Asia/Tokyo"));
    ASSERT_EQ(::mount(berlin.constData(), zoneFile.constData(), nullptr, MS_BIND, nullptr), 0)
        << std::strerror(errno);
    EXPECT_TRUE(inZone(clock.read(), "Europe/Berlin")) << "mounted over";
    ASSERT_EQ(::umount(zoneFile.constData()), 0);
    EXPECT_TRUE(inZone(clock.read(), "Asia/Tokyo")) << "the mount taken away";
    qputenv("TZ", savedTz);
    ::tzset();
}
