#include "actfile/actfile.h"

#include <cstring>
#include <string>

#include "act/act_image.h"
#include "act/register_hooks.h"
#include "actfile/actfile_check.h"
#include "actfile/file_chooser.h"
#include "actfile/file_io.h"
#include "platform/profile.h"
#include "platform/save_file.h"
#include "platform/ui.h"
#include "program/program.h"
#include "resources/actfile_texts.h"
#include "storage/ini_access.h"

void FillFileDialog(Program& p, FileDialogRecord& record) {
    record = FileDialogRecord{};
    record.filterName = kActFileFilterName;
    record.filterPattern = kActFileFilterPattern;
    record.defaultExt = kActFileDefaultExt;
    // Always the start-up folder; the INI files keep their own full paths.
    record.initialDir = p.shell.startDir;
    record.flags = kFdHideReadOnly | kFdPathMustExist | kFdNoNetworkButton;
}

void SaveActFile(Program& p) {
    FileChooser* chooser = p.platform.fileChooser;
    if (!chooser) return;
    ActImage& image = p.act.image;
    FileDialogRecord record;
    FillFileDialog(p, record);
    record.title = kSaveActTitle;
    record.flags |= kFdOverwritePrompt;
    const ActRecord act = DecodeAct(image);
    record.fileName = std::string(kActFileNamePrefix) + std::to_string(act.number);
    if (!chooser->ChooseSaveFile(record)) return;

    // The act image keeps freePos + 4 within its block; an image that broke
    // that rule is not written past its end.
    const std::uint32_t freePos = act.freePos;
    if (freePos > kActImageSize - kImageTrailerSize) return;
    std::memcpy(image.bytes + freePos, kActFileTrailer, sizeof kActFileTrailer);

    // A file that cannot be written is reported, and a file of that name stays as it was.
    // Saved by the rules of every file of the program, with the profile store's fault
    // hook and durability.
    const std::string_view bytes(reinterpret_cast<const char*>(image.bytes), freePos + kImageTrailerSize);
    const int err = SaveFile(record.fileName, bytes, p.ini.store ? p.ini.store->saveOptions() : SaveOptions{});
    const std::string& shownName = ShownName(record);
    if (err != 0) {
        if (p.platform.ui) p.platform.ui->ShowSystemError(err, shownName);
        return;
    }
    RecordActEvent(p, RegisterEntryKind::SavedToFile, shownName);
}

int RestoreActFile(Program& p) {
    FileChooser* chooser = p.platform.fileChooser;
    if (!chooser) return 0;
    FileDialogRecord record;
    FillFileDialog(p, record);
    record.title = kRestoreActTitle;
    record.flags |= kFdFileMustExist;
    if (!chooser->ChooseOpenFile(record)) return 0;

    // Read aside: the image is replaced only by a file that passed every check.
    if (!ReadActFile(record.fileName, p.act.image)) {
        if (p.platform.ui) p.platform.ui->ShowDialog("NORESTORE", NoticeDialogProc);
        return 0;
    }
    p.act.reprint = {};  // a restored act shows the recipient of the settings, as before
    RecordActInRegister(p, RegisterEntryKind::RestoredFromFile, {}, ShownName(record));
    return 1;
}
