#include "program/list_saves.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "program/program.h"
#include "program/program_writes.h"
#include "resources/ini_names.h"
#include "storage/ini_access.h"

namespace {

// clang-format off
constexpr ListPlace kPlaces[] = {
    {false, kSecPostav, kKeyPCount, kSuppliersRewrite, kSuppliersAdded, kNoSaveSuppliers},
    {false, kSecAutosp, kKeyACount, kVehiclesRewrite,  kVehiclesAdded,  kNoSaveVehicles},
    {true,  kSecGost,   kKeyGCnt,   kGostChanged,      kGostChanged,    0},
};
// clang-format on

// One SaveList of `list` at the place of `kind`. A failure is told with the list's
// file in the caption: every time for the operator's own edit, else once per run.
int Save(Program& p, ListKind kind, const StringList& list, SaveMode mode, const StaleKeys* stale, bool edit) {
    const ListPlace& place = PlaceOf(kind);
    // The list's file and section for this save only.
    IniFileScope address(p.ini, place.inSettingsFile ? p.shell.settingsPath : p.shell.listsPath);
    p.ini.currentSection = place.section;
    const int error = SaveList(p.ini, list, place.countKey, mode, stale);
    if (edit) TellWriteError(p, error);
    else ReportWriteError(p, error);
    return error;
}

// The list written when it holds entries its file has not had from a save before the
// exit; the stale keys go with the first such save.
void SaveIfGrown(Program& p, ListKind kind, SaveMode mode) {
    const StringList& list = ListOf(p, kind);
    std::uint32_t& written = p.shell.writtenCount[static_cast<int>(kind)];
    if (list.count == written) return;
    StaleKeys& stale = StaleOf(p, kind);
    if (Save(p, kind, list, mode, &stale, false) != 0) return;
    written = list.count;
    stale = StaleKeys{};
}

}  // namespace

const ListPlace& PlaceOf(ListKind kind) { return kPlaces[static_cast<int>(kind)]; }

StringList& ListOf(Program& p, ListKind kind) {
    switch (kind) {
    case ListKind::kSuppliers: return p.shell.supplierList;
    case ListKind::kVehicles: return p.shell.vehicleList;
    default: return p.shell.gostList;
    }
}

StaleKeys& StaleOf(Program& p, ListKind kind) {
    switch (kind) {
    case ListKind::kSuppliers: return p.shell.supplierStale;
    case ListKind::kVehicles: return p.shell.vehicleStale;
    default: return p.shell.gostStale;
    }
}

void SaveAddedEntries(Program& p, ListFile file) {
    const std::uint8_t flags = p.shell.stateFlags;
    if (file == ListFile::kSettings) {
        // The grade list is always rewritten whole, as at the exit.
        if (flags & kGostChanged) SaveIfGrown(p, ListKind::kGrades, kRewrite);
        return;
    }
    for (ListKind kind : {ListKind::kSuppliers, ListKind::kVehicles}) {
        const ListPlace& place = PlaceOf(kind);
        if ((flags & place.addedBit) == 0) continue;
        // The exit's mode: repair (1) and typed additions (2); the option keeps the
        // additions out, and then nothing is due before the exit.
        if (p.shell.optionFlags & place.noSaveBit) continue;
        const auto mode = static_cast<SaveMode>(((flags & place.rewriteBit) ? kRepair : 0) | kAppendNew);
        SaveIfGrown(p, kind, mode);
    }
}

int SaveEditedList(Program& p, ListKind kind, const StringList& list, std::uint32_t previousCount) {
    StaleKeys& stale = StaleOf(p, kind);
    // Keys above the list's new end: those of the entries the list had before, and
    // those its load left for the save.
    StaleKeys above;
    const std::uint32_t top = std::max(previousCount, stale.from != 0 ? stale.to : 0u);
    if (top > list.count) above = StaleKeys{list.count + 1, top};
    const int error = Save(p, kind, list, kRewrite, &above, true);
    if (error == 0) {
        stale = StaleKeys{};
        p.shell.writtenCount[static_cast<int>(kind)] = list.count;
    }
    return error;
}

void ForgetUnwrittenEntry(Program& p, ListKind kind, const char* text) {
    if (text == nullptr) return;
    StringList& list = ListOf(p, kind);
    const std::uint32_t written = p.shell.writtenCount[static_cast<int>(kind)];
    for (std::uint32_t i = list.count; i-- > written;) {
        if (std::strcmp(list.At(i), text) == 0) {
            Remove(list, i);
            return;
        }
    }
}
