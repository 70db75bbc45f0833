#include "shell/startup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "act/act.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "print/print.h"
#include "render/preview.h"
#include "resources/ini_names.h"
#include "resources/shell_texts.h"
#include "shell/commands.h"
#include "program/program.h"
#include "program/program_writes.h"
#include "storage/ini_access.h"

namespace {

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// An empty file, made only when none exists; a failure shows in the writes that follow.
void CreateEmptyFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) ::close(fd);
}

// The running marker: any character other than "0" means another run may still be going.
bool MarkerSet(const char* value) {
    for (const char* c = value; *c; ++c) {
        if (*c != '0') return true;
    }
    return false;
}

// LoadList with its mismatch turned into the list's own state bit.
// The keys above a list that came up short are removed only with the list's save at
// exit (a mismatch always leads to one), so a crash in between loses no entry.
void LoadListInto(Program& p, StringList& list, StaleKeys& stale, const char* section, const char* countKey,
                  std::uint8_t mismatchFlag) {
    p.ini.currentSection = section;
    p.ini.lastError = 0;
    if (LoadList(p.ini, p.heap, list, countKey, &stale)) p.shell.stateFlags |= kLoadMismatch;
    if (p.shell.stateFlags & kLoadMismatch) {
        p.shell.stateFlags = static_cast<std::uint8_t>(p.shell.stateFlags & ~kLoadMismatch);
        p.shell.stateFlags |= mismatchFlag;
    }
}

void SaveListChecked(Program& p, const StringList& list, const StaleKeys& stale, const char* section,
                     const char* countKey, std::uint8_t mode) {
    if (mode == 0) return;
    p.ini.currentSection = section;
    ReportWriteError(p, SaveList(p.ini, list, countKey, static_cast<SaveMode>(mode), &stale));
}

}  // namespace


namespace {

// A batch of the profile layer that may be left and taken up again; it ends with its
// scope at the latest, writing what was changed in it.
class SettingsBatch {
public:
    explicit SettingsBatch(ProfileStore* store) : store_(store) {}
    ~SettingsBatch() { End(); }
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;
    void Begin() {
        if (store_ && !open_) store_->BeginBatch();
        open_ = store_ != nullptr;
    }
    // The first error of the batch's write, 0 when it had nothing to write.
    int End() {
        if (!open_) return 0;
        open_ = false;
        return store_->EndBatch();
    }

private:
    ProfileStore* store_;
    bool open_ = false;
};

// The grade list of the settings file and, when the lists file was there at start,
// the supplier and vehicle lists (the printer list follows them).
void LoadLists(Program& p, bool listsFile) {
    ShellState& s = p.shell;
    p.ini.currentFile = s.settingsPath;
    LoadListInto(p, s.gostList, s.gostStale, kSecGost, kKeyGCnt, kGostChanged);
    if (listsFile) {
        p.ini.currentFile = s.listsPath;
        LoadListInto(p, s.supplierList, s.supplierStale, kSecPostav, kKeyPCount, kSuppliersRewrite);
        LoadListInto(p, s.vehicleList, s.vehicleStale, kSecAutosp, kKeyACount, kVehiclesRewrite);
    }
    p.ini.currentFile = s.settingsPath;
}

}  // namespace

void LoadDeferredLists(Program& p) {
    const ShellState::DeferredLists deferred = p.shell.listsDeferred;
    if (deferred == ShellState::DeferredLists::None) return;
    p.shell.listsDeferred = ShellState::DeferredLists::None;
    const std::string file = p.ini.currentFile;
    const std::string section = p.ini.currentSection;
    LoadLists(p, deferred == ShellState::DeferredLists::GradesAndListsFile);
    LoadPrinterList(p);
    p.ini.currentFile = file;
    p.ini.currentSection = section;
}

