/*
 * Drives Qt dialogs built from templates with synthetic keys and clicks, and checks the events,
 * results and widget state that come out. Most tests go through RunForm, which shows kForm, hands
 * the visible dialog to a drive callback and records the events its procedure receives. Drive must
 * finish by causing command 1 or 2, because that makes the procedure end the dialog and lets
 * RunForm return. Texts passed through DialogHost are code page 1251 bytes, while those typed into
 * or read from Qt widgets are QStrings.
 */
#include "qt/ui_qt.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <algorithm>

#include "qt/codepage_qt.h"
#include "resources/ids.h"

namespace {

// clang-format off
const ControlTemplate kFormControls[] = {
    {1,   ControlKind::PushButton, 10, 80, 40, 14, "Готово", kTabStop},
    {100, ControlKind::Edit,       10, 10, 40, 10, "", kTabStop | kDigitsOnly},
    {101, ControlKind::Edit,       60, 10, 40, 10, "", kTabStop},
    {102, ControlKind::ComboBox,   10, 24, 60, 80, "", kTabStop},
    {-1,  ControlKind::GroupBox,   5,  40, 200, 30, "  Группа  ", 0},
    {105, ControlKind::UpDown,     10, 50, 6, 11, "", 0},
    {106, ControlKind::Edit,       30, 50, 40, 10, "", kTabStop},
    {2,   ControlKind::PushButton, 60, 80, 40, 14, "Отмена", kTabStop},
};
// The order of kFormControls is the Tab order the tests expect, so moving an entry changes their
// results: button 1 comes first although it sits near the bottom of the form. Control 105 has no
// kTabStop and is passed over.
const DialogTemplate kForm = {"TESTFORM", "  Проба", "Courier New Cyr", 10, 0, 0, 340, 220,
                              kDlgCentered, kFormControls};
// Button 1 is the one way out that the tests use for this dialog; they click it or press Enter on
// it.
const ControlTemplate kNoticeControls[] = {
    {1, ControlKind::PushButton, 50, 56, 80, 14, "Принято к сведению", kTabStop},
    {-1, ControlKind::CenterText, 10, 10, 160, 36, "Текст", 0},
};
const DialogTemplate kNotice = {"TESTNOTICE", "    Неверное значение", "Courier New Cyr", 10, 0, 0, 180, 88,
                                kDlgCentered, kNoticeControls};
// clang-format on

struct Recorded {
    std::vector<DialogEvent> events;
    // The code is compared for Command events alone; for any other kind the argument has no
    // effect.
    int Count(DialogEventKind kind, int id, Notify code) const {
        int n = 0;
        for (const auto& e : events)
            n += e.kind == kind && e.id == id && (kind != DialogEventKind::Command || e.code == code);
        return n;
    }
};

// Runs kForm with a procedure that records every event and ends on command 1 or 2
// with 10 + id; `drive` acts on the shown dialog.
const DialogTemplate kTestDialogs[] = {kForm, kNotice};

// Returns the value given to host.End: 11 for command 1, 12 for command 2. The templates are
// registered first, so that a handler can open TESTNOTICE by name while the form is up.
int RunForm(QtUi& ui, Recorded& rec, const std::function<void(QDialog&)>& drive,
            const std::function<void(DialogHost&, const DialogEvent&)>& extra = {}) {
    ui.AddTemplates(kTestDialogs);
    // The hook also runs for dialogs opened on top of the form, so the name is checked to keep
    // drive from running on the notice.
    ui.onDialogShown = [&](QDialog& d, std::string_view name) {
        if (name == "TESTFORM") drive(d);
    };
    return ui.ShowDialog(kForm, [&](DialogHost& host, const DialogEvent& ev) {
        rec.events.push_back(ev);
        // Runs after the event is recorded and before the dialog can end, so what extra does, such
        // as opening a notice, happens inside the form's own event handling.
        if (extra) extra(host, ev);
        if (ev.kind == DialogEventKind::Command && ev.code == Notify::Clicked && (ev.id == 1 || ev.id == 2)) {
            host.End(10 + ev.id);
            return true;
        }
        return ev.kind == DialogEventKind::Init;
    });
}

// Sends one key event per QChar, so a character outside the basic plane, such as an emoji, arrives
// as two events with half a surrogate pair in each.
void TypeText(QWidget* w, const QString& text) {
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

}  // namespace

TEST(DialogLayer, SizesInDialogUnitsFromTheDialogFont) {
    // A horizontal dialog unit is a quarter of base.x and a vertical one an eighth of base.y. The
    // pixel sizes below follow from these two values, so they are checked first.
    DialogBaseUnits base = BaseUnitsOf(DialogFont("Courier New Cyr", 10));
    EXPECT_EQ(base.x, 8);
    EXPECT_EQ(base.y, 15);
    QtUi ui;
    Recorded rec;
    RunForm(ui, rec, [](QDialog& d) {
        // 340 * 8 / 4 = 680 and 220 * 15 / 8 = 412.5, rounded to 413.
        EXPECT_EQ(d.size(), QSize(680, 413));
        // Position and size are scaled alike: x is 10 * 8 / 4 = 20, y is 10 * 15 / 8 = 18.75,
        // rounded to 19, and the width is 40 * 8 / 4 = 80.
        EXPECT_EQ(FindControl(d, 100)->geometry(), QRect(20, 19, 80, 19));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("  Проба"));
        QTest::keyClick(FindControl(d, 100), Qt::Key_Escape);
    });
}

