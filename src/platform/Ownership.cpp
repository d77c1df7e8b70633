// Whose a folder is.
#include "platform/Ownership.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <mutex>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace Ownership {

namespace {

// A failed lookup at any step gives nullopt, which othersMayWrite treats as no group being
// private, so doubt leads to refusal.
std::optional<gid_t> lookUpPrivateGroup(uid_t user) {
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(user, &pw, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    const std::string name = pw.pw_name;
    const gid_t gid = pw.pw_gid;
    std::vector<char> groupBuffer(65536);
    group gr{};
    group* groupFound = nullptr;
    if (::getgrgid_r(gid, &gr, groupBuffer.data(), groupBuffer.size(), &groupFound) != 0 || !groupFound)
        return std::nullopt;
    if (name != gr.gr_name)
        return std::nullopt;
    // gr_mem ends with a null pointer and may list the user too, so only a different name
    // disqualifies the group.
    for (char** member = gr.gr_mem; member && *member; ++member)
        if (name != *member)
            return std::nullopt;
    // Nobody else may have it as primary group either.
    bool alone = true;
    ::setpwent();
    // getpwent walks one position shared by the whole process; the mutex in privateGroupOf keeps
    // two of these walks from mixing.
    while (const passwd* other = ::getpwent()) {
        if (other->pw_gid == gid && other->pw_uid != user) {
            alone = false;
            break;
        }
    }
    ::endpwent();
    return alone ? std::optional<gid_t>(gid) : std::nullopt;
}

} // namespace

std::optional<gid_t> privateGroupOf(uid_t user) {
    static std::mutex mutex;
    static bool known = false;
    static uid_t knownUser = 0;
    static std::optional<gid_t> knownGroup;
    const std::lock_guard<std::mutex> lock(mutex);
    // A nullopt answer is remembered too, and known is needed because knownUser starts as 0, which
    // is root's real id.
    if (!known || knownUser != user) {
        knownGroup = lookUpPrivateGroup(user);
        knownUser = user;
        known = true;
    }
    return knownGroup;
}

bool othersMayWrite(const struct stat& folder, uid_t user, std::optional<gid_t> privateGroup) {
    if (!S_ISDIR(folder.st_mode) || (folder.st_uid != user && folder.st_uid != 0))
        return true;
    // The sticky bit makes no difference: mode 1777 counts as writable by others.
    if (folder.st_mode & S_IWOTH)
        return true;
    // An empty privateGroup differs from every gid: mode 0775 with gid 1000 gives false for
    // privateGroup 1000, but true for nullopt.
    return (folder.st_mode & S_IWGRP) != 0 && folder.st_gid != privateGroup;
}

} // namespace Ownership