StartResult StartUp(Program& p, const std::string& startDir, std::uint32_t dpiX, std::uint32_t dpiY,
                    bool deferLists) {
    ShellState& s = p.shell;
    s.stateFlags = 0;

    s.startDir = startDir;
    const std::string prefix = startDir.empty() || startDir.back() != '/' ? startDir + "/" : startDir;
    s.settingsPath = prefix + "skravel.prm";
    s.listsPath = prefix + "skravel.l";
    p.ini.currentFile = s.settingsPath;

    s.nextActNumber = 1;

    SettingsBatch batch(p.ini.store);
    s.firstStart = !FileExists(s.settingsPath);
    if (s.firstStart) {
        // No other run's marker to keep: from here a termination request runs the
        // normal shutdown, so the new file gets its complete first-start content.
        s.running = true;
        CreateEmptyFile(s.settingsPath);
        WriteKeyChecked(p, kKeyGCnt, "0", kSecCommon);
    } else {
        // The marker, the number, the marker's write and the options in one look at
        // the file (the marker written when the batch ends), unless the question
        // comes in between.
        batch.Begin();
        if (ReadKey(p.ini, kKeyExec, kSecCommon) != 0 && MarkerSet(p.ini.TextBuffer)) {
            batch.End();
            if (p.platform.ui && p.platform.ui->ShowDialog("DOUBLERUN", ChoiceDialogProc) != 0) {
                return StartResult::Cancelled;
            }
            batch.Begin();
        }
        if (ReadKey(p.ini, kKeyNmb, kSecCommon) != 0) s.nextActNumber = ParseDecimal(p.ini.TextBuffer);
        // A termination request that came before the marker ends the run writing nothing.
        if (s.terminationPending && s.terminationPending()) return StartResult::Cancelled;
        s.running = true;
    }

    ClearDraft(p);

    WriteKeyChecked(p, kKeyExec, "1", kSecCommon);
    if (s.firstStart) WriteKeyChecked(p, kKeyDst, kDefaultRecipient, kSecCommon);

    if (ReadKey(p.ini, kKeyMode, kSecCommon) != 0) {
        const std::uint32_t mode = ParseDecimal(p.ini.TextBuffer);
        if (mode <= 127) s.optionFlags = static_cast<std::uint8_t>(mode);
    }
    ReportWriteError(p, batch.End());

    if (!deferLists) LoadListInto(p, s.gostList, s.gostStale, kSecGost, kKeyGCnt, kGostChanged);

    p.ini.currentFile = s.listsPath;
    const bool listsFile = FileExists(s.listsPath);
    if (!listsFile) {
        CreateEmptyFile(s.listsPath);
        WriteKeyChecked(p, kKeyPCount, "0", kSecCommon);
    } else if (!deferLists) {
        LoadListInto(p, s.supplierList, s.supplierStale, kSecPostav, kKeyPCount, kSuppliersRewrite);
        LoadListInto(p, s.vehicleList, s.vehicleStale, kSecAutosp, kKeyACount, kVehiclesRewrite);
    }
    p.ini.currentFile = s.settingsPath;
    if (deferLists) {
        s.listsDeferred = listsFile ? ShellState::DeferredLists::GradesAndListsFile : ShellState::DeferredLists::Grades;
    }

    if (!deferLists) LoadPrinterList(p);
    ComputeScreenPage(p, dpiX, dpiY);
    return StartResult::Run;
}

void SetMenuFromOptions(Program& p) {
    Ui* ui = p.platform.ui;
    if (!ui) return;
    for (int command = kCmdOptionFirst; command <= kCmdOptionLast; ++command) {
        if (p.shell.optionFlags & OptionBit(command)) ui->CheckCommand(command, true);
    }
    if (p.shell.optionFlags & kSaveRestore) ui->EnableCommand(kCmdRestore);
}

void ShutDown(Program& p) {
    LoadDeferredLists(p);
    ShellState& s = p.shell;
    constexpr std::uint8_t kListBits = kSuppliersRewrite | kSuppliersAdded | kVehiclesRewrite | kVehiclesAdded;
    if (s.stateFlags & kListBits) {
        p.ini.currentFile = s.listsPath;
        std::uint8_t mode = s.stateFlags & 0x03;
        if (s.optionFlags & kNoSaveSuppliers) mode &= kRepair;
        SaveListChecked(p, s.supplierList, s.supplierStale, kSecPostav, kKeyPCount, mode);
        mode = static_cast<std::uint8_t>((s.stateFlags & 0x0C) >> 2);
        if (s.optionFlags & kNoSaveVehicles) mode &= kRepair;
        SaveListChecked(p, s.vehicleList, s.vehicleStale, kSecAutosp, kKeyACount, mode);
    }

    p.ini.currentFile = s.settingsPath;
    p.ini.lastError = 0;
    WritePrintSettings(p);
    ReportWriteError(p, p.ini.lastError);
    p.ini.currentFile = s.settingsPath;

    if (s.stateFlags & kGostChanged) SaveListChecked(p, s.gostList, s.gostStale, kSecGost, kKeyGCnt, kRewrite);

    WriteKeyChecked(p, kKeyNmb, FormatDecimal(p.ini, s.nextActNumber), kSecCommon);
    if (s.optionFlags & kModeChanged) {
        WriteKeyChecked(p, kKeyMode, FormatDecimal(p.ini, s.optionFlags & 0x7F), kSecCommon);
    }
    WriteKeyChecked(p, kKeyExec, "0", kSecCommon);
    s.running = false;
}
