// The real clock: local time, following changes of the system's time zone.
#include "platform/SystemClock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::chrono::seconds LookEvery{10};
constexpr const char* SystemZoneFile = "/etc/localtime";

QByteArray zoneFile; // set, with the two TZ texts, when the zone is pinned
QByteArray pinnedTz;
// The same file by another name: a TZ text that differs makes the library read the file.
QByteArray rereadTz;

bool pinned = false;
// TZ is set, by the user or by pinLocalZone(): the library's tzset() then changes nothing
// between conversions (it only compares TZ with its last value), unless followZoneChange()
// calls it.
bool zoneFixed = false;
struct stat zoneSeen {}; // the zone file as last looked at

// Reports of a change of the zone: a file or link put at the zone file's name or taken away,
// and a change of the file the name leads to, so that the zone file is looked at only when
// something happened to it. -1: no watch, the file is looked at every LookEvery instead.
int zoneWatch = -1;
int folderWatch = -1;
// Once the event loop can take the reports (an application exists), they are read as they
// come, and a reading only looks at this flag: no system call while nothing changed.
QPointer<QSocketNotifier> zoneNotifier; // the application owns it
bool zoneDirty = false;

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray baseOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

void closeWatch() {
    delete zoneNotifier.data();
    if (zoneWatch >= 0)
        ::close(zoneWatch);
    zoneWatch = folderWatch = -1;
    zoneDirty = false;
}

// Watches the file the zone file's name leads to now (a link is followed, so a link set to
// another zone needs this again).
void watchZoneFile() {
    if (zoneWatch >= 0)
        ::inotify_add_watch(zoneWatch, zoneFile.constData(),
                            IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF);
}

void startWatch() {
    closeWatch();
    zoneWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (zoneWatch < 0)
        return;
    folderWatch = ::inotify_add_watch(zoneWatch, folderOf(zoneFile).constData(),
                                      IN_ONLYDIR | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                          IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
    if (folderWatch < 0) {
        closeWatch();
        return;
    }
    watchZoneFile();
}

// Whether a report since the last call may concern the zone; every report waiting is read off.
bool zoneReported() {
    const QByteArray base = baseOf(zoneFile);
    bool reported = false;
    alignas(struct inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(zoneWatch, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return reported;
        for (ssize_t at = 0; at + ssize_t(sizeof(struct inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            // The folder reports on every file in it: only the zone file's name counts there.
            if (event->wd != folderWatch || (event->mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF)) ||
                (event->len > 0 && base == event->name))
                reported = true;
            at += ssize_t(sizeof(struct inotify_event)) + event->len;
        }
    }
}

// Whether the zone may have changed since the last look.
bool zoneMayHaveChanged() {
    if (!zoneNotifier && QCoreApplication::instance()) {
        zoneNotifier = new QSocketNotifier(zoneWatch, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(zoneNotifier, &QSocketNotifier::activated, [] { zoneDirty = zoneReported() || zoneDirty; });
        // What came before the loop took over.
        zoneDirty = zoneReported() || zoneDirty;
    }
    const bool changed = zoneNotifier ? zoneDirty : zoneReported();
    zoneDirty = false;
    return changed;
}

} // namespace

void SystemClock::pinLocalZone() {
    pinLocalZone(SystemZoneFile);
}

void SystemClock::pinLocalZone(const QByteArray& file) {
    struct stat st {};
    if (qEnvironmentVariableIsSet("TZ")) {
        zoneFixed = true;
        return;
    }
    if (::stat(file.constData(), &st) != 0)
        return;
    zoneFile = file;
    pinnedTz = ":" + file;
    rereadTz = ":" + folderOf(file) + "//" + baseOf(file);
    // Watching before the first read of the file: a change in between is reported.
    startWatch();
    qputenv("TZ", pinnedTz);
    ::tzset();
    zoneSeen = st;
    pinned = true;
    zoneFixed = true;
}

QDateTime SystemClock::now() const {
    if (pinned)
        followZoneChange();
    return QDateTime::currentDateTime();
}

Clock::Reading SystemClock::read() const {
    if (pinned)
        followZoneChange();
    const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
    const qint64 secs = msecs >= 0 ? msecs / 1000 : -((999 - msecs) / 1000);
    // With the zone fixed the conversion needs no tzset() first (Qt's local time calls it each
    // time, and it searches the whole environment for TZ), and the fields need no QDateTime.
    struct tm local {};
    const time_t t = static_cast<time_t>(secs);
    if (!zoneFixed || !::localtime_r(&t, &local)) {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
        return {now.date(), now.time(), secs};
    }
    // A leap second (a zone of the "right/" kind) counts as the last second of its minute.
    return {
        QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
        QTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(msecs - secs * 1000)),
        secs};
}

void SystemClock::followZoneChange() const {
    if (zoneWatch >= 0) {
        if (!zoneMayHaveChanged())
            return;
        watchZoneFile();
    } else {
        const auto now = std::chrono::steady_clock::now();
        if (now < m_nextLook)
            return;
        m_nextLook = now + LookEvery;
    }
    struct stat st {};
    if (::stat(zoneFile.constData(), &st) != 0 || sameFile(st, zoneSeen))
        return;
    qputenv("TZ", rereadTz);
    ::tzset();
    qputenv("TZ", pinnedTz);
    ::tzset();
    zoneSeen = st;
}
