// The user's own folder for the program's state (journals, rescue copies, the fallback lock):
// $XDG_STATE_HOME/tivoket, else ~/.local/state/tivoket, private to the user.
#pragma once

#include <QString>

namespace StateFolder {

// The folder the rule names. A relative XDG_STATE_HOME is ignored, as the base-directory
// rules ask. Empty when neither an absolute XDG_STATE_HOME nor an absolute home is given.
QString pathFor(const QString& xdgStateHome, const QString& home);

// Makes `folder` (and missing parents) with mode 0700 and returns true when it is then a real
// folder (not a link) owned by `uid` that nobody else may enter. An own folder that others may
// only read or enter is tightened to 0700; one that others may write, or that belongs to
// someone else, is refused. On refusal *problem (if given) says why.
bool makePrivate(const QString& folder, unsigned uid, QString* problem = nullptr);

// pathFor() of this process's environment, made private; empty (with *problem) when refused.
QString ensure(QString* problem = nullptr);

} // namespace StateFolder
