#pragma once
// The INI access layer: one current file, one current section, one key at a time,
// the numbered-list load/save and the decimal conversions.
#include <cstdint>
#include <string>

#include "storage/string_list.h"

class Heap;
class ProfileStore;

struct IniAccess {
    ProfileStore* store = nullptr;   // the profile layer that reads and writes the files
    std::string currentFile;         // native path of the file addressed
    std::string currentSection;      // Windows-1251 section name
    char TextBuffer[270] = {};       // every value read lands here (<= 255 chars + NUL)
    char NumberBuffer[11] = {};      // FormatDecimal's result
    int lastError = 0;               // errno of the last failed write, 0 when it succeeded
};

// SaveList modes.
enum SaveMode : std::uint8_t { kRepair = 1, kAppendNew = 2, kRewrite = 3 };

// Reads key (from section, which becomes current, or from the current section)
// into TextBuffer; returns the number of characters, 0 for empty or missing.
std::uint32_t ReadKey(IniAccess& ini, const char* key, const char* section = nullptr);
// Writes value (null removes the key). Returns 0 or the errno of a failed write.
int WriteKey(IniAccess& ini, const char* key, const char* value, const char* section = nullptr);

// Fills list from the current section with the count key in section Common.
// Returns true when fewer strings were stored than the count announced (the
// caller turns that into LoadMismatch).
bool LoadList(IniAccess& ini, Heap& heap, StringList& list, const char* countKey);
// Writes list in the given mode. Returns 0 or the errno of the first failed write.
int SaveList(IniAccess& ini, const StringList& list, const char* countKey, SaveMode mode);

std::uint32_t ParseDecimal(const char* text);
const char* FormatDecimal(IniAccess& ini, std::uint32_t value);
