// The dialogs as the operator meets them under a window manager (openbox on Xvfb):
// the whole program in-process, driven with real X input (held mouse buttons, keys
// that the server repeats, the wheel), and the window manager's view of the windows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <cerrno>

#include "act/act.h"
#include "harness.h"
#include "resources/ids.h"
#include "resources/shell_texts.h"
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
                QTest::qWait(400);    // the arrow or key is still held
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
            if (c.mouse) XDo(QStringLiteral("mousemove --sync %1 mousedown 1 sleep 1.5 mouseup 1").arg(At(prev)));
            else XDo(QStringLiteral("keydown Prior sleep 1.5 keyup Prior"));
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
            XDo(QStringLiteral("mousemove --sync %1 click --repeat 3 --delay 50 5 click --repeat 5 --delay 50 4")
                    .arg(At(combo)));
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

namespace {

// What a fixed-size dialog or notice must look like to the window manager: a
// dialog's window that cannot be resized or maximized and has no minimize or
// maximize button of its own.
void ExpectFixedDialogWindow(QDialog& d) {
    const Qt::WindowFlags flags = d.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_TRUE(Property(&d, "_NET_WM_WINDOW_TYPE").contains(QStringLiteral("= _NET_WM_WINDOW_TYPE_DIALOG")));
    const QString actions = Property(&d, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_MOVE"))) << actions.toStdString();
    for (const char* action : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
        EXPECT_FALSE(actions.contains(QLatin1String(action))) << action;
}

bool Iconic(const QWidget* w) { return Property(w, "WM_STATE").contains(QStringLiteral("Iconic")); }

// _NET_FRAME_EXTENTS: left, right, top, bottom.
std::vector<int> FrameExtents(const QWidget* w) {
    const QString p = Property(w, "_NET_FRAME_EXTENTS");
    std::vector<int> out;
    for (const QString& part : p.mid(p.indexOf(QLatin1Char('=')) + 1).split(QLatin1Char(',')))
        out.push_back(part.trimmed().toInt());
    return out;
}

}  // namespace

// A notice (REFUSETAB) and the NEWNUMBER dialog: dialog windows of a fixed size; the
// notice closes only by its button (not by Esc nor by the window manager's Alt+F4),
// and iconifying it leaves the program on the screen with the notice active.
// NEWNUMBER opens with the focus frame on "Готово", where Enter goes.
TEST_F(UnderWindowManager, FixedDialogsStayOnTheScreenAndShowTheirFocus) {
    WriteFile(dir.file("skravel.prm"), "[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=7\r\nMode=0\r\n");
    QPointer<QWidget> main;
    bool notice = false, newNumber = false;
    h.answer = [&](QDialog& d, std::string_view name) {
        if (name == "INPUTBOX") {
            Click(d, kIdOk);  // nothing entered: REFUSETAB
            Click(d, kIdCancel);
            return true;
        }
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        QTest::qWait(200);
        ExpectFixedDialogWindow(d);
        if (name == "REFUSETAB") {
            notice = true;
            XDo(QStringLiteral("key --clearmodifiers Escape"));
            XDo(QStringLiteral("key alt+F4"));
            QTest::qWait(300);
            EXPECT_TRUE(d.isVisible()) << "the notice closed without its button";
            XDo(QStringLiteral("windowminimize %1").arg(d.winId()));
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return QApplication::activeWindow() == &d && !Iconic(&d) && !Iconic(main); }, 5000));
            EXPECT_FALSE(Iconic(main)) << "the main window stayed iconified";
            EXPECT_TRUE(d.isVisible());
            Click(d, kIdOk);
            return true;
        }
        if (name == "NEWNUMBER") {
            newNumber = true;
            QWidget* done = FindControl(d, kIdOk);
            EXPECT_EQ(QApplication::focusWidget(), done);
            const QImage focused = done->grab().toImage();
            FindControl(d, kNewNumberField)->setFocus(Qt::OtherFocusReason);
            const QImage unfocused = done->grab().toImage();
            EXPECT_NE(focused, unfocused) << "the focused button shows no focus frame";
            done->setFocus(Qt::OtherFocusReason);
            XDo(QStringLiteral("key Return"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 5000))
                << "Enter did not press the focused button";
            return true;
        }
        return false;
    };
    h.Run(dir.path(), [&](MainWindow& w) {
        main = &w;
        PressKey(w, Qt::Key_F3);
        PressKey(w, Qt::Key_F2);
        PressF10(w);
    });
    EXPECT_TRUE(notice);
    EXPECT_TRUE(newNumber);
}

// The write-failure message box is wide enough for its caption in the window
// manager's title bar (the file's name is not cut off) and for its text.
TEST_F(UnderWindowManager, WriteFailureBoxFitsItsCaption) {
    const std::string names[] = {"skravel.prm", "akt-priemki-metalloloma-postavshchik-vtorchermet-2026-12-22._am"};
    int boxes = 0;
    h.answer = [&](QDialog& d, std::string_view name) {
        if (name != "MessageBox") return false;
        ++boxes;
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        QTest::qWait(200);
        const std::vector<int> frame = FrameExtents(&d);
        EXPECT_EQ(frame.size(), 4u);
        if (frame.size() == 4) {
            QFont bold = QApplication::font();
            bold.setBold(true);
            // The caption and, in the title bar beside it, an icon and two buttons a
            // title bar high, with the frame's borders.
            const int need = QFontMetrics(bold).horizontalAdvance(d.windowTitle()) + 3 * frame[2];
            EXPECT_GE(d.width() + frame[0] + frame[1], need) << d.windowTitle().toStdString();
        }
        auto* box = qobject_cast<QMessageBox*>(&d);
        EXPECT_NE(box, nullptr);
        if (auto* label = d.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(box->text()));
        }
        d.done(0);
        return true;
    };
    h.Run(dir.path(), [&](MainWindow& w) {
        for (const std::string& file : names) h.ui.ShowSystemError(ENOSPC, kWriteFailedCaption + file);
        PressF10(w);
    });
    EXPECT_EQ(boxes, 2);
}
