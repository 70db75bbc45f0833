#pragma once
// The three lists as files hold them: which file, section and count key each one
// lives under, and the saves that do not wait for the exit.
#include <cstdint>

struct Program;
struct StringList;
struct StaleKeys;

enum class ListKind { kSuppliers, kVehicles, kGrades };

// Where one list lives and which state bits speak for it.
struct ListPlace {
    bool inSettingsFile;      // the grade list; the other two are in the lists file
    const char* section;      // Postav, Autosp, GOST
    const char* countKey;     // pCount, aCount, GCnt (in section Common)
    std::uint8_t rewriteBit;  // StateFlags bit of a list that needs repair
    std::uint8_t addedBit;    // StateFlags bit of a list that gained entries
    std::uint8_t noSaveBit;   // OptionFlags bit that keeps typed entries out of the file, or 0
};

const ListPlace& PlaceOf(ListKind kind);
StringList& ListOf(Program& p, ListKind kind);
StaleKeys& StaleOf(Program& p, ListKind kind);

// After an act was prepared: each list of `file` that gained entries in this run is
// written as the exit would write it (its save mode from StateFlags; NoSaveSuppliers
// and NoSaveVehicles keep typed entries out), so that a crash later loses none of
// them. A failed write is told once per run, as every INI write.
enum class ListFile : std::uint8_t { kSettings, kLists };
void SaveAddedEntries(Program& p, ListFile file);

// After the list editor changed a list: `contents` (the list as it is to be) written
// as SaveList's Rewrite writes it (renumbered keys from 1 and the count), and the
// keys above its end that the list had before (`previousCount`, or its load left)
// removed, in one replacement of the list's file. Returns 0 or the errno of the
// failure, which has been told.
int SaveEditedList(Program& p, ListKind kind, const StringList& contents, std::uint32_t previousCount);

// Takes `text` out of its list when it is one of the entries typed in this run that
// its file does not hold yet (a text refused for the act); the body stays, so the
// draft keeps its text.
void ForgetUnwrittenEntry(Program& p, ListKind kind, const char* text);
