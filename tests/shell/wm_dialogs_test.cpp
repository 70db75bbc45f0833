// The dialogs as the operator meets them under a window manager (openbox on Xvfb):
// the whole program in-process, driven with real X input (held mouse buttons, keys
// that the server repeats, the wheel), and the window manager's view of the windows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <cerrno>

#include "act/act.h"
#include "harness.h"
#include "resources/ids.h"
#include "storage/string_list.h"
#include "wm_session.h"

using shelltest::Click;
using shelltest::Harness;
using shelltest::PressF10;
using shelltest::PressKey;
using testutil::TempDir;
using testutil::WriteFile;
using wmtest::At;
using wmtest::Property;
using wmtest::XDo;

namespace {

// The reminder on (Mode 8), two grades, three suppliers and a vehicle.
const char kPrm[] = "[Common]\r\nGCnt=2\r\nExec=0\r\nNmb=7\r\nMode=8\r\n[GOST]\r\n1=3A\r\n2=5A\r\n";
const char kLists[] =
    "[Common]\r\npCount=3\r\naCount=1\r\n[Postav]\r\n1=Alfa\r\n2=Beta\r\n3=Gamma\r\n[Autosp]\r\n1=A123BC\r\n";

class UnderWindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wmtest::gDisplay) GTEST_SKIP() << "Xvfb, openbox, xdotool or xprop is not installed";
        WriteFile(dir.file("skravel.prm"), kPrm);
        WriteFile(dir.file("skravel.l"), kLists);
    }

    // Two filled rows and the supplier Alfa; the editor opens on row 2.
    static void TwoRows(Program& p) {
        ClearDraft(p);
        std::uint32_t found = 0;
        p.act.draft.supplier = Find(p.shell.supplierList, "Alfa", found);
        p.act.draft.rowCount = 2;
        p.act.draft.rows[0] = {Find(p.shell.gostList, "3A", found), 9000, 1000, 5};
        p.act.draft.rows[1] = {Find(p.shell.gostList, "5A", found), 8000, 900, 4};
    }

    // Runs the program: F2 opens the input dialog on the draft of TwoRows, `drive`
    // acts on it, then it is cancelled and the program ends with F10.
    void WithInputBox(const std::function<void(TemplateDialog&)>& drive) {
        h.answer = [&](QDialog& d, std::string_view name) {
            if (name != "INPUTBOX") return false;
            auto* box = dynamic_cast<TemplateDialog*>(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(box));
            QTest::qWait(200);  // the window manager has placed it
            drive(*box);
            if (!box->Ended()) Click(*box, kIdCancel);
            return true;
        };
        h.Run(dir.path(), [&](MainWindow& w) {
            TwoRows(h.p);
            PressKey(w, Qt::Key_F2);
            PressF10(w);
        });
    }

    TempDir dir;
    Harness h;
};

// Counts the key presses that the X server repeated for a held key.
class RepeatCounter final : public QObject {
public:
    int repeats = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->isAutoRepeat()) ++repeats;
        return false;
    }
};

}  // namespace

// A held row arrow, or a held PageUp in the row editor, while the step opens the
// question APPEND: one question, answered while the arrow or key is still held, and
// no second one after it (the repeat ended when the question opened).
TEST_F(UnderWindowManager, HeldRowArrowOrKeyOpensOneQuestion) {
    struct Case {
        const char* what;
        bool mouse;
    };
    for (const Case c : {Case{"mouse", true}, Case{"key", false}}) {
        SCOPED_TRACE(c.what);
        Harness fresh;
        // A new program for each case, in the same directory.
        WriteFile(dir.file("skravel.prm"), kPrm);
        int questions = 0;
        std::string rowAfter;
        RepeatCounter counter;
        qApp->installEventFilter(&counter);
        fresh.answer = [&](QDialog& d, std::string_view name) {
            if (name == "APPEND") {
                ++questions;
                QTest::qWait(400);  // the arrow or key is still held
                Click(d, kIdCancel);  // "Продолжить подготовку": stay on the row
                return true;
            }
            if (name != "INPUTBOX") return false;
            auto* box = dynamic_cast<TemplateDialog*>(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(box));
            QTest::qWait(200);
            // Row 2 changed and incomplete: leaving it asks APPEND.
            box->SetText(kGrossField, "7000");
            box->SetText(kContaminationField, "");
            QWidget* prev = box->Control(kRowArrows)->findChild<QToolButton*>(QStringLiteral("down"));
            box->Control(kTareField)->setFocus(Qt::OtherFocusReason);
            if (c.mouse)
                XDo(QStringLiteral("mousemove --sync %1 mousedown 1 sleep 1.5 mouseup 1").arg(At(prev)));
            else
                XDo(QStringLiteral("keydown Prior sleep 1.5 keyup Prior"));
            QTest::qWait(500);
            rowAfter = box->GetText(kRowNumberField);
            Click(*box, kIdCancel);
            return true;
        };
        fresh.Run(dir.path(), [&](MainWindow& w) {
            TwoRows(fresh.p);
            PressKey(w, Qt::Key_F2);
            PressF10(w);
        });
        qApp->removeEventFilter(&counter);
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(fresh.Count("APPEND"), 1);
        EXPECT_EQ(rowAfter, "2");
        if (!c.mouse) {
            EXPECT_GT(counter.repeats, 3) << "the X server did not repeat the held key";
        }
    }
}

// The wheel over a combo box that does not have the focus changes nothing.
TEST_F(UnderWindowManager, WheelOverAnUnfocusedComboChangesNothing) {
    std::vector<std::string> before, after;
    int picks = 0;
    WithInputBox([&](TemplateDialog& box) {
        box.Control(kContractField)->setFocus(Qt::OtherFocusReason);
        for (int id : {kSupplierCombo, kVehicleCombo, kGradeCombo}) {
            auto* combo = qobject_cast<QComboBox*>(box.Control(id));
            QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), [&picks] { ++picks; });
            before.push_back(box.GetText(id));
            XDo(QStringLiteral("mousemove --sync %1 click --repeat 3 --delay 50 5 click --repeat 5 --delay 50 4").arg(At(combo)));
            QTest::qWait(100);
            after.push_back(box.GetText(id));
        }
        EXPECT_EQ(QApplication::focusWidget(), box.Control(kContractField));
    });
    EXPECT_EQ(before, (std::vector<std::string>{"Alfa", "", "5A"}));
    EXPECT_EQ(after, before);
    EXPECT_EQ(picks, 0);
    std::uint32_t found = 0;
    EXPECT_EQ(h.p.act.draft.supplier, Find(h.p.shell.supplierList, "Alfa", found));
}
