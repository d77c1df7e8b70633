// Whose a folder is: the rule by which the settings file, its journal and its folder are
// trusted. Someone who may write a folder can put a file (or a link to one) there.
#pragma once

#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

namespace Ownership {

// The user's private group: the user's primary group when it bears the user's name and has no
// other member (listed in the group, or with it as primary group). nullopt for anything else.
// Looked up once per user for the process's life.
std::optional<gid_t> privateGroupOf(uid_t user);

// Whether anyone but user (and root) may change the folder's entries: it is no folder, it
// belongs to another user than user or root, others may write it, or its group may and that
// group is not user's private group.
bool othersMayWrite(const struct stat& folder, uid_t user, std::optional<gid_t> privateGroup);

} // namespace Ownership
