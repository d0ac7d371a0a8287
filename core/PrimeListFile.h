// Writes the found primes to a UTF-8 text file, one prime a line.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "core/PrimeStore.h"
#include "platform/CancelFlag.h"

namespace arvelon::core {

// Told how many of the primes are written so far; returns false to abandon the save. Once every
// line is written it is told again (written == total) before and after the file is synced, the
// steps that take long on a slow disk.
using SaveProgress = std::function<bool(std::size_t written, std::size_t total)>;

// How many lines are written between two progress reports.
inline constexpr std::size_t kSaveProgressStep = 16384;

// Writes the byte-order mark and one line per prime, each ended by CR LF, in large blocks, and
// puts the file in place of `path` only once every line is written and synced to the disk; a
// device or pipe gets a line at a time, and setting `cancel` ends a wait for its reader at once.
// Returns false when `progress` or `cancel` abandoned the save; any
// older file of that name is then left as it was, except where the folder refuses new files or
// the name leaves no room for a temporary suffix: the file is then written in place, and an
// unfinished one is left empty, or removed if the save made it. Throws platform::FileError when
// the file cannot be created, written or synced (a full disk included, which leaves the older
// file untouched); the message names the full path and the system's reason. Its subclass
// platform::FolderSyncError means that the file is in place but its name may not survive a power
// cut.
bool WritePrimeListFile(const std::string& path, const PrimeStore& primes,
                        const SaveProgress& progress = {},
                        const platform::CancelFlag* cancel = nullptr);

}  // namespace arvelon::core
