#pragma once

namespace quorin::db {

// Qt warns on standard error when XDG_RUNTIME_DIR is not set (under cron, in a container, a
// session without a login manager) and then uses /tmp/runtime-USER itself. Makes that same folder
// quietly (private to the user) and names it, so a normal start writes nothing to stderr. Call it
// before the application object is made; a set variable is left as it is.
void provideRuntimeFolder();

} // namespace quorin::db
