// One save of one kind, run as its own process so that a test can run it as another
// user (setpriv) or kill it in the middle:
//   save-step file|settings|act PATH TEXT [fail|kill STAGE]
// file: the save facility puts TEXT at PATH. settings: the profile store writes
// [Common] Nmb=TEXT into PATH. act: the act-file save writes the act image read
// from the file TEXT (an act file without its trailer) to PATH.
// fail STAGE: the fault hook fails that stage with EIO; kill STAGE: the process is
// killed there. The exit status is 0 or the errno of the failed save.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "act/act_image.h"
#include "actfile/actfile.h"
#include "actfile/file_chooser.h"
#include "common/recording_ui.h"
#include "common/test_util.h"
#include "platform/profile.h"
#include "platform/save_file.h"
#include "program/program.h"

namespace {

constexpr std::pair<std::string_view, SaveStage> kStages[] = {
    {"open", SaveStage::kOpen},
    {"write", SaveStage::kWrite},
    {"sync", SaveStage::kSync},
    {"rename", SaveStage::kRename},
    {"sync-folder", SaveStage::kSyncFolder},
};

class OneAnswer final : public FileChooser {
public:
    explicit OneAnswer(std::string path) : path_(std::move(path)) {}
    bool ChooseSaveFile(FileDialogRecord& r) override {
        r.fileName = path_;
        return true;
    }
    bool ChooseOpenFile(FileDialogRecord&) override { return false; }

private:
    std::string path_;
};

int Usage() {
    std::fputs("usage: save-step file|settings|act PATH TEXT [fail|kill STAGE]\n", stderr);
    return 255;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) return Usage();
    const std::string kind = argv[1], path = argv[2], text = argv[3];
    bool kill = false;
    SaveStage stage{};
    bool faulty = false;
    if (argc == 6) {
        kill = std::strcmp(argv[4], "kill") == 0;
        if (!kill && std::strcmp(argv[4], "fail") != 0) return Usage();
        for (const auto& [name, s] : kStages) {
            if (name == argv[5]) stage = s, faulty = true;
        }
        if (!faulty) return Usage();
    }
    const SaveFaultHook hook = [&](SaveStage s) {
        if (!faulty || s != stage) return 0;
        if (kill) ::raise(SIGKILL);
        return EIO;
    };
    ProfileStore store;
    store.SetFaultHook(hook);
    if (kind == "file") return SaveFile(path, text, store.saveOptions());
    if (kind == "settings") return store.Write(path, "Common", "Nmb", text);
    if (kind == "act") {
        const std::string image = testutil::ReadFile(text);
        Program p;
        if (image.size() > kActImageSize) return Usage();
        std::memcpy(p.act.image.bytes, image.data(), image.size());
        RecordingUi ui;
        OneAnswer chooser(path);
        p.platform.ui = &ui;
        p.platform.fileChooser = &chooser;
        p.ini.store = &store;
        SaveActFile(p);
        return ui.systemErrors.empty() ? 0 : ui.systemErrors.front().first;
    }
    return Usage();
}
