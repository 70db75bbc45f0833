#include "shell/startup.h"

#include <dirent.h>

#include "act/act.h"
#include "platform/cp1251_utf8.h"
#include "platform/folder.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "print/print.h"
#include "program/list_saves.h"
#include "program/program.h"
#include "program/program_writes.h"
#include "register/open_register.h"
#include "render/preview.h"
#include "resources/ids.h"
#include "resources/ini_names.h"
#include "resources/register_texts.h"
#include "resources/settings.h"
#include "shell/commands.h"
#include "storage/ini_access.h"

namespace {

// The start-up directory can be listed: it exists, is a directory and may be read.
bool FolderReadable(const std::string& dir) {
    if (dir.empty() || dir.front() != '/') return false;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return false;
    ::closedir(d);
    return true;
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

// Search texts or day totals edited outside the program are made again from the
// entries before anything reads them, and the operator told once. The check reads
// every act once (about 130 ms at 100,000).
void RepairRegisterDerived(Program& p) {
    if (!p.ownRegister) return;
    const std::string repaired = p.ownRegister->RepairDerived();
    if (!repaired.empty() && p.platform.ui)
        ShowDialogWithText(*p.platform.ui, "REGDERIVED", kRegisterReasonText, Cp1251FromUtf8(repaired),
                           NoticeDialogProc);
}

// The act register beside the settings file, made on its first use. Opening it reads
// its header and schema; with deferCheck the check of its derived data is left for
// FinishDeferredStart, after the main window's first paint. A file that cannot be
// used is left as it is and the program works without it.
void OpenActRegister(Program& p, bool deferCheck) {
    RegisterPlace place;
    place.folder = p.shell.startDir;
    place.ini = &p.ini;
    place.clock = p.platform.clock;
    place.callAway = p.platform.callAway;
    OpenedRegister opened = OpenRegister(place, RegisterCreate::OnFirstEntry);
    // A shared register whose server is out of reach is told, and used once it is back.
    const bool unreachable = opened.result == RegisterOpen::Unreachable;
    if ((!opened.reg || unreachable) && p.platform.ui)
        ShowDialogWithText(*p.platform.ui, unreachable ? TemplateName("REGSERVER") : TemplateName("REGOPEN"),
                           kRegisterReasonText, Cp1251FromUtf8(opened.error), NoticeDialogProc);
    // A read-only register still lists its acts; each act then tells that it was not recorded.
    p.ownRegister = std::move(opened.reg);
    p.platform.actRegister = p.ownRegister.get();
    // A shared register's numbers come from its server.
    if (opened.numbers) {
        p.ownNumbers = std::move(opened.numbers);
        p.platform.actNumbers = p.ownNumbers.get();
    }
    // A seal that does not agree with the file (entries removed, the file deleted or
    // an older copy put back) is told now; the first record writes it down.
    if (p.ownRegister && p.platform.ui) {
        const std::string problem = p.ownRegister->SealProblem();
        if (!problem.empty())
            ShowDialogWithText(*p.platform.ui, "REGSEAL", kRegisterReasonText, Cp1251FromUtf8(problem),
                               NoticeDialogProc);
    }
    if (deferCheck) {
        p.shell.registerCheckDeferred = p.ownRegister != nullptr;
    } else {
        RepairRegisterDerived(p);
    }
}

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

// What a newly made file is given, in the table's order, into the current file;
// `checked`: each write tells the operator of a failure at once.
void WriteInitialSettings(Program& p, const char* file, bool checked) {
    for (const Setting* setting : kSettingTable) {
        if (setting->file != file || setting->initial == nullptr) continue;
        if (checked) WriteSettingChecked(p, *setting, setting->initial);
        else WriteSetting(p.ini, *setting, setting->initial);
    }
}

// The grade list from the settings file (the current file).
void LoadGrades(Program& p) {
    ShellState& s = p.shell;
    LoadListInto(p, s.gostList, s.gostStale, kSecGost, kSetGCnt.key, kGostChanged);
    s.writtenCount[static_cast<int>(ListKind::kGrades)] = s.gostList.count;
}

// The supplier and vehicle lists from the lists file (the current file).
void LoadListsFile(Program& p) {
    ShellState& s = p.shell;
    LoadListInto(p, s.supplierList, s.supplierStale, kSecPostav, kSetPCount.key, kSuppliersRewrite);
    LoadListInto(p, s.vehicleList, s.vehicleStale, kSecAutosp, kSetACount.key, kVehiclesRewrite);
    s.writtenCount[static_cast<int>(ListKind::kSuppliers)] = s.supplierList.count;
    s.writtenCount[static_cast<int>(ListKind::kVehicles)] = s.vehicleList.count;
}

}  // namespace

void FinishDeferredStart(Program& p) {
    if (p.shell.registerCheckDeferred) {
        p.shell.registerCheckDeferred = false;
        RepairRegisterDerived(p);
    }
    const ShellState::DeferredLists deferred = p.shell.listsDeferred;
    if (deferred == ShellState::DeferredLists::None) return;
    p.shell.listsDeferred = ShellState::DeferredLists::None;
    const IniFileScope address(p.ini, p.shell.settingsPath);
    // The settings file's parsed copy goes before its grades are read (in pieces,
    // straight into the list; the copy is read again when next used), and the lists
    // file is never held while its lists are read, so that no list's texts are held
    // twice at once.
    if (p.ini.store) p.ini.store->Release(p.shell.settingsPath);
    LoadGrades(p);
    if (deferred == ShellState::DeferredLists::GradesAndListsFile) {
        p.ini.currentFile = p.shell.listsPath;
        LoadListsFile(p);
        if (p.ini.store) p.ini.store->Release(p.shell.listsPath);
    }
}

StartResult StartUp(Program& p, const std::string& startDir, std::uint32_t dpiX, std::uint32_t dpiY, bool deferLists) {
    ShellState& s = p.shell;
    s.stateFlags = 0;

    // Without a start-up directory to read, there is nowhere for the files: the start
    // stops here, and nothing is written anywhere.
    if (!FolderReadable(startDir)) {
        if (p.platform.ui) p.platform.ui->ShowDialog("NOSTARTDIR", NoticeDialogProc);
        return StartResult::Cancelled;
    }
    s.startDir = startDir;
    const std::string prefix = startDir.back() != '/' ? startDir + "/" : startDir;
    s.settingsPath = FileInFolder(startDir, kSettingsFileName);
    s.listsPath = FileInFolder(startDir, kListsFileName);
    p.ini.currentFile = s.settingsPath;

    // One run per folder: a run started while another holds the lock ends here,
    // writing nothing. The marker check below is left for a run that ended abnormally.
    if (s.runLock.Take(prefix + kLockFileName) == RunLock::State::kBusy) {
        if (p.platform.ui) p.platform.ui->ShowDialog("ALREADYRUN", NoticeDialogProc);
        return StartResult::Cancelled;
    }

    p.settingsNumbers.Set(kSetNmb.start);

    SettingsBatch batch(p.ini.store);
    s.firstStart = !FileExists(s.settingsPath);
    if (s.firstStart) {
        // No other run's marker to keep: from here a termination request runs the
        // normal shutdown, so the new file gets its complete first-start content.
        s.running = true;
    } else {
        // The marker, the number, the marker's write and the options in one look at
        // the file (the marker written when the batch ends), unless the question
        // comes in between.
        batch.Begin();
        if (ReadSetting(p.ini, kSetExec) != 0 && MarkerSet(p.ini.TextBuffer)) {
            batch.End();
            if (p.platform.ui && p.platform.ui->ShowDialog("DOUBLERUN", ChoiceDialogProc) != 0) {
                s.runLock.Release();
                return StartResult::Cancelled;
            }
            batch.Begin();
        }
        p.settingsNumbers.Load();
        // A termination request that came before the marker ends the run writing nothing.
        if (s.terminationPending && s.terminationPending()) {
            s.runLock.Release();
            return StartResult::Cancelled;
        }
        s.running = true;
    }

    ClearDraft(p);

    if (s.firstStart) {
        // The whole initial settings file in one replacement, which also creates it:
        // a crash cannot leave a settings file without the recipient.
        batch.Begin();
        WriteInitialSettings(p, kSettingsFileName, false);
        ReportWriteError(p, batch.End());
    } else {
        WriteSettingChecked(p, kSetExec, kExecRunning);
    }

    if (std::uint32_t mode = 0; ReadSettingNumber(p.ini, kSetMode, mode))
        s.optionFlags = static_cast<std::uint8_t>(mode);
    if (std::uint32_t code = 0; ReadSettingNumber(p.ini, kSetPrintCode, code)) s.printEntryCode = code == 1;
    ReportWriteError(p, batch.End());

    if (!deferLists) LoadGrades(p);

    p.ini.currentFile = s.listsPath;
    const bool listsFile = FileExists(s.listsPath);
    if (!listsFile) {
        // Created by its first write, in one replacement.
        WriteInitialSettings(p, kListsFileName, true);
    } else if (!deferLists) {
        LoadListsFile(p);
    }
    p.ini.currentFile = s.settingsPath;
    if (deferLists) {
        s.listsDeferred = listsFile ? ShellState::DeferredLists::GradesAndListsFile : ShellState::DeferredLists::Grades;
    }

    // The register's seal and numbers, the scale's and the printer's settings: the
    // settings file checked against the disk once for all of them, not once per key
    // (a file of 100,000 grades is read whole at each check).
    batch.Begin();
    if (s.useRegister) OpenActRegister(p, deferLists);
    if (p.platform.actRegister && !p.ownNumbers) p.settingsNumbers.Recover(*p.platform.actRegister);
    LoadPrinterList(p);
    ReportWriteError(p, batch.End());

    ComputeScreenPage(p, dpiX, dpiY);
    return StartResult::Run;
}

void SetMenuFromOptions(Program& p) {
    Ui* ui = p.platform.ui;
    if (!ui) return;
    for (int command = kCmdOptionFirst; command <= kCmdOptionLast; ++command) {
        if (p.shell.optionFlags & OptionBit(command)) ui->CheckCommand(command, true);
    }
    if (p.shell.printEntryCode) ui->CheckCommand(kCmdPrintEntryCode, true);
    if (p.shell.optionFlags & kSaveRestore) ui->EnableCommand(kCmdRestore);
}

void ShutDown(Program& p) {
    p.shell.registerCheckDeferred = false;  // nothing reads the register any more
    FinishDeferredStart(p);
    ShellState& s = p.shell;
    constexpr std::uint8_t kListBits = kSuppliersRewrite | kSuppliersAdded | kVehiclesRewrite | kVehiclesAdded;
    if (s.stateFlags & kListBits) {
        p.ini.currentFile = s.listsPath;
        std::uint8_t mode = s.stateFlags & 0x03;
        if (s.optionFlags & kNoSaveSuppliers) mode &= kRepair;
        SaveListChecked(p, s.supplierList, s.supplierStale, kSecPostav, kSetPCount.key, mode);
        mode = static_cast<std::uint8_t>((s.stateFlags & 0x0C) >> 2);
        if (s.optionFlags & kNoSaveVehicles) mode &= kRepair;
        SaveListChecked(p, s.vehicleList, s.vehicleStale, kSecAutosp, kSetACount.key, mode);
    }

    p.ini.currentFile = s.settingsPath;
    p.ini.lastError = 0;
    WritePrintSettings(p);
    ReportWriteError(p, p.ini.lastError);
    p.ini.currentFile = s.settingsPath;

    if (s.stateFlags & kGostChanged) SaveListChecked(p, s.gostList, s.gostStale, kSecGost, kSetGCnt.key, kRewrite);

    ReportWriteError(p, p.settingsNumbers.Save());
    if (s.optionFlags & kModeChanged) WriteSettingChecked(p, kSetMode, FormatDecimal(p.ini, s.optionFlags & 0x7F));
    WriteSettingChecked(p, kSetExec, kExecEnded);
    s.running = false;
    s.runLock.Release();
}