TEST(DialogLayer, EnterIsCommandOneUnlessAButtonHasTheFocusAndEscapeIsCommandTwo) {
    struct Case {
        int focus;
        Qt::Key key;
        int result;
    };
    // Results are 10 plus the command. Enter in field 100 or combo 102 gives command 1, hence 11,
    // but on the focused button 2 it presses that button and gives 12. Escape gives 12 even from a
    // button.
    const Case cases[] = {
        {100, Qt::Key_Return, 11}, {102, Qt::Key_Enter, 11}, {100, Qt::Key_Escape, 12},
        {2, Qt::Key_Return, 12},   {1, Qt::Key_Return, 11},  {2, Qt::Key_Escape, 12},
    };
    for (const Case& c : cases) {
        QtUi ui;
        Recorded rec;
        int r = RunForm(ui, rec, [&](QDialog& d) {
            FindControl(d, c.focus)->setFocus();
            QTest::keyClick(FindControl(d, c.focus), c.key);
        });
        EXPECT_EQ(r, c.result) << c.focus << " " << c.key;
    }
}

TEST(DialogLayer, FocusStartsOnTheFirstTabStopAndTabFollowsTheTemplate) {
    QtUi ui;
    Recorded rec;
    std::vector<QString> order;
    RunForm(ui, rec, [&](QDialog& d) {
        // The focused control is noted before Tab is pressed, so the first entry is where the
        // focus starts and the sixth Tab has no effect on the list.
        for (int i = 0; i < 6; ++i) {
            order.push_back(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QTest::keyClick(FindControl(d, 100), Qt::Key_Escape);
    });
    // Widgets are named "ctl" plus the control's id. The list follows the template's entries that
    // have kTabStop, which leaves out the group box and 105.
    const std::vector<QString> expected = {QStringLiteral("ctl1"),   QStringLiteral("ctl100"), QStringLiteral("ctl101"),
                                           QStringLiteral("ctl102"), QStringLiteral("ctl106"), QStringLiteral("ctl2")};
    EXPECT_EQ(order, expected);
}

// Both edit fields answer the loss of focus with a notice. Showing the notice itself takes the
// focus away from the form, which must not count as another KillFocus. Tab from 100 opens the
// first notice, and moving from 101 to button 2 the second; Enter on that button then ends the
// form with 12.
TEST(DialogLayer, KillFocusOnceAndNeverReenteredByItsNotice) {
    QtUi ui;
    Recorded rec;
    int notices = 0;
    QString focusAfter;
    auto extra = [&](DialogHost& host, const DialogEvent& ev) {
        if (ev.kind == DialogEventKind::Command && ev.code == Notify::KillFocus && (ev.id == 100 || ev.id == 101)) {
            ++notices;
            // Opened from inside the KillFocus handler, so ShowDialog returns here only after the
            // notice has been answered, and the focus change that caused it completes later.
            host.GetUi().ShowDialog(TemplateName::Unchecked("TESTNOTICE"), NoticeDialogProc);
        }
    };
    ui.onDialogShown = nullptr;
    int r = RunForm(
        ui, rec,
        [&](QDialog& d) {
            // The notice is answered as soon as it shows.
            ui.onDialogShown = [&](QDialog& n, std::string_view name) {
                if (name == "TESTNOTICE") QTest::mouseClick(FindControl(n, 1), Qt::LeftButton);
            };
            FindControl(d, 100)->setFocus();
            TypeText(FindControl(d, 100), QStringLiteral("5"));
            QTest::keyClick(FindControl(d, 100), Qt::Key_Tab);
            // focusWidget is null while no window of the application is active, so the form must
            // be active again before the focus is read.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            focusAfter = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            d.findChild<QWidget*>(QStringLiteral("ctl2"))->setFocus();
            QTest::keyClick(FindControl(d, 2), Qt::Key_Return);
        },
        extra);
    EXPECT_EQ(r, 12);
    // One typed character, one change event.
    EXPECT_EQ(rec.Count(DialogEventKind::Command, 100, Notify::EditChange), 1);
    EXPECT_EQ(rec.Count(DialogEventKind::Command, 100, Notify::KillFocus), 1);
    EXPECT_EQ(notices, 2);  // once for 100 on Tab, once for 101 when the focus moved on to button 2
    // The notice does not cancel the move: after it closes, the focus is where Tab was heading.
    EXPECT_EQ(focusAfter, QStringLiteral("ctl101"));
}

// A focus-out handler that shows its notice and puts the operator back on the field
// it checks moves the focus twice while it runs (back to 100, then on to where Tab
// was going); neither move runs a handler, so no handler runs inside another.
TEST(DialogLayer, FocusMovedWhileAHandlerRunsRunsNoHandler) {
    QtUi ui;
    Recorded rec;
    int depth = 0, deepest = 0, notices = 0;
    QDialog* form = nullptr;
    auto extra = [&](DialogHost& host, const DialogEvent& ev) {
        if (ev.kind != DialogEventKind::Command || ev.code != Notify::KillFocus) return;
        // depth is the number of handlers now running and deepest its peak. A handler started
        // inside another would raise it to 2.
        deepest = std::max(deepest, ++depth);
        // The id is tested first, so notices counts the KillFocus events of field 100 alone.
        if (ev.id == 100 && notices++ == 0) {  // once, so that a broken guard still ends
            host.GetUi().ShowDialog(TemplateName::Unchecked("TESTNOTICE"), NoticeDialogProc);
            // The form is active again when the notice returns (the window system
            // does this later here), so the next focus move sends its events.
            EXPECT_TRUE(QTest::qWaitForWindowActive(form));
            // Puts the focus back on 100 while the KillFocus of 100 is still being handled. Once
            // this handler returns, the interrupted Tab carries on to 101.
            host.SetFocus(100);
        }
        --depth;
    };
    int r = RunForm(
        ui, rec,
        [&](QDialog& d) {
            // Set before the Tab below, because the handler that Tab starts waits on this pointer.
            form = &d;
            ui.onDialogShown = [&](QDialog& n, std::string_view name) {
                if (name == "TESTNOTICE") QTest::mouseClick(FindControl(n, 1), Qt::LeftButton);
            };
            FindControl(d, 100)->setFocus();
            QTest::keyClick(FindControl(d, 100), Qt::Key_Tab);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            // Escape ends the form with 12. It goes to whichever control has the focus, so this
            // step does not depend on where the focus landed.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        },
        extra);
    EXPECT_EQ(r, 12);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(rec.Count(DialogEventKind::Command, 100, Notify::KillFocus), 1);
    // The focus reaches 101 at the end, but closing the form from there reports no KillFocus for
    // it.
    EXPECT_EQ(rec.Count(DialogEventKind::Command, 101, Notify::KillFocus), 0);
}

TEST(DialogLayer, ArrowsAndPageKeysStepTheUpDownOfTheirGroup) {
    QtUi ui;
    Recorded rec;
    RunForm(ui, rec, [&](QDialog& d) {
        // The up-down control is a widget holding two tool buttons, found by their names "up" and
        // "down".
        QWidget* arrows = FindControl(d, 105);
        QTest::mouseClick(arrows->findChild<QToolButton*>(QStringLiteral("up")), Qt::LeftButton);
        QTest::mouseClick(arrows->findChild<QToolButton*>(QStringLiteral("down")), Qt::LeftButton);
        FindControl(d, 106)->setFocus();
        // Page Down steps by +1 and Page Up by -1, although the key names suggest the reverse. The
        // keys go to field 106, yet the step is reported for 105.
        QTest::keyClick(FindControl(d, 106), Qt::Key_PageDown);
        QTest::keyClick(FindControl(d, 106), Qt::Key_PageUp);
        FindControl(d, 101)->setFocus();  // outside the group: no step
        QTest::keyClick(FindControl(d, 101), Qt::Key_PageDown);
        QTest::keyClick(FindControl(d, 101), Qt::Key_Escape);
    });
    std::vector<int> deltas;
    for (const auto& e : rec.events) {
        if (e.kind == DialogEventKind::Step) {
            EXPECT_EQ(e.id, 105);
            deltas.push_back(e.delta);
        }
    }
    // In order: the up button, the down button, Page Down, Page Up. The Page Down sent to field
    // 101 adds no fifth entry.
    EXPECT_EQ(deltas, (std::vector<int>{+1, -1, +1, -1}));
}

TEST(DialogLayer, FieldsTakeOnlyWhatTheCodePageHoldsAndNumbersReadLikeUnsignedIntegers) {
    QtUi ui;
    Recorded rec;
    RunForm(ui, rec, [&](QDialog& d) {
        // The shown dialog is also the DialogHost its procedure talks to. The cast is to a
        // reference, so a dialog of another type throws instead of giving null.
        auto& host = dynamic_cast<DialogHost&>(d);
        TypeText(FindControl(d, 101), QString::fromUtf8("Лом中😀 №5"));
        // The Chinese character and both halves of the emoji are dropped as they are typed; the
        // space and the number sign stay. The literal is split because a hex escape takes every
        // hex digit that follows, so "\xB95" would be read as one escape.
        EXPECT_EQ(host.GetText(101),
                  "\xCB\xEE\xEC \xB9"
                  "5");
        // Field 100 has kDigitsOnly, so the letter is refused and the digits around it join up.
        TypeText(FindControl(d, 100), QStringLiteral("1a2"));
        EXPECT_EQ(host.GetText(100), "12");
        bool ok = false;
        EXPECT_EQ(host.GetNumber(100, &ok), 12u);
        EXPECT_TRUE(ok);
        struct Case {
            const char* text;
            unsigned value;
            bool ok;
        };
        // Leading zeros are accepted. 4294967295 is the largest 32-bit unsigned value; one more
        // does not wrap or clamp but gives 0 with ok false, the same answer as for an empty field.
        const Case cases[] = {
            {"", 0, false}, {"007", 7, true}, {"4294967295", 4294967295u, true}, {"4294967296", 0, false}};
        for (const Case& c : cases) {
            host.SetText(100, c.text);
            EXPECT_EQ(host.GetNumber(100, &ok), c.value) << c.text;
            EXPECT_EQ(ok, c.ok) << c.text;
        }
        // A text set by the program is cut to 255 characters, and 300 is enough to show it.
        host.SetText(101, std::string(300, 'x'));
        EXPECT_EQ(host.GetText(101).size(), 255u);
        QTest::keyClick(FindControl(d, 101), Qt::Key_Escape);
    });
}

TEST(DialogLayer, ComboEntriesSearchIgnoringCaseAndPicksReportSelChange) {
    QtUi ui;
    Recorded rec;
    RunForm(ui, rec, [&](QDialog& d) {
        auto& host = dynamic_cast<DialogHost&>(d);
        // The entries are "Лом стальной", "Латунь" and "Alpha", at indexes 0, 1 and 2. Adding them
        // selects nothing.
        for (const char* t : {"\xCB\xEE\xEC \xF1\xF2\xE0\xEB\xFC\xED\xEE\xE9", "\xCB\xE0\xF2\xF3\xED\xFC", "Alpha"})
            host.AddItem(102, t);
        EXPECT_EQ(host.CurrentItem(102), -1);
        EXPECT_EQ(host.GetText(102), "");
        EXPECT_EQ(host.FindItemExact(102, "\xEB\xE0\xF2\xF3\xED\xFC"), 1);  // "латунь"
        // Two letters are enough to tell the first two entries apart: both begin with "Л", but the
        // second goes on with "а".
        EXPECT_EQ(host.FindItemPrefix(102, "\xEB\xCE"), 0);                 // "лО"
        EXPECT_EQ(host.FindItemPrefix(102, "AL"), 2);
        // An exact search wants the whole entry, so a beginning of "Alpha" is not found.
        EXPECT_EQ(host.FindItemExact(102, "Alph"), -1);
        host.SetCurrentItem(102, 2);
        EXPECT_EQ(host.GetText(102), "Alpha");
        host.SetCurrentItem(102, -1);
        EXPECT_EQ(host.GetText(102), "");
        // Selections made through the host, including clearing with -1, send no SelChange. Only
        // the key press below, a pick by the user, does.
        EXPECT_EQ(rec.Count(DialogEventKind::Command, 102, Notify::SelChange), 0);
        auto* combo = qobject_cast<QComboBox*>(FindControl(d, 102));
        combo->setFocus();
        // The field is empty at this point, so Down picks the first entry.
        QTest::keyClick(combo, Qt::Key_Down);
        EXPECT_EQ(rec.Count(DialogEventKind::Command, 102, Notify::SelChange), 1);
        QTest::keyClick(combo, Qt::Key_Escape);
    });
}

TEST(DialogLayer, NoticesIgnoreEscapeAndQuestionsAnswerOneToIt) {
    QtUi ui;
    // The notice should still be visible after Escape and is then closed by Enter on its button.
    // The visibility check keeps the second key from going to a dialog that has already ended.
    ui.onDialogShown = [](QDialog& d, std::string_view) {
        QTest::keyClick(&d, Qt::Key_Escape);
        if (d.isVisible()) QTest::keyClick(FindControl(d, 1), Qt::Key_Return);
    };
    EXPECT_EQ(ui.ShowDialog(kNotice, NoticeDialogProc), 0);
    int escapes = 0;
    ui.onDialogShown = [&](QDialog& d, std::string_view) {
        ++escapes;
        QTest::keyClick(&d, Qt::Key_Escape);
    };
    // Here the hook sends nothing but Escape, so the call returns because ChoiceDialogProc takes
    // it as an answer, with the value 1.
    EXPECT_EQ(ui.ShowDialog(kForm, ChoiceDialogProc), 1);
    EXPECT_EQ(escapes, 1);
}

TEST(DialogLayer, EndAllDialogsClosesNestedDialogsWithTheirCancelAnswer) {
    QtUi ui;
    // RunForm is not used here, so the templates are registered by hand for the lookup of
    // TESTNOTICE.
    ui.AddTemplates(kTestDialogs);
    int inner = -2;
    ui.onDialogShown = [&](QDialog&, std::string_view name) {
        // Called while two dialogs are open: the notice, and the form whose Init handler is
        // waiting for the notice to return.
        if (name == "TESTNOTICE") ui.EndAllDialogs();
    };
    int outer = ui.ShowDialog(kForm, [&](DialogHost& host, const DialogEvent& ev) {
        if (ev.kind == DialogEventKind::Init) {
            // Blocks inside the form's Init until EndAllDialogs closes the notice. The form must
            // then end too, though no key or click ever reaches it.
            inner = host.GetUi().ShowDialog(TemplateName::Unchecked("TESTNOTICE"), NoticeDialogProc);
            return true;
        }
        return ChoiceDialogProc(host, ev);
    });
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(ui.OpenDialogCount(), 0);
    EXPECT_TRUE(ui.ShuttingDown());
    // Once shut down, the Ui answers new dialogs at once with the value their procedure gives for
    // a cancel: 1 for a choice, 0 for a notice. The hook does nothing for this form, so the call
    // has to return by itself.
    EXPECT_EQ(ui.ShowDialog(kForm, ChoiceDialogProc), 1);
    EXPECT_EQ(ui.ShowDialog(kNotice, NoticeDialogProc), 0);
    (void)inner;
}

TEST(DialogLayer, StaticTextTooLongForItsBoxIsSetSmallerUntilItFits) {
    // clang-format off
    const ControlTemplate controls[] = {
        {100, ControlKind::LeftText, 10, 10, 60, 16, "Короткий текст", 0},
        {101, ControlKind::LeftText, 10, 30, 60, 16,
         "Длинный текст, который не помещается в рамку", 0},
    };
    // Both texts get the same box: 60 by 16 units, or 120 by 30 pixels at base units 8 and 15,
    // room for two lines of 15 characters. The short text has 14 characters and fits; the long one
    // has 44 and needs at least three lines.
    const DialogTemplate tmpl = {"TESTTEXTS", "", "Courier New Cyr", 10, 0, 0, 100, 60, kDlgCentered, controls};
    // clang-format on
    TemplateDialog dialog(tmpl, nullptr, nullptr, NoticeDialogProc);
    auto* fits = qobject_cast<QLabel*>(dialog.Control(100));
    auto* shrunk = qobject_cast<QLabel*>(dialog.Control(101));
    ASSERT_TRUE(fits && shrunk);
    EXPECT_EQ(fits->font(), dialog.font());
    // QFontInfo reports the size of the font really in use, so the two compare in pixels whatever
    // unit the fonts were asked for in.
    EXPECT_LT(QFontInfo(shrunk->font()).pixelSize(), QFontInfo(dialog.font()).pixelSize());
    // Measures the wrapped text at the label's width in a rectangle of practically unlimited
    // height, so the result is the height the text needs, not the height it was given.
    const QRect needed = QFontMetrics(shrunk->font())
                             .boundingRect(QRect(0, 0, shrunk->width(), 100000), Qt::TextWordWrap, shrunk->text());
    EXPECT_LE(needed.height(), shrunk->height());
}

// The combo's list opens at least as wide as its longest entry (up to the screen),
// with the entry of the field's text highlighted; Down from a field that shows no
// entry (empty, or typed over) picks the first entry.
TEST(DialogLayer, ComboListAsWideAsItsEntriesOpensOnTheFieldsEntry) {
    QtUi ui;
    Recorded rec;
    const char* entries[] = {"3A",
                             "\xCB\xEE\xEC \xF1\xF2\xE0\xEB\xFC\xED\xEE\xE9 \xEA\xF0\xF3\xEF\xED\xFB\xE9 "
                             "\xE4\xEB\xFF \xEF\xE5\xF0\xE5\xEF\xEB\xE0\xE2\xEA\xE8",  // a long grade name
                             "5A", "12A"};
    RunForm(ui, rec, [&](QDialog& d) {
        auto& host = dynamic_cast<DialogHost&>(d);
        auto* combo = qobject_cast<QComboBox*>(FindControl(d, 102));
        for (const char* t : entries) host.AddItem(102, t);
        // Measured in the list's own font, which is what its rows are drawn with.
        const int longest = QFontMetrics(combo->view()->font()).horizontalAdvance(ToUnicode(entries[1]));
        // Without this the width check below would prove nothing, since a list as wide as the
        // combo would already hold the entry.
        ASSERT_GT(longest, combo->width());

        struct Case {
            const char* text;  // the field's text before the list opens
            int current;       // the combo's selection, -1 for none
            int highlighted;
        };
        // clang-format off
        const Case cases[] = {
            {"5A", 2, 2},    // the current entry
            {"5A", -1, 2},   // typed: the entry of the text
            {"1", -1, 3},    // the first entry that begins with it
            {"", -1, -1},    // nothing highlighted
            {"zz", 0, -1},   // typed over the selection
        };
        // clang-format on
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            // Selecting an entry also writes its text into the field, so the typed text has to be
            // set afterwards. This is how a case gets a text that differs from its selection.
            host.SetCurrentItem(102, c.current);
            combo->setEditText(QString::fromLatin1(c.text));
            combo->showPopup();
            QWidget* popup = combo->view()->window();
            ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
            // The viewport is the area the rows are drawn in, without frame or scroll bar, so the
            // whole entry can be read.
            EXPECT_GE(combo->view()->viewport()->width(), longest);
            EXPECT_LE(popup->width(), popup->screen()->availableGeometry().width());
            EXPECT_EQ(combo->view()->currentIndex().row(), c.highlighted);
            combo->hidePopup();
            EXPECT_EQ(host.GetText(102), c.text) << "opening the list changed the field";
        }

        combo->setFocus();
        // In these cases the third number is the entry expected after Down. With entry 2 selected
        // but the field emptied or typed over, Down goes to 0; when the field still shows "5A", it
        // moves on from 2 to 3.
        for (const Case& c : {Case{"", -1, 0}, Case{"", 2, 0}, Case{"zz", 2, 0}, Case{"5A", 2, 3}}) {
            SCOPED_TRACE(c.text);
            host.SetCurrentItem(102, c.current);
            combo->setEditText(QString::fromLatin1(c.text));
            // Events pile up over the whole run of the form, so each case compares with the count
            // just before its key press.
            const int picks = rec.Count(DialogEventKind::Command, 102, Notify::SelChange);
            QTest::keyClick(combo, Qt::Key_Down);
            EXPECT_EQ(host.CurrentItem(102), c.highlighted);
            EXPECT_EQ(host.GetText(102), host.ItemText(102, c.highlighted));
            EXPECT_EQ(rec.Count(DialogEventKind::Command, 102, Notify::SelChange), picks + 1);
        }
        QTest::keyClick(combo, Qt::Key_Escape);
    });
}

// Entries given by ShowItems are read where they lie: showing the dialog reads only
// the rows it shows or measures, however long the list. They behave as entries added
// one by one: none selected, the field's text kept, later entries after them, found
// ignoring letter case, replaced by the next ShowItems.
TEST(DialogLayer, ComboEntriesShownWhereTheyLie) {
    // Stands in for a list kept elsewhere by the program and counts how often a row is read. At
    // returns a view into texts, so the strings must stay put while a combo shows them; reads is
    // mutable because At is const.
    struct Texts final : ItemTexts {
        std::vector<std::string> texts;
        mutable std::size_t reads = 0;
        std::size_t Count() const override { return texts.size(); }
        std::string_view At(std::size_t i) const override {
            ++reads;
            return texts[i];
        }
    };
    // Declared before ui, so they are destroyed after it and outlive whatever reads them.
    Texts many, few;
    for (int i = 0; i < 50000; ++i) many.texts.push_back("\xCF\xEE\xF1\xF2\xE0\xE2\xF9\xE8\xEA " + std::to_string(i));
    few.texts = {"3A", "5A"};
    QtUi ui;
    Recorded rec;
    RunForm(ui, rec, [&](QDialog& d) {
        auto& host = dynamic_cast<DialogHost&>(d);
        auto* combo = qobject_cast<QComboBox*>(FindControl(d, 102));
        host.SetText(102, "abc");
        host.ShowItems(102, many);
        // Rendering the dialog to a picture forces layout and painting, so the reads they need
        // have happened when the count is checked. The check stands before the searches, which may
        // read far more rows.
        d.grab();
        EXPECT_LT(many.reads, 100u) << "showing the dialog read the whole list";
        EXPECT_EQ(host.ItemCount(102), 50000);
        EXPECT_EQ(host.CurrentItem(102), -1);
        EXPECT_EQ(host.GetText(102), "abc");
        EXPECT_EQ(host.ItemText(102, 49999), many.texts[49999]);
        EXPECT_EQ(combo->itemText(7), ToUnicode(many.texts[7]));
        // Entries 49990 to 49999 also begin with this text; the first match in list order wins.
        EXPECT_EQ(host.FindItemPrefix(102, "\xEF\xCE\xF1\xF2\xE0\xE2\xF9\xE8\xEA 4999"), 4999);  // "пОставщик 4999"
        EXPECT_EQ(host.FindItemExact(102, "\xCF\xEE\xF1\xF2\xE0\xE2\xF9\xE8\xEA 49998"), 49998);

        // The added entry lands behind the 50000 shown ones, at index 50000, and is searched
        // together with them.
        host.AddItem(102, "\xCD\xEE\xE2\xFB\xE9");  // "Новый"
        EXPECT_EQ(host.ItemCount(102), 50001);
        EXPECT_EQ(host.CurrentItem(102), -1);
        EXPECT_EQ(host.GetText(102), "abc");
        EXPECT_EQ(host.FindItemExact(102, "\xED\xEE\xE2\xFB\xE9"), 50000);
        // Leaves "Новый" in the field, which the checks after the next ShowItems rely on.
        host.SetCurrentItem(102, 50000);
        EXPECT_EQ(combo->currentText(), QString::fromUtf8("Новый"));
        EXPECT_EQ(host.CurrentItem(102), 50000);

        // Replaces the added entry along with the shown ones. The field keeps its text even though
        // no entry matches it any more.
        host.ShowItems(102, few);
        EXPECT_EQ(host.ItemCount(102), 2);
        EXPECT_EQ(host.CurrentItem(102), -1);
        EXPECT_EQ(host.GetText(102), "\xCD\xEE\xE2\xFB\xE9");
        EXPECT_EQ(host.FindItemExact(102, "\xED\xEE\xE2\xFB\xE9"), -1);
        host.AddItem(102, "12A");
        EXPECT_EQ(host.ItemText(102, 2), "12A");
        // Index 3 is one past the last of the three entries; the answer is an empty text.
        EXPECT_EQ(host.ItemText(102, 3), "");
        host.ClearItems(102);
        EXPECT_EQ(host.ItemCount(102), 0);
        EXPECT_EQ(host.GetText(102), "\xCD\xEE\xE2\xFB\xE9");
        EXPECT_EQ(rec.Count(DialogEventKind::Command, 102, Notify::SelChange), 0);
        QTest::keyClick(combo, Qt::Key_Escape);
    });
}

// QComboBox's own searches (findText, and the model's match with its flags) find in
// the shown entries what they find among the items of a plain QComboBox.
TEST(DialogLayer, ComboSearchesAsAPlainComboBox) {
    struct Texts final : ItemTexts {
        std::vector<std::string> texts;
        std::size_t Count() const override { return texts.size(); }
        std::string_view At(std::size_t i) const override { return texts[i]; }
    } shown;
    // "лом", "ЛОМ стальной", "µ", "Alpha", "лом"
    shown.texts = {"\xEB\xEE\xEC", "\xCB\xCE\xCC \xF1\xF2\xE0\xEB\xFC\xED\xEE\xE9", "\xB5", "Alpha", "\xEB\xEE\xEC"};
    QtUi ui;
    Recorded rec;
    RunForm(ui, rec, [&](QDialog& d) {
        auto& host = dynamic_cast<DialogHost&>(d);
        auto* combo = qobject_cast<QComboBox*>(FindControl(d, 102));
        host.ShowItems(102, shown);
        // Added after ShowItems, so the searches have to cover shown and added rows as one list of
        // six.
        host.AddItem(102, "alpha");
        QComboBox plain;
        for (const std::string& t : shown.texts) plain.addItem(ToUnicode(t));
        plain.addItem(QStringLiteral("alpha"));
        // Greek mu and the micro sign look alike but are different characters that Unicode case
        // folding makes equal, so a search ignoring case finds one by the other. "ом" stands only
        // inside entries, and "zz" in none.
        const char* queries[] = {"лом", "ЛоМ", "лом с", "μ", "µ", "", "alp", "ALPHA", "zz", "ом"};
        const Qt::MatchFlags flags[] = {
            Qt::MatchExactly,
            Qt::MatchFixedString,
            Qt::MatchFixedString | Qt::MatchCaseSensitive,
            Qt::MatchStartsWith,
            Qt::MatchStartsWith | Qt::MatchCaseSensitive,
            Qt::MatchContains,
        };
        for (const char* q : queries) {
            for (const Qt::MatchFlags f : flags) {
                SCOPED_TRACE(std::string(q) + " flags " + std::to_string(f.toInt()));
                const QString text = QString::fromUtf8(q);
                EXPECT_EQ(combo->findText(text, f), plain.findText(text, f));
                // The search starts at row 2. For "лом" matched exactly, wrapping gives rows 4 and
                // then 0, while without it row 0 is never reached.
                for (const Qt::MatchFlags g : {f | Qt::MatchWrap, f}) {
                    const auto rows = [&](QAbstractItemModel* m) {
                        std::vector<int> out;
                        for (const QModelIndex& i : m->match(m->index(2, 0), Qt::DisplayRole, text, -1, g))
                            out.push_back(i.row());
                        return out;
                    };
                    EXPECT_EQ(rows(combo->model()), rows(plain.model()));
                }
            }
        }
        QTest::keyClick(combo, Qt::Key_Escape);
    });
}

// PSELECT's list box shows whole lines only: its height is rounded down to whole
// items, whatever the number of printers.
TEST(DialogLayer, PrinterListShowsWholeLinesOnly) {
    QtUi ui;
    // Built but not run by ShowDialog, so the test owns the dialog, shows it itself and can
    // measure it without a drive callback.
    auto dialog = ui.BuildDialog("PSELECT", NoticeDialogProc);
    ASSERT_NE(dialog, nullptr);
    auto& host = dynamic_cast<DialogHost&>(*dialog);
    for (int i = 1; i <= 7; ++i) host.AddItem(kPrinterListBox, ("Printer-" + std::to_string(i)).c_str());
    dialog->show();
    // The list gets its final height from the layout, so nothing is measured before the window is
    // on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    auto* list = qobject_cast<QListWidget*>(dialog->Control(kPrinterListBox));
    ASSERT_NE(list, nullptr);
    const int line = list->sizeHintForRow(0);
    // The line height is a divisor below, so a zero must stop the test here.
    ASSERT_GT(line, 0);
    EXPECT_EQ(list->viewport()->height() % line, 0) << "viewport " << list->viewport()->height() << ", line " << line;
    // A height of 0 would also pass the remainder check, so at least one line is required. In the
    // upper limit that follows, adding 4 before dividing by 8 rounds to the nearest pixel: at a
    // base of 15, (540 + 4) / 8 = 68.
    EXPECT_GE(list->viewport()->height(), line);
    // Not taller than its place in the template (36 dialog units of Courier New 10).
    EXPECT_LE(list->height(), (36 * BaseUnitsOf(dialog->font()).y + 4) / 8);
    // The visible lines end exactly at the viewport's bottom.
    const QRect last = list->visualItemRect(list->item(list->viewport()->height() / line - 1));
    // QRect's bottom is the last row of pixels inside it, hence the + 1. With lines of 15 and a
    // viewport of 60, the last visible item is index 3, covering pixels 45 to 59.
    EXPECT_EQ(last.bottom() + 1, list->viewport()->height());
}

// The questions about a number already in the register open with "Нет" under the
// keyboard: Enter from habit answers no, Tab then Enter yes.
TEST(DialogLayer, NumberQuestionsAnswerNoToEnter) {
    for (const TemplateName name : {TemplateName("REGNUMBER"), TemplateName("REGIMPORTNUMBER")}) {
        QtUi ui;
        ui.onDialogShown = [](QDialog& d, std::string_view) {
            // The focus widget is known only for an active window; the dialog itself takes the key
            // if there is none yet.
            d.activateWindow();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Return);
        };
        // 1 is the "no" answer, the same value ChoiceDialogProc gives for Escape.
        EXPECT_EQ(ui.ShowDialog(name, ChoiceDialogProc), 1);
        ui.onDialogShown = [](QDialog& d, std::string_view) {
            d.activateWindow();
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &d;
            QTest::keyClick(focus, Qt::Key_Tab);
            // The focus widget is asked for again because the Tab has just moved it; the earlier
            // pointer still names the "no" button.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        EXPECT_EQ(ui.ShowDialog(name, ChoiceDialogProc), 0);
    }
}
