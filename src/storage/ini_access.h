#pragma once
// The INI access layer: one current file, one current section, one key at a time,
// the numbered-list load/save and the decimal conversions.
#include <cstdint>
#include <string>

#include "storage/string_list.h"

class Heap;
class ProfileStore;
struct Setting;

struct IniAccess {
    ProfileStore* store = nullptr;  // the profile layer that reads and writes the files
    std::string currentFile;        // native path of the file addressed
    std::string currentSection;     // Windows-1251 section name
    char TextBuffer[270] = {};      // every value read lands here (<= 255 chars + NUL)
    char NumberBuffer[11] = {};     // FormatDecimal's result
    int lastError = 0;              // errno of the last failed write, 0 when it succeeded
};

// Addresses `file` for one scope, then puts the access's current file and section
// back as they were.
class IniFileScope {
public:
    IniFileScope(IniAccess& ini, const std::string& file)
        : ini_(ini), file_(ini.currentFile), section_(ini.currentSection) {
        ini_.currentFile = file;
    }
    ~IniFileScope() {
        ini_.currentFile = file_;
        ini_.currentSection = section_;
    }
    IniFileScope(const IniFileScope&) = delete;
    IniFileScope& operator=(const IniFileScope&) = delete;

private:
    IniAccess& ini_;
    std::string file_, section_;
};

// Keeps what is written in its scope in one batch of the profile layer: one check
// of the file on disk, one replacement at the end (End, or the scope's end).
class IniBatch {
public:
    explicit IniBatch(ProfileStore* store);
    ~IniBatch() { End(); }
    IniBatch(const IniBatch&) = delete;
    IniBatch& operator=(const IniBatch&) = delete;
    // 0 or the errno of the first failed write.
    int End();

private:
    ProfileStore* store_;
};

// SaveList modes.
enum SaveMode : std::uint8_t { kRepair = 1, kAppendNew = 2, kRewrite = 3 };

// Reads key (from section, which becomes current, or from the current section)
// into TextBuffer; returns the number of characters, 0 for empty or missing.
std::uint32_t ReadKey(IniAccess& ini, const char* key, const char* section = nullptr);
// Writes value (null removes the key). Returns 0 or the errno of a failed write.
int WriteKey(IniAccess& ini, const char* key, const char* value, const char* section = nullptr);
// ReadKey's value as a string of its own (empty for empty or missing).
std::string ReadValue(IniAccess& ini, const char* key, const char* section = nullptr);

// The same for a setting of the table (resources/settings.h), in its section.
std::uint32_t ReadSetting(IniAccess& ini, const Setting& setting);
int WriteSetting(IniAccess& ini, const Setting& setting, const char* value);
std::string ReadSettingText(IniAccess& ini, const Setting& setting);
// A Number or Bits setting: true, with `value` set, when the key is there and its
// number is one the setting accepts; otherwise `value` stays as it is.
bool ReadSettingNumber(IniAccess& ini, const Setting& setting, std::uint32_t& value);

// Numbered keys that a load found above the end of its list (the count key announced
// more entries than were stored): keys from..to of the list's section, removed with
// the list's next save so that a crash before that save loses no entry.
struct StaleKeys {
    std::uint32_t from = 0, to = 0;  // nothing when from == 0
};

// Fills list from the current section with the count key in section Common.
// Returns true when fewer strings were stored than the count announced (the
// caller turns that into LoadMismatch). The keys above the stored strings are
// removed at once, or, when `stale` is given, left for SaveList to remove.
bool LoadList(IniAccess& ini, Heap& heap, StringList& list, const char* countKey, StaleKeys* stale = nullptr);
// Writes list in the given mode, after removing the stale keys of its load (in the
// same file replacement). Returns 0 or the errno of the first failed write.
int SaveList(IniAccess& ini, const StringList& list, const char* countKey, SaveMode mode,
             const StaleKeys* stale = nullptr);

std::uint32_t ParseDecimal(const char* text);
const char* FormatDecimal(IniAccess& ini, std::uint32_t value);
