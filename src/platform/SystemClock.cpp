// The real clock: local time, following changes of the system's time zone.
#include "platform/SystemClock.h"

#include <QtGlobal>

#include <algorithm>
#include <ctime>
#include <sys/stat.h>

namespace {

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
struct stat zoneSeen {}; // the file the zone file's name led to when last looked at

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray baseOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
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

void SystemClock::followZoneChange() {
    struct stat st {};
    if (::stat(zoneFile.constData(), &st) != 0 || sameFile(st, zoneSeen))
        return;
    qputenv("TZ", rereadTz);
    ::tzset();
    qputenv("TZ", pinnedTz);
    ::tzset();
    zoneSeen = st;
}
