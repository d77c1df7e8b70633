// The real clock: local time, following changes of the system's time zone.
#include "platform/Clock.h"

#include <QtGlobal>

#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace {

constexpr const char* ZoneFile = "/etc/localtime";
constexpr const char* PinnedTz = ":/etc/localtime";
// The same file by another name: a TZ text that differs makes the library read the file.
constexpr const char* RereadTz = ":/etc//localtime";
constexpr std::chrono::seconds LookEvery{10};

bool pinned = false;
struct stat zoneSeen {}; // the zone file as last looked at

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

} // namespace

void SystemClock::pinLocalZone() {
    struct stat st {};
    if (qEnvironmentVariableIsSet("TZ") || ::stat(ZoneFile, &st) != 0)
        return;
    qputenv("TZ", PinnedTz);
    ::tzset();
    zoneSeen = st;
    pinned = true;
}

QDateTime SystemClock::now() const {
    if (pinned)
        followZoneChange();
    return QDateTime::currentDateTime();
}

void SystemClock::followZoneChange() const {
    const auto now = std::chrono::steady_clock::now();
    if (now < m_nextLook)
        return;
    m_nextLook = now + LookEvery;
    struct stat st {};
    if (::stat(ZoneFile, &st) != 0 || sameFile(st, zoneSeen))
        return;
    qputenv("TZ", RereadTz);
    ::tzset();
    qputenv("TZ", PinnedTz);
    ::tzset();
    zoneSeen = st;
}
