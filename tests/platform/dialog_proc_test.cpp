/*
 * Sends button clicks and a default event to the two stock dialog procedures through a fake host,
 * and checks the handled flag and the result they end with.
 */
#include <gtest/gtest.h>

#include "common/fake_dialog_host.h"
#include "platform/ui.h"

namespace {

DialogEvent Click(int id) { return {DialogEventKind::Command, id, Notify::Clicked, 0}; }
}  // namespace

TEST(StandardDialogProcs, ChoiceAndNoticeAnswers) {
    struct Case {
        bool choice;
        int id;
        bool handled;
        int ended;
    };  // ended -1: still open
    const Case cases[] = {
        {true, 1, true, 0}, {true, 2, true, 1}, {true, 100, false, -1}, {false, 1, true, 0}, {false, 2, false, -1},
    };
    for (const Case& c : cases) {
        FakeDialogHost host;
        bool handled = c.choice ? ChoiceDialogProc(host, Click(c.id)) : NoticeDialogProc(host, Click(c.id));
        EXPECT_EQ(handled, c.handled) << c.choice << " " << c.id;
        // An unended host maps to -1, which keeps an open dialog apart from one ended with 0.
        EXPECT_EQ(host.ended ? host.result : -1, c.ended) << c.choice << " " << c.id;
    }
    FakeDialogHost host;
    EXPECT_TRUE(ChoiceDialogProc(host, DialogEvent{}));
    EXPECT_TRUE(NoticeDialogProc(host, DialogEvent{}));
}
