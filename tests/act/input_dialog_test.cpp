// INPUTBOX with real widgets on the offscreen platform, driven by keys and clicks.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "act/act.h"
#include "act/act_image.h"
#include "act/entry_checks.h"
#include "act/weight_sources.h"
#include "act/input_dialog.h"
#include "act_fixture.h"
#include "common/act_images.h"
#include "common/long_texts.h"
#include "common/memory_register.h"
#include "common/scale_sim.h"
#include "cp1251.h"
#include "qt/dialog_qt.h"
#include "qt/scale_link_qt.h"
#include "qt/text_judge_qt.h"
#include "qt/ui_qt.h"
#include "register/register_fixture.h"
#include "register/sqlite_register.h"
#include "resources/dialog_template.h"
#include "resources/ids.h"
#include "scale/source.h"

namespace {

struct Row {
    const char* grade;  // UTF-8
    std::uint32_t gross, tare, contamination;
};

class InputBox : public ::testing::Test {
protected:
    QtUi ui;
    ActProgram a{&ui};
    Program& p = *a.p;
    TemplateDialog* box = nullptr;
    // One script per opening of INPUTBOX; each must end the dialog.
    std::deque<std::function<void()>> scripts;
    // Button to press in the next notice or question of that name (1 when none is queued).
    std::map<std::string, std::deque<int>> answers;
    std::vector<std::string> notices;
    std::vector<QString> noticeTexts;  // the text field (control 100) of each notice that has one
    int openings = 0;
    std::string shownTemplate;  // the input dialog's template at its last opening

    void SetUp() override {
        for (const char* g : {"3А", "5А", "12А", "3АН"}) a.Add(p.shell.gostList, W(g));
        for (const char* s : {"ООО Ромашка", "Вторчермет"}) a.Add(p.shell.supplierList, W(s));
        a.Add(p.shell.vehicleList, W("А123ВС 77"));
        p.shell.nextActNumber = 57;
        ui.onDialogShown = [this](QDialog& d, std::string_view name) {
            if (name == "INPUTBOX" || name == "INPUTSCALE") {
                ++openings;
                shownTemplate = std::string(name);
                TemplateDialog* outer = box;
                box = dynamic_cast<TemplateDialog*>(&d);
                ASSERT_NE(box, nullptr);
                if (!scripts.empty()) {
                    auto script = std::move(scripts.front());
                    scripts.pop_front();
                    script();
                }
                if (!box->Ended()) {
                    ADD_FAILURE() << "the script left INPUTBOX open";
                    box->Deliver({DialogEventKind::Command, kIdCancel, Notify::Clicked, 0});
                }
                box = outer;
                return;
            }
            notices.emplace_back(name);
            if (auto* text = dynamic_cast<QLabel*>(FindControl(d, kRegisterReasonText)))
                noticeTexts.push_back(text->text());
            int button = 1;
            auto it = answers.find(std::string(name));
            if (it != answers.end() && !it->second.empty()) {
                button = it->second.front();
                it->second.pop_front();
            }
            QTest::mouseClick(FindControl(d, button), Qt::LeftButton);
        };
    }

    // The draft: supplier and vehicle from the lists, rows with grades of GostList.
    void Draft(const std::vector<Row>& rows, const char* supplier = "ООО Ромашка") {
        ClearDraft(p);
        std::uint32_t found = 0;
        if (supplier) p.act.draft.supplier = Find(p.shell.supplierList, W(supplier).c_str(), found);
        p.act.draft.rowCount = static_cast<std::uint32_t>(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const char* grade = Find(p.shell.gostList, W(rows[i].grade).c_str(), found);
            ASSERT_NE(grade, nullptr);
            p.act.draft.rows[i] = {grade, rows[i].gross, rows[i].tare, rows[i].contamination};
        }
    }

    int Run(std::function<void()> script) {
        scripts.push_back(std::move(script));
        return RunInputDialog(p);
    }

