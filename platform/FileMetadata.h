// FileMetadata: what makes a file the same file to everyone else, beyond its bytes: its owner and
// group, its permission bits, its ACL and its other extended attributes.
#pragma once

#include <sys/stat.h>

namespace arvelon::platform {

// Gives the new file `to` the owner, group, permission bits and extended attributes (the ACL
// among them) of the file `from`, whose status is `info`. False where `to` cannot carry all of
// them, or carries attributes that `from` has not (a folder's default ACL, a security label
// of its own): a file renamed over `from` would then change what others see. The setuid and
// setgid bits and file capabilities are never carried: a file that has them is not one to
// replace, as writing it drops them.
bool CarryMetadata(int from, const struct stat& info, int to);

}  // namespace arvelon::platform
