#pragma once
// The window system's stand-in for core tests: records every dialog the program
// asks for and every system error it shows, and answers the dialogs from a script.
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui.h"

class RecordingUi final : public Ui {
public:
    std::vector<std::string> shown;                         // dialog names, in order
    std::map<std::string, std::deque<int>> answers;         // results per dialog, used in turn
    std::map<std::string, int> standing;                    // the result once its queue is used up
    std::vector<std::pair<int, std::string>> systemErrors;  // code, caption
    std::function<void(std::string_view name)> onShow;

    int ShowDialog(TemplateName name, const DialogProc&) override {
        shown.emplace_back(name);
        if (onShow) onShow(name);
        const std::string key(name);
        if (auto it = answers.find(key); it != answers.end() && !it->second.empty()) {
            const int r = it->second.front();
            it->second.pop_front();
            return r;
        }
        auto it = standing.find(key);
        return it == standing.end() ? 0 : it->second;
    }
    void EnableCommand(int) override {}
    void GrayCommand(int) override {}
    void CheckCommand(int, bool) override {}
    void ShowSystemError(int code, std::string_view caption) override {
        systemErrors.emplace_back(code, std::string(caption));
    }
    int Count(std::string_view name) const {
        int n = 0;
        for (const auto& s : shown) n += s == name;
        return n;
    }
};
