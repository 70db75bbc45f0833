#pragma once
// Stand-ins for the window system in the reliability tests: a Ui that answers
// dialogs from a table and records what the operator would have seen, a fixed
// clock and a file chooser that returns a given path.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "actfile/file_chooser.h"
#include "platform/clock.h"
#include "platform/ui.h"

class RecordingUi final : public Ui {
public:
    // Result given to a dialog by name (default 0: confirm / go on).
    std::map<std::string, int> answers;
    std::vector<std::string> dialogs;                     // names, in order
    std::vector<std::pair<int, std::string>> systemErrors;  // code, caption

    int ShowDialog(std::string_view name, const DialogProc&) override {
        dialogs.emplace_back(name);
        auto it = answers.find(std::string(name));
        return it == answers.end() ? 0 : it->second;
    }
    void EnableCommand(int) override {}
    void GrayCommand(int) override {}
    void CheckCommand(int, bool) override {}
    void ShowSystemError(int code, std::string_view caption) override {
        systemErrors.emplace_back(code, std::string(caption));
    }
    int Count(std::string_view name) const {
        int n = 0;
        for (const auto& d : dialogs) n += d == name;
        return n;
    }
};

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
