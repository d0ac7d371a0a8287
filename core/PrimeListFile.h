// Writes the found primes to a UTF-8 text file, one prime a line.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/PrimeStore.h"
#include "platform/CancelFlag.h"

namespace arvelon::core {

// Told how many of the primes are written so far; returns false to abandon the save. Once every
// line is written it is told again (written == total) before and after the file is synced, the
// steps that take long on a slow disk.
using SaveProgress = std::function<bool(std::size_t written, std::size_t total)>;

// How whoever saves follows and steers the save; every part may be left out.
struct SaveControl {
    SaveProgress progress;
    // Setting it abandons the save at its next step, and at once from a wait for a pipe's reader.
    const platform::CancelFlag* cancel = nullptr;
    // Asked where the list, complete and synced in a temporary file elsewhere, is about to be
    // copied over an older file whose folder takes no new file: the last moment to abandon the
    // save. Once it has said yes, the copy cannot be stopped.
    std::function<bool()> beginCopy;
};

// How many lines are written between two progress reports.
inline constexpr std::size_t kSaveProgressStep = 16384;

// Writes the byte-order mark and one line per prime, each ended by CR LF, in large blocks, and
// puts the file in place of `path` only once every line is written and synced to the disk; a
// device or pipe gets a line at a time. Returns false when `control` abandoned the save; any older
// file of that name is then left as it was (platform/Utf8TextWriter.h says how, also where the
// folder takes no new file). Throws platform::FileError when the file cannot be created, written
// or synced (a full disk included, which leaves the older file untouched); the message names the
// full path and the system's reason. Its subclass platform::FolderSyncError means that the file is
// in place but its name may not survive a power cut.
bool WritePrimeListFile(const std::string& path, const PrimeStore& primes,
                        const SaveControl& control = {});

// The saves that the program's end cut short while they copied a list over an older file, which
// is then cut mid-line, each told once: "A save of "<path>" was cut short; the whole list is in
// "<temporary>"." Also clears away what saves that ended left in the program's own folders.
std::vector<std::string> TakeCutShortSaveMessages();

}  // namespace arvelon::core
