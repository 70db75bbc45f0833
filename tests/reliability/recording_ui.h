#pragma once
// Stand-ins for the window system in the reliability tests: the recording Ui, a
// fixed clock and a file chooser that returns a given path.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "actfile/file_chooser.h"
#include "platform/clock.h"
#include "common/recording_ui.h"
#include "platform/ui.h"

class FixedClock final : public Clock {
public:
    std::uint32_t TickMs() override { return tick += 10; }
    LocalDateTime Now() override { return LocalDateTime{2024, 3, 5, 9, 7}; }
    std::uint32_t tick = 0;
};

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
