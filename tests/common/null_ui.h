#pragma once
// A Ui with nobody at it: every dialog ends at once with 0, and nothing is shown.
#include <string_view>

#include "platform/ui.h"

class NullUi final : public Ui {
public:
    int ShowDialog(TemplateName, const DialogProc&) override { return 0; }
    void EnableCommand(int) override {}
    void GrayCommand(int) override {}
    void CheckCommand(int, bool) override {}
    void ShowSystemError(int, std::string_view) override {}
};
