#pragma once
// INI files read and written the way the Windows profile functions do
// (GetPrivateProfileStringA / WritePrivateProfileStringA), for Windows-1251 files
// shared with the Windows version of the program. The text rules are IniText's
// (platform/ini_text.h); this is the store that reads and writes the files.
//
// Reading: a value in a matching pair of quotes loses them; a value reads as its raw
// bytes, as the Windows functions read them, except a value typed in UTF-8 by the
// strict rule of TypedUtf8ToCp1251 (platform/cp1251.h), which reads as its
// Windows-1251 form. A file in UTF-16 or UTF-8 with a byte-order mark is read, and
// written back (every value), in its encoding. Writing: a missing file is created;
// nothing is written when nothing changes.
//
// The store keeps a parsed copy of each file and refreshes it when the file changes
// on disk. Files are written through SaveFile (platform/save_file.h), with its rules.
// Reads never fail (a missing or unreadable file reads as empty); writes return 0 or
// an errno value.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/save_file.h"

class ProfileStore {
public:
    // Stages of a save at which a test may inject a failure, and the hook that does.
    using WriteStage = SaveStage;
    using FaultHook = SaveFaultHook;

    struct Counters {
        std::uint64_t reads = 0;           // Read calls
        std::uint64_t writes = 0;          // Write calls
        std::uint64_t deletes = 0;         // Delete calls
        std::uint64_t sectionDeletes = 0;  // DeleteSection calls
        std::uint64_t keyListings = 0;     // NumericKeys calls
        std::uint64_t sectionWalks = 0;    // WalkSection calls
        std::uint64_t loads = 0;           // files read and parsed from disk
        std::uint64_t scannedBytes = 0;    // bytes Scan read from disk
        std::uint64_t commits = 0;         // files replaced on disk
    };

    ProfileStore();
    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    // Copies the value of key into buffer (size bytes, NUL-terminated, cut to
    // size - 1 bytes) and returns the number of bytes copied without the NUL.
    // Missing file, section or key: an empty text and 0.
    std::uint32_t Read(const std::string& path, std::string_view section, std::string_view key, char* buffer,
                       std::uint32_t size);
    // Sets key to value. EINVAL for names or values that cannot be stored in a line
    // (line feeds, NUL bytes; a key with "=" or starting with ";" or "[").
    int Write(const std::string& path, std::string_view section, std::string_view key, std::string_view value);
    // Removes the first key of that name from the first section of that name.
    int Delete(const std::string& path, std::string_view section, std::string_view key);
    // Removes the first section of that name with all its lines.
    int DeleteSection(const std::string& path, std::string_view section);
    // The numbers k in [first, last] for which the section holds a key named with the
    // canonical decimal digits of k (no sign, no leading zero), ascending, each once.
    std::vector<std::uint32_t> NumericKeys(const std::string& path, std::string_view section, std::uint32_t first,
                                           std::uint32_t last);

    // Each key line of the first section of that name, in file order and duplicates
    // included (the first of a name is the one Read finds): its name without blanks
    // and its value as Read gives it into a buffer of size bytes. One pass over the
    // section's lines; the texts stay valid until the next call on the store.
    using KeyVisitor = std::function<void(std::string_view name, std::string_view value)>;
    void WalkSection(const std::string& path, std::string_view section, std::uint32_t size, const KeyVisitor& visit);

    // Read and WalkSection together, in one pass over a file the store does not hold,
    // read in pieces and never held whole (a large file read once, at start-up): the
    // value of key in the first section keySection, as Read gives it into buffer, and
    // each key line of the first section `section`, as WalkSection gives it (the
    // texts valid during the call only). Counted as one Read and one WalkSection.
    // kHeld: nothing done, for the file is held (or in UTF-16, which is held
    // converted): Read and WalkSection are the way. kFailed: the file could not be
    // read to its end, and reads as empty (what was visited does not count).
    enum class Scanned : std::uint8_t { kRead, kHeld, kFailed };
    Scanned Scan(const std::string& path, std::string_view keySection, std::string_view key, char* buffer,
                 std::uint32_t size, std::string_view section, std::uint32_t walkSize, const KeyVisitor& visit);

    // How many of the keys 1, 2, ... (at most count) Write would leave as they are
    // with the values value(1), value(2), ...: the section's first key lines, in that
    // order, each named by its number's canonical digits and holding its value as a
    // write of it compares it. A list's save leaves their writes out.
    using NumberedValue = std::function<std::string_view(std::uint32_t k)>;
    std::uint32_t UnchangedKeys(const std::string& path, std::string_view section, std::uint32_t count,
                                const NumberedValue& value);

    // Between BeginBatch and the matching EndBatch, the files are checked against
    // the disk once and changes are kept in memory; EndBatch writes each changed
    // file with one replacement and returns 0 or the errno of the first failure.
    void BeginBatch();
    int EndBatch();

    // Drops every parsed copy; the next access reads the files again.
    void Forget();
    // Drops the parsed copy of one file (a file read at start-up and seldom used
    // again): its next access reads it again. A file changed in an open batch keeps it.
    void Release(const std::string& path);

    const Counters& counters() const { return counters_; }
    void ResetCounters() { counters_ = Counters{}; }
    void SetFaultHook(FaultHook hook) { faultHook_ = std::move(hook); }
    // Without durability the replacement skips fsync (fuzzing and scratch files).
    void SetDurable(bool durable) { durable_ = durable; }
    // The fault hook and durability for other saves of the same run (the act file).
    SaveOptions saveOptions() const { return SaveOptions{durable_, &faultHook_}; }

private:
    struct File;
    File& Access(const std::string& path);
    void Refresh(File& f, const std::string& path);
    int Changed(File& f, const std::string& path);
    int Commit(File& f, const std::string& path);

    std::map<std::string, std::unique_ptr<File>> files_;
    std::deque<std::string> walkTexts_;  // values a walk converted to Windows-1251
    Counters counters_;
    FaultHook faultHook_;
    bool durable_ = true;
    int batchDepth_ = 0;
    std::uint64_t batchGeneration_ = 0;
};