    // --- driving the dialog as the operator does ---
    // After a notice closes, the window system gives the dialog back the activation
    // (and its focus field) asynchronously; keys go to the focus once it has.
    QWidget* Focus() const {
        if (box && QApplication::activeWindow() != box) (void)QTest::qWaitForWindowActive(box);
        return QApplication::focusWidget();
    }
    QString FocusName() const { return Focus() ? Focus()->objectName() : QString(); }
    // The object name of a control's widget.
    static QString NameOf(int id) { return QStringLiteral("ctl%1").arg(id); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        ASSERT_NE(Focus(), nullptr);
        QTest::keyClick(Focus(), key, mods);
        QApplication::processEvents();
    }
    void Type(const char* utf8) {
        for (QChar c : QString::fromUtf8(utf8)) {
            ASSERT_NE(Focus(), nullptr);
            QTest::sendKeyEvent(QTest::Click, Focus(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QApplication::processEvents();
    }
    // Replaces the focused field's text by typing.
    void Retype(const char* utf8) {
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_Backspace);
        Type(utf8);
    }
    // Moves the focus with Tab to control id (at most one round of the tab order).
    void TabTo(int id) {
        const QString name = NameOf(id);
        for (int i = 0; i < 14 && FocusName() != name; ++i) Key(Qt::Key_Tab);
        ASSERT_EQ(FocusName(), name);
    }
    void Click(int id) {
        QTest::mouseClick(FindControl(*box, id), Qt::LeftButton);
        QApplication::processEvents();
    }
    // The arrows 105. The upper one reports a positive step, as Windows' up-down
    // control does with its range 1..5: a positive step means the next row.
    void NextArrow() {
        QTest::mouseClick(FindControl(*box, kRowArrows)->findChild<QToolButton*>(QStringLiteral("up")), Qt::LeftButton);
    }
    void PrevArrow() {
        QTest::mouseClick(FindControl(*box, kRowArrows)->findChild<QToolButton*>(QStringLiteral("down")),
                          Qt::LeftButton);
    }

    std::string Text(int id) { return box->GetText(id); }
    std::string RowNumber() { return Text(kRowNumberField); }
    // The four cells of a table row, as UTF-8 for readable failures.
    std::vector<QString> Cells(std::uint32_t r) {
        std::vector<QString> out;
        for (int c = 0; c < 4; ++c) out.push_back(ToUnicode(Text(CellId(r, c))));
        return out;
    }
    std::vector<QString> Editor() {
        return {ToUnicode(Text(kGradeCombo)), ToUnicode(Text(kGrossField)), ToUnicode(Text(kTareField)),
                ToUnicode(Text(kContaminationField))};
    }
    static std::vector<QString> U(std::initializer_list<const char*> texts) {
        std::vector<QString> out;
        for (const char* t : texts) out.push_back(QString::fromUtf8(t));
        return out;
    }
    // Types one row into the editor: grade, gross, tare, contamination, leaving the focus in 109.
    void TypeRow(const char* grade, const char* gross, const char* tare, const char* contamination) {
        TabTo(kGradeCombo);
        Retype(grade);
        Key(Qt::Key_Tab);
        Retype(gross);
        Key(Qt::Key_Tab);
        Retype(tare);
        Key(Qt::Key_Tab);
        Retype(contamination);
    }
    std::string ImageText(std::uint32_t field) {
        const std::uint32_t at = ReadU32(p.act.image, field);
        return at == 0 ? std::string("<none>") : std::string(reinterpret_cast<const char*>(p.act.image.bytes + at));
    }
};

const std::vector<Row> kFourRows = {
    {"3А", 1000, 100, 1}, {"5А", 2000, 200, 2}, {"12А", 3000, 300, 3}, {"3А", 4000, 0, 4}};

}  // namespace

TEST_F(InputBox, TemplateHasEveryControlInTabOrder) {
    const DialogTemplate* t = FindDialogTemplate("INPUTBOX");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cx, 340);
    EXPECT_EQ(t->cy, 220);
    std::vector<int> tabOrder;
    int cells = 0;
    for (const ControlTemplate& c : t->controls) {
        if (c.style & kTabStop) tabOrder.push_back(c.id);
        if (c.id >= 210 && c.id <= 253) ++cells;
        EXPECT_NE(c.kind, ControlKind::DefPushButton);
    }
    const std::vector<int> order = {
        kSupplierCombo,      kContractField,  kVehicleCombo,   kRowNumberField, kGradeCombo, kGrossField,    kTareField,
        kContaminationField, kClearRowButton, kEnterRowButton, kIdOk,           kIdCancel,   kClearAllButton};
    EXPECT_EQ(tabOrder, order);
    EXPECT_EQ(cells, 20);
    for (const char* name : {"BRLIMIT", "TALIMIT", "ZLIMIT", "REFUSE", "REFUSETAB", "NOROOM", "APPEND", "TRANSFER"})
        EXPECT_NE(FindDialogTemplate(name), nullptr) << name;
    // The focus starts on the supplier, and Tab walks the order above.
    std::vector<QString> walked;
    Run([&] {
        for (int i = 0; i < 14; ++i) {
            walked.push_back(FocusName());
            Key(Qt::Key_Tab);
        }
        Key(Qt::Key_Escape);
    });
    std::vector<QString> expected;
    for (int id : order) expected.push_back(NameOf(id));
    expected.push_back(NameOf(kSupplierCombo));  // round again
    EXPECT_EQ(walked, expected);
}

TEST_F(InputBox, NavigationLimits) {
    // Empty draft: row 1, both arrows and the page keys do nothing.
    EXPECT_EQ(Run([&] {
                  EXPECT_EQ(RowNumber(), "1");
                  NextArrow();
                  PrevArrow();
                  TabTo(kGrossField);
                  Key(Qt::Key_PageDown);
                  Key(Qt::Key_PageUp);
                  EXPECT_EQ(RowNumber(), "1");
                  Key(Qt::Key_Escape);
              }),
              1);

    // Three rows: the editor opens on row 3; row 4 is the place of a new row.
    Draft({kFourRows[0], kFourRows[1], kFourRows[2]});
    Run([&] {
        // The combos hold their lists in list order.
        for (auto [id, list] :
             {std::pair{kSupplierCombo, &p.shell.supplierList}, std::pair{kVehicleCombo, &p.shell.vehicleList},
              std::pair{kGradeCombo, &p.shell.gostList}}) {
            ASSERT_EQ(box->ItemCount(id), static_cast<int>(list->count));
            for (std::uint32_t i = 0; i < list->count; ++i)
                EXPECT_EQ(box->ItemText(id, static_cast<int>(i)), list->At(i));
        }
        EXPECT_EQ(Text(kSupplierCombo), W("ООО Ромашка"));
        EXPECT_EQ(RowNumber(), "3");
        EXPECT_EQ(Editor(), U({"12А", "3000", "300", "3"}));
        EXPECT_EQ(Cells(1), U({"3А", "1000", "100", "1"}));
        EXPECT_EQ(Cells(4), U({"", "", "", ""}));
        NextArrow();
        EXPECT_EQ(RowNumber(), "4");
        EXPECT_EQ(Editor(), U({"", "", "", ""}));
        NextArrow();
        EXPECT_EQ(RowNumber(), "4");
        for (const char* n : {"3", "2", "1", "1"}) {
            PrevArrow();
            EXPECT_EQ(RowNumber(), n);
        }
        EXPECT_EQ(Editor(), U({"3А", "1000", "100", "1"}));
        // PgDn / PgUp from the editor's fields step like the arrows.
        TabTo(kTareField);
        Key(Qt::Key_PageDown);
        EXPECT_EQ(RowNumber(), "2");
        EXPECT_EQ(Editor(), U({"5А", "2000", "200", "2"}));
        Key(Qt::Key_PageUp);
        EXPECT_EQ(RowNumber(), "1");
        Key(Qt::Key_Escape);
    });
    EXPECT_TRUE(notices.empty());

    // Five rows: never past row 5.
    Draft({kFourRows[0], kFourRows[1], kFourRows[2], kFourRows[3], {"3АН", 5000, 50, 5}});
    Run([&] {
        EXPECT_EQ(RowNumber(), "5");
        NextArrow();
        EXPECT_EQ(RowNumber(), "5");
        PrevArrow();
        EXPECT_EQ(RowNumber(), "4");
        Key(Qt::Key_Escape);
    });
}

TEST_F(InputBox, EnterRow) {
    Draft({});
    Run([&] {
        TypeRow("3А", "10000", "2000", "5");
        Click(kEnterRowButton);
        EXPECT_EQ(p.act.draft.rowCount, 1u);
        EXPECT_EQ(Cells(1), U({"3А", "10000", "2000", "5"}));
        EXPECT_EQ(RowNumber(), "1");
        EXPECT_EQ(p.act.rowChanged, 0);
        // Again without a change: nothing.
        Click(kEnterRowButton);
        EXPECT_EQ(p.act.draft.rowCount, 1u);
        EXPECT_TRUE(notices.empty());

        // Contamination 0 on the next row: REFUSE, and the editor keeps the row.
        NextArrow();
        TypeRow("5А", "0100", "", "0");
        Click(kEnterRowButton);
        EXPECT_EQ(notices, std::vector<std::string>{"REFUSE"});
        EXPECT_EQ(p.act.draft.rowCount, 1u);
        EXPECT_EQ(p.act.rowChanged, 1);
        EXPECT_EQ(Editor(), U({"5А", "0100", "0", "0"}));
        EXPECT_EQ(Cells(2), U({"", "", "", ""}));
        // Tare 0 is allowed; the leading zero stays in the table, the draft holds 100.
        TabTo(kContaminationField);
        Retype("7");
        Click(kEnterRowButton);
        EXPECT_EQ(p.act.draft.rowCount, 2u);
        EXPECT_EQ(Cells(2), U({"5А", "0100", "0", "7"}));
        EXPECT_EQ(p.act.draft.rows[1].gross, 100u);
        Key(Qt::Key_Escape);
    });
    // Reopened, the cells come from the draft's numbers.
    Run([&] {
        EXPECT_EQ(Cells(2), U({"5А", "100", "0", "7"}));
        Key(Qt::Key_Escape);
    });
}

TEST_F(InputBox, ChecksOnFocusOutShowOneNoticeEach) {
    Draft({});
    Run([&] {
        box->SetText(kTareField, "5");  // the next field is wrong too: still one notice at a time
        TabTo(kGrossField);
        Type("20000");
        Key(Qt::Key_Tab);
        EXPECT_EQ(notices, std::vector<std::string>{"BRLIMIT"});
        EXPECT_EQ(Text(kGrossField), "15500");
        EXPECT_EQ(p.act.row.gross, 15500u);
        // After the notice the keyboard works in the dialog again.
        EXPECT_TRUE(QTest::qWaitForWindowActive(box));
        EXPECT_EQ(FocusName(), NameOf(kTareField));
        Key(Qt::Key_Tab);
        EXPECT_EQ(notices, (std::vector<std::string>{"BRLIMIT", "TALIMIT"}));
        EXPECT_EQ(Text(kTareField), "0");
        TabTo(kContaminationField);
        Type("81");
        Click(kEnterRowButton);  // the click takes the focus: the check runs first, then EnterRow
        EXPECT_EQ(notices, (std::vector<std::string>{"BRLIMIT", "TALIMIT", "ZLIMIT", "REFUSE"}));
        EXPECT_EQ(Text(kContaminationField), "80");
        Key(Qt::Key_Escape);
    });
}

TEST_F(InputBox, ReminderChecksAreNotRepeatedWhenTheFieldIsLeft) {
    p.shell.optionFlags |= kRemindUnfinished;
    Draft({kFourRows[0]});
    Run([&] {
        NextArrow();
        TabTo(kGrossField);
        Type("20000");
        answers["APPEND"] = {2};  // stay on the row
        Key(Qt::Key_PageUp);      // the reminder's checks: BRLIMIT, then the question
        EXPECT_EQ(notices, (std::vector<std::string>{"BRLIMIT", "APPEND"}));
        EXPECT_EQ(RowNumber(), "2");
        EXPECT_EQ(Text(kGrossField), "15500");
        EXPECT_EQ(FocusName(), NameOf(kGrossField));
        Key(Qt::Key_Tab);  // the field is left: checked again, nothing to tell
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(notices, (std::vector<std::string>{"BRLIMIT", "APPEND"}));
}

TEST_F(InputBox, ClearRow) {
    Draft(kFourRows);
    Run([&] {
        // Row 2 of four: rows 3 and 4 move up.
        PrevArrow();
        PrevArrow();
        EXPECT_EQ(RowNumber(), "2");
        Click(kClearRowButton);
        EXPECT_EQ(p.act.draft.rowCount, 3u);
        EXPECT_EQ(RowNumber(), "2");
        EXPECT_EQ(Editor(), U({"12А", "3000", "300", "3"}));
        EXPECT_EQ(Cells(2), U({"12А", "3000", "300", "3"}));
        EXPECT_EQ(Cells(3), U({"3А", "4000", "0", "4"}));
        EXPECT_EQ(Cells(4), U({"", "", "", ""}));
        EXPECT_EQ(p.act.draft.rows[1].gross, 3000u);
        EXPECT_EQ(p.act.draft.rows[2].gross, 4000u);
        EXPECT_EQ(p.act.draft.rows[3].grade, nullptr);
        EXPECT_EQ(p.act.draft.rows[3].gross, 0u);

        // The last filled row: it goes, the editor stays empty on its number.
        NextArrow();
        EXPECT_EQ(RowNumber(), "3");
        Click(kClearRowButton);
        EXPECT_EQ(p.act.draft.rowCount, 2u);
        EXPECT_EQ(RowNumber(), "3");
        EXPECT_EQ(Editor(), U({"", "", "", ""}));
        EXPECT_EQ(Cells(3), U({"", "", "", ""}));
        NextArrow();  // the place of a new row: no further
        EXPECT_EQ(RowNumber(), "3");

        // The place of a new row: only the editor is emptied, and no change is left.
        TabTo(kGrossField);
        Type("500");
        Click(kClearRowButton);
        EXPECT_EQ(Editor(), U({"", "", "", ""}));
        EXPECT_EQ(p.act.draft.rowCount, 2u);
        EXPECT_EQ(p.act.rowChanged, 0);
        EXPECT_EQ(Cells(2), U({"12А", "3000", "300", "3"}));
        Key(Qt::Key_Escape);
    });
    EXPECT_TRUE(notices.empty());
}

// Office codes whose Windows-1251 bytes happen to be valid UTF-8 are shown in the
// three combos as the Windows-1251 text they are.
TEST_F(InputBox, OfficeCodesShownAsTheirWindows1251Text) {
    const char* const codes[] = {"Д№12", "Т№5", "Ж№1", "ВЁ", "Р№5", "OOO Д№1", "К\u00A0123", "«ВЧМ»", "Лом 3А — сталь"};
    for (const char* c : codes) {
        a.Add(p.shell.supplierList, W(c));
        a.Add(p.shell.vehicleList, W(c));
        a.Add(p.shell.gostList, W(c));
    }
    Draft({{"3А", 100, 0, 1}});
    Run([&] {
        for (const int id : {kSupplierCombo, kVehicleCombo, kGradeCombo}) {
            auto* combo = qobject_cast<QComboBox*>(FindControl(*box, id));
            ASSERT_NE(combo, nullptr);
            const int n = static_cast<int>(std::size(codes));
            ASSERT_GE(combo->count(), n);
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(combo->itemText(combo->count() - n + i), QString::fromUtf8(codes[i])) << id;
        }
        Click(kIdCancel);
    });
}

TEST_F(InputBox, TypedTextsAndTheLists) {
    Draft({{"3А", 100, 0, 1}}, nullptr);
    const std::uint32_t suppliers = p.shell.supplierList.count;
    Run([&] {
        auto* combo = qobject_cast<QComboBox*>(FindControl(*box, kSupplierCombo));
        // A new supplier: appended to the list and the combo once, marked for saving.
        Type("ООО Новый");
        EXPECT_EQ(p.act.draft.supplier, nullptr);  // taken only when the field is left
        Key(Qt::Key_Tab);
        ASSERT_NE(p.act.draft.supplier, nullptr);
        EXPECT_EQ(std::string(p.act.draft.supplier), W("ООО Новый"));
        EXPECT_EQ(p.shell.supplierList.count, suppliers + 1);
        EXPECT_EQ(p.act.draft.supplier, p.shell.supplierList.At(suppliers));
        EXPECT_EQ(combo->count(), static_cast<int>(suppliers + 1));
        EXPECT_EQ(combo->itemText(combo->count() - 1), QString::fromUtf8("ООО Новый"));
        EXPECT_TRUE(p.shell.stateFlags & kSuppliersAdded);
        EXPECT_FALSE(p.shell.stateFlags & (kVehiclesAdded | kGostChanged));
        // The same text again selects that entry and adds nothing.
        Key(Qt::Key_Tab, Qt::ShiftModifier);
        Retype("ООО Новый");
        Key(Qt::Key_Tab);
        EXPECT_EQ(p.shell.supplierList.count, suppliers + 1);
        EXPECT_EQ(combo->count(), static_cast<int>(suppliers + 1));
        // Letter case only: the existing entry, shown as it is spelt, nothing added.
        Key(Qt::Key_Tab, Qt::ShiftModifier);
        Retype("вТОРЧЕРМЕТ");
        Key(Qt::Key_Tab);
        EXPECT_EQ(std::string(p.act.draft.supplier), W("Вторчермет"));
        EXPECT_EQ(p.act.draft.supplier, p.shell.supplierList.At(1));
        EXPECT_EQ(combo->currentText(), QString::fromUtf8("Вторчермет"));
        EXPECT_EQ(p.shell.supplierList.count, suppliers + 1);
        // Picked from the list with the keyboard.
        Key(Qt::Key_Tab, Qt::ShiftModifier);
        Key(Qt::Key_Up);
        EXPECT_EQ(p.act.draft.supplier, p.shell.supplierList.At(0));

        // A vehicle and a grade typed anew mark their own lists; the grade marks the row.
        TabTo(kVehicleCombo);
        Type("В777ВВ");
        TabTo(kGradeCombo);
        EXPECT_TRUE(p.shell.stateFlags & kVehiclesAdded);
        EXPECT_EQ(std::string(p.act.draft.vehicle), W("В777ВВ"));
        Retype("7а");
        Key(Qt::Key_Tab);
        EXPECT_TRUE(p.shell.stateFlags & kGostChanged);
        EXPECT_EQ(std::string(p.act.row.grade), W("7а"));
        EXPECT_EQ(p.act.rowChanged, 1);
        // A grade that differs only in case from "3АН": the existing entry.
        TabTo(kGradeCombo);
        Retype("3ан");
        Key(Qt::Key_Tab);
        EXPECT_EQ(std::string(p.act.row.grade), W("3АН"));
        EXPECT_EQ(p.shell.gostList.count, 5u);

        // The contract: a copy made on leaving the field, released when emptied.
        TabTo(kContractField);
        Type("Дог. 17/2006");
        Key(Qt::Key_Tab);
        ASSERT_NE(p.act.draft.contract, nullptr);
        EXPECT_EQ(std::string(p.act.draft.contract), W("Дог. 17/2006"));
        const std::size_t blocks = p.heap.BlocksInUse();
        TabTo(kContractField);
        Key(Qt::Key_Tab);  // unchanged: the same copy
        EXPECT_EQ(p.heap.BlocksInUse(), blocks);
        TabTo(kContractField);
        Retype("");
        Key(Qt::Key_Tab);
        EXPECT_EQ(p.act.draft.contract, nullptr);
        EXPECT_EQ(p.heap.BlocksInUse(), blocks - 1);

        // The supplier emptied: the act cannot be prepared.
        TabTo(kSupplierCombo);
        Retype("");
        Key(Qt::Key_Tab);
        EXPECT_EQ(p.act.draft.supplier, nullptr);
        Key(Qt::Key_Return);
        EXPECT_EQ(notices, std::vector<std::string>{"REFUSETAB"});
        EXPECT_FALSE(box->Ended());
        Key(Qt::Key_Escape);
    });
    // Texts added stay in the lists whatever the dialog's result.
    EXPECT_EQ(p.shell.supplierList.count, suppliers + 1);
    EXPECT_EQ(p.shell.nextActNumber, 57u);
}

TEST_F(InputBox, LongTextsAreTakenInTheirFirst255Characters) {
    Draft({{"3А", 100, 0, 1}}, nullptr);
    const std::string longText(300, 'x');
    Run([&] {
        box->SetText(kSupplierCombo, longText);
        box->Deliver({DialogEventKind::Command, kSupplierCombo, Notify::EditChange, 0});
        box->SetText(kContractField, longText);
        TabTo(kContractField);
        Key(Qt::Key_Tab);
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(std::string(p.act.draft.supplier), std::string(255, 'x'));
    EXPECT_EQ(std::string(p.act.draft.contract), std::string(255, 'x'));
    // Supplier and contract of 255 characters fit the image with one row.
    EXPECT_EQ(ReadU32(p.act.image, kImageActNumber), 57u);
    EXPECT_EQ(ImageText(kImageSupplier), std::string(255, 'x'));
}

TEST_F(InputBox, EnterStraightAfterTypingTakesTheText) {
    Draft({{"3А", 100, 0, 1}});
    EXPECT_EQ(Run([&] {
                  Retype("Вторчермет");
                  Key(Qt::Key_Return);  // the supplier field still has the focus
              }),
              0);
    EXPECT_EQ(ImageText(kImageSupplier), W("Вторчермет"));
    Run([&] {
        TabTo(kContractField);
        Type("17");
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(ImageText(kImageContract), "17");
    EXPECT_EQ(ReadU32(p.act.image, kImageActNumber), 58u);
}

TEST_F(InputBox, ReminderAppend) {
    p.shell.optionFlags |= kRemindUnfinished;
    Draft({kFourRows[0]});
    Run([&] {
        NextArrow();  // nothing changed: no question
        EXPECT_EQ(RowNumber(), "2");
        EXPECT_TRUE(notices.empty());
        TabTo(kGrossField);
        Type("500");              // no grade, no contamination: incomplete
        answers["APPEND"] = {2};  // "Продолжить подготовку"
        Key(Qt::Key_PageUp);
        EXPECT_EQ(notices, std::vector<std::string>{"APPEND"});
        EXPECT_EQ(RowNumber(), "2");
        EXPECT_EQ(Text(kGrossField), "500");
        answers["APPEND"] = {1};  // "Проигнорировать информацию"
        PrevArrow();
        EXPECT_EQ(notices, (std::vector<std::string>{"APPEND", "APPEND"}));
        EXPECT_EQ(RowNumber(), "1");
        EXPECT_EQ(p.act.draft.rowCount, 1u);
        NextArrow();
        EXPECT_EQ(Editor(), U({"", "", "", ""}));
        // Stay on the row when preparing: the dialog stays open.
        TabTo(kContaminationField);
        Type("3");
        answers["APPEND"] = {2};
        Key(Qt::Key_Return);
        EXPECT_FALSE(box->Ended());
        EXPECT_EQ(notices.size(), 3u);
        Key(Qt::Key_Escape);  // no reminder on cancel
    });
    EXPECT_EQ(notices.size(), 3u);
    EXPECT_EQ(p.shell.nextActNumber, 57u);
}

TEST_F(InputBox, ReminderTransfer) {
    p.shell.optionFlags |= kRemindUnfinished;
    Draft({kFourRows[0]});
    // "Записать строку в таблицу": the row goes into the act.
    answers["TRANSFER"] = {2};
    EXPECT_EQ(Run([&] {
                  NextArrow();
                  TypeRow("5А", "2000", "200", "2");
                  Key(Qt::Key_Return);
              }),
              0);
    EXPECT_EQ(notices, std::vector<std::string>{"TRANSFER"});
    EXPECT_EQ(p.act.draft.rowCount, 2u);
    EXPECT_EQ(ReadU32(p.act.image, kImageRowCount), 2u);
    EXPECT_EQ(ReadU32(p.act.image, ImageRowField(1, kRowGross)), 2000u);

    // "Проигнорировать информацию": the act is built without it.
    notices.clear();
    answers["TRANSFER"] = {1};
    EXPECT_EQ(Run([&] {
                  NextArrow();
                  TypeRow("12А", "3000", "300", "3");
                  Key(Qt::Key_Return);
              }),
              0);
    EXPECT_EQ(notices, std::vector<std::string>{"TRANSFER"});
    EXPECT_EQ(p.act.draft.rowCount, 2u);
    EXPECT_EQ(ReadU32(p.act.image, kImageRowCount), 2u);
    EXPECT_EQ(ReadU32(p.act.image, kImageActNumber), 58u);

    // Leaving a complete new row by the arrows with "Записать": written, then moved on.
    // (From the place of a new row only the previous-row arrow leads anywhere.)
    notices.clear();
    answers["TRANSFER"] = {2};
    Run([&] {
        NextArrow();
        TypeRow("12А", "3000", "300", "3");
        NextArrow();
        EXPECT_TRUE(notices.empty());
        PrevArrow();
        EXPECT_EQ(notices, std::vector<std::string>{"TRANSFER"});
        EXPECT_EQ(RowNumber(), "2");
        EXPECT_EQ(Cells(3), U({"12А", "3000", "300", "3"}));
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(p.act.draft.rowCount, 3u);
}

TEST_F(InputBox, ReminderOffDropsUnwrittenChanges) {
    Draft({kFourRows[0]});
    EXPECT_EQ(Run([&] {
                  TabTo(kGrossField);
                  Retype("9999");
                  Key(Qt::Key_PageDown);
                  EXPECT_EQ(RowNumber(), "2");
                  TypeRow("5А", "2000", "200", "2");
                  Key(Qt::Key_Return);
              }),
              0);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(p.act.draft.rowCount, 1u);
    EXPECT_EQ(p.act.draft.rows[0].gross, 1000u);
    EXPECT_EQ(ReadU32(p.act.image, kImageRowCount), 1u);
    EXPECT_EQ(ReadU32(p.act.image, ImageRowField(0, kRowGross)), 1000u);
}

TEST_F(InputBox, RefuseTabAndNoRoomKeepTheDialogOpen) {
    Draft({});
    Run([&] {
        Key(Qt::Key_Return);
        EXPECT_EQ(notices, std::vector<std::string>{"REFUSETAB"});
        EXPECT_FALSE(box->Ended());
        Key(Qt::Key_Escape);
    });
    // Three texts of 255 characters do not fit: NOROOM, no number used.
    notices.clear();
    Draft({{"3А", 100, 0, 1}}, nullptr);
    Run([&] {
        for (int id : {kSupplierCombo, kContractField, kVehicleCombo}) {
            TabTo(id);
            box->SetText(id, std::string(255, 'z'));
            Type("z");  // an edit by the operator; the field keeps its first 255
        }
        Key(Qt::Key_Return);
        EXPECT_EQ(notices, std::vector<std::string>{"NOROOM"});
        EXPECT_FALSE(box->Ended());
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(p.shell.nextActNumber, 57u);
}

// "Подготовить для печати" with a supplier's name too long to print legibly even
// condensed: TOOLONG, the dialog stays open, no number is used.
TEST_F(InputBox, TooLongNameKeepsTheDialogOpen) {
    TextJudgeQt judge;
    p.platform.textJudge = &judge;
    Draft({{"3А", 100, 0, 1}}, nullptr);
    const std::string settings = a.Settings();
    Run([&] {
        TabTo(kSupplierCombo);
        Retype(longtexts::kLegalName);
        Key(Qt::Key_Return);
        EXPECT_EQ(notices, std::vector<std::string>{"TOOLONG"});
        EXPECT_FALSE(box->Ended());
        EXPECT_EQ(ToUnicode(Text(kSupplierCombo)), QString::fromUtf8(longtexts::kLegalName));
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(p.shell.nextActNumber, 57u);
    EXPECT_EQ(a.Settings(), settings);
}

TEST_F(InputBox, ClearAllReopensEmpty) {
    Draft(kFourRows);
    p.act.draft.vehicle = p.shell.vehicleList.At(0);
    auto clearAll = [&] {
        Click(kClearAllButton);
        EXPECT_TRUE(box->Ended());
    };
    auto expectEmpty = [&] {
        EXPECT_EQ(Text(kSupplierCombo), "");
        EXPECT_EQ(Text(kVehicleCombo), "");
        EXPECT_EQ(Text(kContractField), "");
        EXPECT_EQ(RowNumber(), "1");
        for (std::uint32_t r = 1; r <= 5; ++r) EXPECT_EQ(Cells(r), U({"", "", "", ""}));
    };
    scripts.push_back(clearAll);
    scripts.push_back([&] {
        expectEmpty();
        clearAll();
    });
    scripts.push_back([&] {
        expectEmpty();
        Key(Qt::Key_Escape);
    });
    // What command 100 does with the dialog's answer.
    int result;
    for (;;) {
        result = RunInputDialog(p);
        if (!(p.shell.stateFlags & kClearAllRequest)) break;
        p.shell.stateFlags &= static_cast<std::uint8_t>(~kClearAllRequest);
        ClearDraft(p);
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(openings, 3);
    EXPECT_EQ(p.act.draft.rowCount, 0u);
    EXPECT_EQ(p.shell.supplierList.count, 2u);
    EXPECT_TRUE(notices.empty());
}

TEST_F(InputBox, KeyboardOnlyActOfSeveralRows) {
    EXPECT_EQ(
        Run([&] {
            Type("ООО Вектор");
            Key(Qt::Key_Tab);
            Type("Дог. 5");
            Key(Qt::Key_Tab);
            Type("А123ВС 77");
            Key(Qt::Key_Tab);
            Key(Qt::Key_Tab);  // over the row number to the grade
            EXPECT_EQ(FocusName(), NameOf(kGradeCombo));
            const char* rows[][4] = {{"3А", "10000", "2000", "5"}, {"5А", "1234", "", "3"}, {"12а", "800", "10", "80"}};
            for (int r = 0; r < 3; ++r) {
                if (r > 0) {
                    Key(Qt::Key_PageDown);
                    for (int i = 0; i < 5; ++i) Key(Qt::Key_Tab, Qt::ShiftModifier);  // back to the grade
                    EXPECT_EQ(FocusName(), NameOf(kGradeCombo));
                }
                for (int f = 0; f < 4; ++f) {
                    Type(rows[r][f]);
                    Key(Qt::Key_Tab);
                }
                EXPECT_EQ(FocusName(), NameOf(kClearRowButton));
                Key(Qt::Key_Tab);
                Key(r == 1 ? Qt::Key_Space : Qt::Key_Return);  // "Внести строку в таблицу"
                EXPECT_EQ(p.act.draft.rowCount, static_cast<std::uint32_t>(r + 1));
            }
            Key(Qt::Key_Tab);
            EXPECT_EQ(FocusName(), QStringLiteral("ctl1"));
            Key(Qt::Key_Return);  // "Подготовить для печати"
        }),
        0);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(ImageText(kImageSupplier), W("ООО Вектор"));
    EXPECT_EQ(ImageText(kImageContract), W("Дог. 5"));
    EXPECT_EQ(ImageText(kImageVehicle), W("А123ВС 77"));
    EXPECT_EQ(ImageText(kImageDateText), W("3 марта 2006 г. (9:05)"));
    EXPECT_EQ(ReadU32(p.act.image, kImageActNumber), 57u);
    ASSERT_EQ(ReadU32(p.act.image, kImageRowCount), 3u);
    const std::uint32_t expected[3][3] = {{10000, 2000, 5}, {1234, 0, 3}, {800, 10, 80}};
    const char* grades[] = {"3А", "5А", "12А"};  // "12а" took the entry "12А"
    for (std::uint32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(ImageText(ImageRowField(r, kRowGrade)), W(grades[r]));
        EXPECT_EQ(ReadU32(p.act.image, ImageRowField(r, kRowGross)), expected[r][0]);
        EXPECT_EQ(ReadU32(p.act.image, ImageRowField(r, kRowTare)), expected[r][1]);
        EXPECT_EQ(ReadU32(p.act.image, ImageRowField(r, kRowContamination)), expected[r][2]);
    }
    EXPECT_EQ(p.shell.nextActNumber, 58u);
    EXPECT_NE(a.Settings().find("Nmb=58"), std::string::npos);
    EXPECT_EQ(p.shell.stateFlags & (kSuppliersAdded | kVehiclesAdded | kGostChanged), kSuppliersAdded);
}

TEST_F(InputBox, GradeShownByTheFirstEntryBeginningWithIt) {
    // "3" is the beginning of the earlier entry "3А": the combo shows "3А", the row keeps "3".
    const char* three = a.Add(p.shell.gostList, "3");
    Draft({{"3А", 100, 0, 1}});
    p.act.draft.rows[0].grade = three;
    EXPECT_EQ(Run([&] {
                  EXPECT_EQ(Editor(), U({"3А", "100", "0", "1"}));
                  EXPECT_EQ(Cells(1), U({"3", "100", "0", "1"}));
                  EXPECT_EQ(p.act.row.grade, three);
                  TabTo(kGradeCombo);
                  Key(Qt::Key_Tab);  // passing through changes nothing
                  Click(kEnterRowButton);
                  EXPECT_EQ(p.act.rowChanged, 0);
                  Key(Qt::Key_Tab);
                  Key(Qt::Key_Return);  // on "Подготовить для печати"
              }),
              0);
    EXPECT_EQ(ImageText(ImageRowField(0, kRowGrade)), "3");
}

TEST_F(InputBox, CharactersTheCodePageCannotHoldCannotBeTyped) {
    Draft({{"3А", 100, 0, 1}}, nullptr);
    Run([&] {
        Type("Лом中 😀№5");
        TabTo(kContractField);
        Type("é17");
        Key(Qt::Key_Tab);
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(ImageText(kImageSupplier), W("Лом №5"));
    EXPECT_EQ(std::string(p.shell.supplierList.At(2)), W("Лом №5"));
    EXPECT_EQ(ImageText(kImageContract), "17");
}

// The act register beside the settings file, as start-up opens it.
class InputBoxWithRegister : public InputBox {
protected:
    std::unique_ptr<SqliteRegister> reg;
    void SetUp() override {
        InputBox::SetUp();
        RegisterSealStore seal;
        seal.ini = &p.ini;
        seal.settingsPath = p.shell.settingsPath;
        reg = SqliteRegister::Open(a.dir.file("skravel.db"), RegisterCreate::OnFirstEntry, seal, nullptr, nullptr);
        ASSERT_NE(reg, nullptr);
        p.platform.actRegister = reg.get();
    }
    void TearDown() override { p.platform.actRegister = nullptr; }
    std::string ImageBytes() const {
        return std::string(reinterpret_cast<const char*>(p.act.image.bytes), sizeof p.act.image.bytes);
    }
};

TEST_F(InputBoxWithRegister, ANumberOfThisYearAlreadyKeptIsAskedAbout) {
    Draft({{"3А", 1000, 100, 1}});
    EXPECT_EQ(Run([&] { Key(Qt::Key_Return); }), 0);
    EXPECT_EQ(reg->EntryCount(), 1);
    EXPECT_TRUE(notices.empty());

    // The number handed out again later that year (a restored backup, NEWNUMBER).
    a.clock.now = {2006, 11, 20, 14, 30};
    p.shell.nextActNumber = 57;
    const std::string settings = a.Settings(), image = ImageBytes();
    answers["REGNUMBER"] = {kIdCancel};  // "Нет": back to the input dialog, nothing changed
    Run([&] {
        Key(Qt::Key_Return);
        EXPECT_EQ(notices, std::vector<std::string>{"REGNUMBER"});
        EXPECT_FALSE(box->Ended());
        EXPECT_EQ(Cells(1), U({"3А", "1000", "100", "1"}));
        Key(Qt::Key_Escape);
    });
    ASSERT_EQ(noticeTexts.size(), 1u);
    EXPECT_EQ(noticeTexts[0], QStringLiteral("Акт № 57 от 3 марта 2006 г. (9:05) уже есть в журнале актов."));
    EXPECT_EQ(p.shell.nextActNumber, 57u);
    EXPECT_EQ(a.Settings(), settings);
    EXPECT_EQ(ImageBytes(), image);
    EXPECT_EQ(reg->EntryCount(), 1);

    // "Да" prepares it: a second act 57 of 2006, the later one found from now on.
    answers["REGNUMBER"] = {kIdOk};
    EXPECT_EQ(Run([&] { Key(Qt::Key_Return); }), 0);
    EXPECT_EQ(p.shell.nextActNumber, 58u);
    EXPECT_EQ(reg->EntryCount(), 2);
    RegisterAct found;
    ASSERT_TRUE(reg->FindNumber(57, 2006, &found));
    EXPECT_EQ(found.day, 20061120u);

    // Another year: nothing to ask.
    notices.clear();
    a.clock.now = {2007, 1, 9, 8, 0};
    p.shell.nextActNumber = 57;
    EXPECT_EQ(Run([&] { Key(Qt::Key_Return); }), 0);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(reg->EntryCount(), 3);
    EXPECT_EQ(reg->Verify().result, RegisterCheck::Result::Intact);
}

TEST_F(InputBoxWithRegister, AnActTheRegisterCannotTakeGoesOnAndTheOperatorIsTold) {
    Draft({{"3А", 1000, 100, 1}});
    EXPECT_EQ(Run([&] { Key(Qt::Key_Return); }), 0);
    // Another program holds the register for writing.
    {
        regtest::RawDb other(a.dir.file("skravel.db"));
        ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
        EXPECT_EQ(Run([&] { Key(Qt::Key_Return); }), 0);
        other.Exec("ROLLBACK");
    }
    // The act is made and shown as ever; the notice came at it.
    EXPECT_EQ(notices, std::vector<std::string>{"REGFAIL"});
    ASSERT_EQ(noticeTexts.size(), 1u);
    EXPECT_TRUE(noticeTexts[0].contains(QStringLiteral("занят другой программой"))) << noticeTexts[0].toStdString();
    EXPECT_EQ(ReadU32(p.act.image, kImageActNumber), 58u);
    EXPECT_EQ(p.shell.nextActNumber, 59u);
    EXPECT_EQ(reg->EntryCount(), 1);
    EXPECT_EQ(reg->Verify().result, RegisterCheck::Result::Intact);
}

// --- the scale ---

class InputBoxWithScale : public InputBox {
protected:
    SimIndicator sim{SimFormat::Text, 20};
    ScaleLink link;

    // A scale on a pseudo-terminal showing w, with the option "Только вес с весов".
    void UseScale(const SimWeight& w, bool onlyFromScale = false) {
        sim.Set(w);
        ScaleSettings s;
        s.port = sim.OpenPty();
        s.onlyFromScale = onlyFromScale;
        link.Configure(s);
        p.platform.scale = &link;
        ASSERT_TRUE(Reads(w));
    }
    // Waits (running the event loop) until the line reads w.
    bool Reads(const SimWeight& w) {
        sim.Set(w);
        return QTest::qWaitFor(
            [&] {
                const ScaleReading r = link.Current();
                return Connected() && r.kg == w.kg && r.stable == w.stable && r.overload == w.overload;
            },
            3000);
    }
    bool Connected() const { return link.Connected(); }
    QString Line() { return ToUnicode(Text(kScaleLine)); }
    bool LineBecomes(const char* utf8) {
        return QTest::qWaitFor([&] { return Line() == QString::fromUtf8(utf8); }, 3000);
    }
    void TearDown() override { p.platform.scale = nullptr; }
};

TEST_F(InputBoxWithScale, TheLineFollowsTheFramesAndF9TakesTheStableWeight) {
    UseScale({12340});
    Run([&] {
        EXPECT_EQ(shownTemplate, "INPUTSCALE");
        EXPECT_TRUE(LineBecomes("Весы: 12 340 кг, стабильно")) << Line().toStdString();
        sim.Set({12500, false});
        EXPECT_TRUE(LineBecomes("Весы: 12 500 кг, движение")) << Line().toStdString();
        sim.Set({12500, false, true});
        EXPECT_TRUE(LineBecomes("Весы: перегрузка")) << Line().toStdString();
        ASSERT_TRUE(Reads({12340}));
        // Focus on the grade, gross empty: into the gross.
        TabTo(kGradeCombo);
        Retype("3А");
        Key(Qt::Key_F9);
        EXPECT_EQ(Text(kGrossField), "12340");
        EXPECT_EQ(p.act.row.gross, 12340u);
        EXPECT_EQ(p.act.rowChanged, 1);
        // Gross held, focus elsewhere: into the tare.
        ASSERT_TRUE(Reads({2300}));
        Key(Qt::Key_F9);
        EXPECT_EQ(Text(kTareField), "2300");
        EXPECT_EQ(p.act.row.tare, 2300u);
        // The focused weight field takes it, whatever the others hold.
        TabTo(kGrossField);
        ASSERT_TRUE(Reads({12400}));
        Key(Qt::Key_F9);
        EXPECT_EQ(Text(kGrossField), "12400");
        EXPECT_EQ(p.act.row.gross, 12400u);
        // The field's usual check runs: over the limit is corrected after its notice.
        ASSERT_TRUE(Reads({20000}));
        Key(Qt::Key_F9);
        EXPECT_EQ(Text(kGrossField), std::to_string(kMaxGross));
        EXPECT_EQ(p.act.row.gross, kMaxGross);
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(notices, std::vector<std::string>{"BRLIMIT"});
}

// A weight stays the scale's while its field holds it: typed over, or corrected by the
// field's check, it is typed by hand.
TEST_F(InputBoxWithScale, EachRowKeepsWhereItsWeightsCameFrom) {
    UseScale({9000});
    Run([&] {
        TabTo(kGradeCombo);
        Retype("3А");
        Key(Qt::Key_F9);  // gross 9000 from the scale
        TabTo(kTareField);
        Retype("1000");
        TabTo(kContaminationField);
        Retype("5");
        Click(kEnterRowButton);
        EXPECT_EQ(p.act.draft.rows[0].weightSources, kGrossFromScale);
        // Row 2: both from the scale, then the gross typed over with the same figure's neighbour.
        NextArrow();
        TabTo(kGradeCombo);
        Retype("5А");
        Key(Qt::Key_F9);
        ASSERT_TRUE(Reads({700}));
        Key(Qt::Key_F9);
        TabTo(kContaminationField);
        Retype("2");
        Click(kEnterRowButton);
        EXPECT_EQ(p.act.draft.rows[1].weightSources, kGrossFromScale | kTareFromScale);
        TabTo(kGrossField);
        Retype("9001");
        Click(kEnterRowButton);
        EXPECT_EQ(p.act.draft.rows[1].weightSources, kTareFromScale);
        // Over the limit: corrected, so typed.
        ASSERT_TRUE(Reads({20000}));
        TabTo(kGrossField);
        Key(Qt::Key_F9);
        Click(kEnterRowButton);
        EXPECT_EQ(p.act.draft.rows[1].gross, kMaxGross);
        EXPECT_EQ(p.act.draft.rows[1].weightSources, kTareFromScale);
        // Moving back to row 1 and forth keeps each row's own.
        PrevArrow();
        NextArrow();
        EXPECT_EQ(p.act.draft.rows[0].weightSources, kGrossFromScale);
        EXPECT_EQ(p.act.draft.rows[1].weightSources, kTareFromScale);
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(WeightSourcesDetail(p.act.draft), "источник веса: весы/вручную, вручную/весы");
    EXPECT_EQ(PreparedDetail(p), WeightSourcesDetail(p.act.draft));
    std::vector<RowOrigins> rows;
    ASSERT_TRUE(ParseWeightSources("источник веса: весы/вручную, вручную/нет", rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(RowOriginText(rows[0]), "весы/вручную");
    EXPECT_EQ(RowOriginText(rows[1]), "вручную");
    EXPECT_FALSE(AllFromScale("источник веса: весы/вручную"));
    EXPECT_TRUE(AllFromScale("источник веса: весы/нет, весы/весы"));
    EXPECT_FALSE(AllFromScale("/tmp/a._am"));
    EXPECT_FALSE(ParseWeightSources("источник веса: весы", rows));
    // Without a scale a prepared act records nothing new.
    p.platform.scale = nullptr;
    for (ActRow& r : p.act.draft.rows) r.weightSources = 0;
    EXPECT_EQ(PreparedDetail(p), "");
}

TEST_F(InputBoxWithScale, F9RefusesWhatMustNotEnterAnActAndChangesNothing) {
    UseScale({5000});
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* notice;  // a word of the notice
    };
    const Case cases[] = {
        {"moving", [&] { ASSERT_TRUE(Reads({5100, false})); }, "движение"},
        {"overload", [&] { ASSERT_TRUE(Reads({5100, false, true})); }, "перегружены"},
        {"negative", [&] { ASSERT_TRUE(Reads({-20})); }, "отрицательный"},
        {"stale",
         [&] {
             ASSERT_TRUE(Reads({5100}));
             sim.Silence(true);
             ASSERT_TRUE(QTest::qWaitFor([&] { return JudgeNow(link) == ScaleVerdict::Stale; }, 2000));
         },
         "старше одной секунды"},
        {"no connection",
         [&] {
             sim.Silence(false);
             ASSERT_TRUE(Reads({5100}));
             sim.ClosePty();
             ASSERT_TRUE(QTest::qWaitFor([&] { return JudgeNow(link) == ScaleVerdict::NoLink; }, 2500));
         },
         "нет связи"},
    };
    Run([&] {
        TabTo(kGrossField);
        Retype("1000");
        Key(Qt::Key_Tab);
        EXPECT_EQ(p.act.row.gross, 1000u);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            notices.clear();
            noticeTexts.clear();
            c.make();
            for (const int field : {kGrossField, kTareField}) {
                TabTo(field);
                p.act.rowChanged = 0;
                const std::string tare = Text(kTareField);
                Key(Qt::Key_F9);
                EXPECT_EQ(notices, std::vector<std::string>{"SCALENOTE"});
                ASSERT_EQ(noticeTexts.size(), 1u);
                EXPECT_TRUE(noticeTexts[0].contains(QString::fromUtf8(c.notice))) << noticeTexts[0].toStdString();
                EXPECT_EQ(Text(kGrossField), "1000");
                EXPECT_EQ(Text(kTareField), tare);
                EXPECT_EQ(p.act.row.gross, 1000u);
                EXPECT_EQ(p.act.row.tare, 0u);
                EXPECT_EQ(p.act.rowChanged, 0);
                notices.clear();
                noticeTexts.clear();
            }
        }
        EXPECT_TRUE(LineBecomes("Весы: нет связи"));
        Key(Qt::Key_Escape);
    });
}

TEST_F(InputBoxWithScale, OnlyFromTheScaleTheWeightFieldsTakeNoTyping) {
    UseScale({7000}, /*onlyFromScale=*/true);
    Run([&] {
        TabTo(kGrossField);
        Type("123");
        EXPECT_EQ(Text(kGrossField), "");
        Key(Qt::Key_F9);
        EXPECT_EQ(Text(kGrossField), "7000");
        Key(Qt::Key_Backspace);
        EXPECT_EQ(Text(kGrossField), "7000");
        TabTo(kTareField);
        Type("5");
        EXPECT_EQ(Text(kTareField), "");
        // Contamination is typed as ever.
        TabTo(kContaminationField);
        Type("3");
        EXPECT_EQ(Text(kContaminationField), "3");
        Key(Qt::Key_Escape);
    });
}

TEST_F(InputBox, WithoutAScaleF9DoesNothingAndTheDialogIsAsEver) {
    Run([&] {
        EXPECT_EQ(shownTemplate, "INPUTBOX");
        EXPECT_EQ(FindControl(*box, kScaleLine), nullptr);
        TabTo(kGrossField);
        Retype("900");
        Key(Qt::Key_F9);
        EXPECT_EQ(Text(kGrossField), "900");
        TabTo(kGradeCombo);
        Key(Qt::Key_F9);
        Key(Qt::Key_Escape);
    });
    EXPECT_TRUE(notices.empty());
    const DialogTemplate* plain = FindDialogTemplate("INPUTBOX");
    const DialogTemplate* scale = FindDialogTemplate("INPUTSCALE");
    ASSERT_NE(scale, nullptr);
    // The same dialog, one line taller, with the vehicle's stored tare and the
    // reading's line as its last controls.
    EXPECT_EQ(scale->cy, plain->cy + 8);
    ASSERT_EQ(scale->controls.size(), plain->controls.size() + 2);
    for (std::size_t i = 0; i < plain->controls.size(); ++i) {
        EXPECT_EQ(scale->controls[i].id, plain->controls[i].id);
        EXPECT_EQ(scale->controls[i].y, plain->controls[i].y);
    }
    EXPECT_EQ(scale->controls[plain->controls.size()].id, kStoredTareText);
    EXPECT_EQ(scale->controls.back().id, kScaleLine);
}

TEST_F(InputBox, LatinLookAlikesInPlatesGradesAndSuppliers) {
    Draft({{"3А", 100, 0, 1}}, nullptr);
    const std::uint32_t vehicles = p.shell.vehicleList.count;
    Run([&] {
        // Typed on a Latin layout: the Cyrillic plate of the list.
        TabTo(kVehicleCombo);
        Type("a123Bc 77");
        Key(Qt::Key_Tab);
        ASSERT_NE(p.act.draft.vehicle, nullptr);
        EXPECT_EQ(p.act.draft.vehicle, p.shell.vehicleList.At(0));
        EXPECT_EQ(Text(kVehicleCombo), W("А123ВС 77"));
        // A new plate is kept in Cyrillic.
        TabTo(kVehicleCombo);
        Retype("K777MM 78");
        Key(Qt::Key_Tab);
        EXPECT_EQ(std::string(p.act.draft.vehicle), W("К777ММ 78"));
        EXPECT_EQ(p.shell.vehicleList.count, vehicles + 1);
        // A supplier and a grade that differ from an entry only by look-alikes take it.
        TabTo(kSupplierCombo);
        Retype("OOO Pомашкa");
        Key(Qt::Key_Tab);
        EXPECT_EQ(p.act.draft.supplier, p.shell.supplierList.At(0));
        TabTo(kGradeCombo);
        Retype("3AH");
        Key(Qt::Key_Tab);
        EXPECT_EQ(std::string(p.act.row.grade), W("3АН"));
        EXPECT_EQ(p.shell.gostList.count, 4u);
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(CyrillicPlate("ABEKMHOPCTYX abekmhopctyx DFGZ"),
              W("АВЕКМНОРСТУХ авекмнорстух DFGZ"));
    EXPECT_TRUE(EqualUpToLookAlikes(W("3АН"), "3ah"));
    EXPECT_FALSE(EqualUpToLookAlikes(W("3АН"), "3AN"));
}

// With a scale, the vehicle's last act in the register fills an empty supplier and
// contract, and its last tare is shown beside the tare field; F6 takes it, kept as a
// stored tare. Another vehicle, or none in the register, shows nothing.
TEST_F(InputBoxWithScale, TheVehiclesLastActFillsTheEmptyFieldsAndOffersItsTare) {
    MemoryRegister reg;
    p.platform.actRegister = &reg;
    UseScale({11000});
    const LocalDateTime when{2006, 3, 1, 9, 5};
    ASSERT_TRUE(reg.RecordAct(RegisterEntryKind::Prepared,
                              testutil::MakeActImage(50, "1 марта 2006 г. (9:05)", "Вторчермет", "Дог. 5", "А123ВС 77",
                                                     {{"3А", 9000, 2300, 5}}),
                              "", when, ""));
    Run([&] {
        TabTo(kVehicleCombo);
        Type("a123bc 77");
        Key(Qt::Key_Tab);
        EXPECT_EQ(Text(kSupplierCombo), W("Вторчермет"));
        EXPECT_EQ(p.act.draft.supplier, p.shell.supplierList.At(1));
        EXPECT_EQ(Text(kContractField), W("Дог. 5"));
        ASSERT_NE(p.act.draft.contract, nullptr);
        EXPECT_EQ(ToUnicode(Text(kStoredTareText)), QString::fromUtf8("Тара на 01.03.2006: 2 300 кг (F6)"));
        TabTo(kGradeCombo);
        Retype("3А");
        Key(Qt::Key_F9);
        TabTo(kTareField);
        Key(Qt::Key_F6);
        EXPECT_EQ(Text(kTareField), "2300");
        EXPECT_EQ(p.act.row.tare, 2300u);
        TabTo(kContaminationField);
        Retype("5");
        Click(kEnterRowButton);
        EXPECT_EQ(p.act.draft.rows[0].weightSources, kGrossFromScale | kTareStored);
        // Another vehicle: no tare to offer; a filled supplier stays.
        TabTo(kVehicleCombo);
        Retype("В777ВВ 78");
        Key(Qt::Key_Tab);
        EXPECT_EQ(Text(kStoredTareText), "");
        EXPECT_EQ(Text(kSupplierCombo), W("Вторчермет"));
        TabTo(kTareField);
        const std::string tare = Text(kTareField);
        Key(Qt::Key_F6);
        EXPECT_EQ(Text(kTareField), tare);
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(WeightSourcesDetail(p.act.draft), "источник веса: весы/хранимая");
    EXPECT_TRUE(AllFromScale(WeightSourcesDetail(p.act.draft)));
    p.platform.actRegister = nullptr;
}

// Two-pass weighing: F8 keeps the loaded truck's weighing; choosing the vehicle again
// offers its gross (F7), the tare comes from the scale, and the prepared act takes the
// truck off the territory. Without a vehicle, or with a moving weight, F8 keeps nothing.
TEST_F(InputBoxWithScale, FirstWeighingThenTheEmptyTruckCompletesTheAct) {
    MemoryRegister reg;
    p.platform.actRegister = &reg;
    UseScale({12340, false});
    Run([&] {
        Key(Qt::Key_F8);  // no vehicle yet
        TabTo(kVehicleCombo);
        Type("К777ММ 78");
        Key(Qt::Key_Tab);
        Key(Qt::Key_F8);  // moving
        ASSERT_TRUE(Reads({12340}));
        TabTo(kGradeCombo);
        Retype("5А");
        Key(Qt::Key_F8);
        Key(Qt::Key_Escape);
    });
    ASSERT_EQ(noticeTexts.size(), 3u);
    EXPECT_TRUE(noticeTexts[0].contains(QStringLiteral("укажите номер автомашины")));
    EXPECT_TRUE(noticeTexts[1].contains(QStringLiteral("движение")));
    EXPECT_TRUE(noticeTexts[2].contains(QStringLiteral("Первое взвешивание записано: К777ММ 78, брутто 12 340 кг")))
        << noticeTexts[2].toStdString();
    std::vector<RegisterWeighing> waiting = reg.OnTerritory();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].gross, 12340u);
    EXPECT_EQ(waiting[0].grade, "5А");
    // The truck back, empty.
    ClearDraft(p);
    notices.clear();
    ASSERT_TRUE(Reads({3100}));
    EXPECT_EQ(Run([&] {
                  TabTo(kSupplierCombo);
                  Type("Вторчермет");
                  TabTo(kVehicleCombo);
                  Type("К777ММ 78");
                  Key(Qt::Key_Tab);
                  EXPECT_TRUE(ToUnicode(Text(kStoredTareText)).startsWith(QStringLiteral("Ждет: брутто 12 340 кг с ")))
                      << ToUnicode(Text(kStoredTareText)).toStdString();
                  TabTo(kGradeCombo);
                  Retype("5А");
                  Key(Qt::Key_F7);
                  EXPECT_EQ(Text(kGrossField), "12340");
                  TabTo(kTareField);
                  Key(Qt::Key_F9);
                  EXPECT_EQ(Text(kTareField), "3100");
                  TabTo(kContaminationField);
                  Retype("2");
                  Click(kEnterRowButton);
                  Click(kIdOk);
              }),
              0);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(reg.OnTerritory().empty());
    EXPECT_EQ(p.act.draft.rows[0].weightSources, kGrossFromScale | kTareFromScale);
    p.platform.actRegister = nullptr;
}
