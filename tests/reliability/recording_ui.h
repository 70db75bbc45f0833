#pragma once
// Stand-ins for the window system in the reliability tests: the recording Ui, a
// fixed clock and a file chooser that returns a given path.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "actfile/file_chooser.h"
#include "common/fixed_clock.h"
#include "common/recording_ui.h"
#include "platform/ui.h"

class PathChooser final : public FileChooser {
public:
    std::string path;
    bool ChooseSaveFile(FileDialogRecord& record) override { return Choose(record); }
    bool ChooseOpenFile(FileDialogRecord& record) override { return Choose(record); }

private:
    bool Choose(FileDialogRecord& record) {
        if (path.empty()) return false;
        record.fileName = path;
        record.displayName = path;
        return true;
    }
};
