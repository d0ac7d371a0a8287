// CutShortCopies: the record a save keeps while it copies a staged list over an older file, so
// that a copy cut short by the program's end (a crash, SIGKILL, a power cut) is named at the next
// start: the older file is then cut mid-line, and the staged file holds the whole list.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/StateFolder.h"
#include "platform/TemporaryFile.h"

namespace arvelon::platform {

// Written, synced, into the state folder when the copy begins; it names the target and the staged
// file. Done() removes it once the copy is complete; Told() keeps the staged file for the user
// without naming it again, as after a copy that failed with a message that names it.
class CopyRecord {
  public:
    // Throws nothing: a record that cannot be written leaves the save as it was, unrecorded.
    CopyRecord(const TemporaryFile& stage, const std::string& target);
    CopyRecord(const CopyRecord&) = delete;
    CopyRecord& operator=(const CopyRecord&) = delete;

    void Done();
    void Told();

  private:
    std::optional<StateFolder> folder_;
    std::string key_;
};

struct CutShortCopy {
    std::string target;  // the file the copy was writing
    std::string stage;   // the staged file that holds the whole list
};

// The copies cut short since the last start, each given once: their records are marked told.
// Also removes what the program's own folders hold of saves that ended: abandoned temporary files
// that no record keeps, and records whose staged file is gone.
std::vector<CutShortCopy> TakeCutShortCopies();

// Whether a record keeps the temporary file `name` (TemporaryFile's pattern) for the user.
bool KeptForUser(const std::string& name);

}  // namespace arvelon::platform
