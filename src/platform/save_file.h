#pragma once
// The one way the program puts a file's new content in place: the writer produces
// the bytes, SaveFile puts them on disk.
//
// - The bytes go to a temporary file ".NAME.PID.N.tmp" in the target's folder, which
//   is flushed to disk, renamed over the target, and the folder is flushed.
// - A folder that cannot be written while the file itself can: the file is rewritten
//   in place (truncated, written, flushed) instead.
// - A file without write permission (no write bit at all, or not writable by this
//   user) is not replaced: EACCES.
// - An existing target that is not a regular file is never replaced: EISDIR for a
//   directory, ENXIO for a device, FIFO or socket, ENOENT for a symbolic link that
//   points nowhere. A symbolic link to a regular file is followed and that file is
//   replaced.
// - The replacement keeps the old file's mode and, where the process may, its owner.
// - Temporaries left in the folder by killed saves are removed before the save: only
//   names of that pattern (and ".skravel-PID-N.tmp" of earlier act saves), only
//   regular files nobody holds locked (a live save holds a lock on its temporary
//   from its creation to its rename) whose process is gone from this machine or
//   which are older than a day.
// On failure the target keeps its old content (an in-place rewrite excepted, which
// has no old copy to fall back on) and no temporary file remains.
#include <functional>
#include <string>
#include <string_view>

// Stages of a save at which a test may inject a failure.
enum class SaveStage {
    kOpen,        // create the temporary file (or open the file for an in-place rewrite)
    kWrite,       // write the bytes
    kSync,        // flush the file to disk
    kRename,      // rename the temporary over the target
    kSyncFolder,  // flush the folder (the new content is in place by then)
};
// Returns 0 to let the stage run, or the errno value it is to fail with.
using SaveFaultHook = std::function<int(SaveStage)>;

struct SaveOptions {
    bool durable = true;                  // false: no fsync (fuzzing and scratch files)
    const SaveFaultHook* hook = nullptr;  // may be null
};

// Returns 0 or the errno value of the failed step.
int SaveFile(const std::string& path, std::string_view bytes, const SaveOptions& options = {});

// The same save with the bytes handed over piece by piece, so that a long document
// never lies whole in memory: `produce` calls `write` with each piece (it returns 0 or
// the errno value of the failed write) and returns 0, or an errno value of its own
// failure; a failure of either leaves the target as a failed SaveFile does.
using SaveWriter = std::function<int(std::string_view piece)>;
int SaveFileFrom(const std::string& path, const std::function<int(const SaveWriter& write)>& produce,
                 const SaveOptions& options = {});
