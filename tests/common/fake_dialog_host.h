#pragma once
// A running dialog without a window: every control holds a text, list controls hold
// their entries and selection, and End records the result. Numbers read as the
// dialog layer reads them (an unsigned decimal of at most 32 bits).
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui.h"

class FakeDialogHost final : public DialogHost {
public:
    FakeDialogHost() = default;
    explicit FakeDialogHost(Ui& ui) : ui_(&ui) {}

    std::map<int, std::string> texts;
    std::map<int, std::vector<std::string>> items;
    std::map<int, int> selection;  // -1 (or absent): none
    std::vector<int> focused;      // the ids given the focus, in turn
    bool ended = false;
    int result = -1;

    std::string GetText(int id, std::size_t maxChars) override { return texts[id].substr(0, maxChars); }
    void SetText(int id, std::string_view t) override { texts[id] = std::string(t); }
    unsigned GetNumber(int id, bool* ok) override {
        const std::string& t = texts[id];
        std::uint64_t v = 0;
        bool good = !t.empty();
        for (char c : t) {
            if (c < '0' || c > '9' || (v = v * 10 + static_cast<unsigned>(c - '0')) > 0xFFFFFFFFull) {
                good = false;
                break;
            }
        }
        if (ok) *ok = good;
        return good ? static_cast<unsigned>(v) : 0;
    }
    void SetNumber(int id, unsigned v) override { texts[id] = std::to_string(v); }
    void ClearItems(int id) override {
        items[id].clear();
        selection[id] = -1;
    }
    void AddItem(int id, std::string_view t) override { items[id].emplace_back(t); }
    int ItemCount(int id) override { return static_cast<int>(items[id].size()); }
    std::string ItemText(int id, int i) override { return items[id].at(static_cast<std::size_t>(i)); }
    // No search: these dialogs are driven by index.
    int FindItemExact(int, std::string_view) override { return -1; }
    int FindItemPrefix(int, std::string_view) override { return -1; }
    void SetCurrentItem(int id, int i) override { selection[id] = i; }
    int CurrentItem(int id) override {
        auto it = selection.find(id);
        return it == selection.end() ? -1 : it->second;
    }
    void SetFocus(int id) override { focused.push_back(id); }
    void End(int r) override {
        ended = true;
        result = r;
    }
    // Notices opened from an event need the Ui the host was given.
    Ui& GetUi() override {
        if (!ui_) std::abort();
        return *ui_;
    }

private:
    Ui* ui_ = nullptr;
};
