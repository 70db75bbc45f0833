#include <gtest/gtest.h>

#include "platform/ui.h"

namespace {
// Records how the procedure ended the dialog; nothing else is used by these procedures.
struct EndRecorder : DialogHost {
    int ended = -1;
    std::string GetText(int, std::size_t) override { return {}; }
    void SetText(int, std::string_view) override {}
    unsigned GetNumber(int, bool* ok) override { *ok = false; return 0; }
    void SetNumber(int, unsigned) override {}
    void ClearItems(int) override {}
    void AddItem(int, std::string_view) override {}
    int ItemCount(int) override { return 0; }
    std::string ItemText(int, int) override { return {}; }
    int FindItemExact(int, std::string_view) override { return -1; }
    int FindItemPrefix(int, std::string_view) override { return -1; }
    void SetCurrentItem(int, int) override {}
    int CurrentItem(int) override { return -1; }
    void SetFocus(int) override {}
    void End(int r) override { ended = r; }
    Ui& GetUi() override { std::abort(); }
};

DialogEvent Click(int id) { return {DialogEventKind::Command, id, Notify::Clicked, 0}; }
}  // namespace

TEST(StandardDialogProcs, ChoiceAndNoticeAnswers) {
    struct Case { bool choice; int id; bool handled; int ended; };
    const Case cases[] = {
        {true, 1, true, 0}, {true, 2, true, 1}, {true, 100, false, -1},
        {false, 1, true, 0}, {false, 2, false, -1},
    };
    for (const Case& c : cases) {
        EndRecorder host;
        bool handled = c.choice ? ChoiceDialogProc(host, Click(c.id)) : NoticeDialogProc(host, Click(c.id));
        EXPECT_EQ(handled, c.handled) << c.choice << " " << c.id;
        EXPECT_EQ(host.ended, c.ended) << c.choice << " " << c.id;
    }
    EndRecorder host;
    EXPECT_TRUE(ChoiceDialogProc(host, DialogEvent{}));
    EXPECT_TRUE(NoticeDialogProc(host, DialogEvent{}));
}
