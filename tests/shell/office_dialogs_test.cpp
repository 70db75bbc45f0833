// The recipient dialog and the list editor on real widgets, opened from the menu of
// a running program: what each key does and what is in the files at once.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "act/act_image.h"
#include "common/long_texts.h"
#include "harness.h"
#include "render/draw_act.h"
#include "render/recording_device.h"
#include "resources/ids.h"

using shelltest::Click;
using shelltest::Harness;
using shelltest::Key;
using shelltest::PressF10;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

namespace {

// Dst = ООО "Старт"
const char kSettings[] =
    "[Common]\r\nGCnt=2\r\nExec=0\r\nDst=\xCE\xCE\xCE \"\xD1\xF2\xE0\xF0\xF2\"\r\nNmb=7\r\nMode=0\r\n"
    "[GOST]\r\n1=3A\r\n2=5A\r\n";
const char kLists[] =
    "[Common]\r\npCount=3\r\naCount=2\r\n[Postav]\r\n1=P1\r\n2=Tipo\r\n3=P3\r\n[Autosp]\r\n1=A1\r\n2=A2\r\n";

std::string Settings(const std::string& dst) {
    return "[Common]\r\nGCnt=2\r\nExec=1\r\nDst=" + dst + "\r\nNmb=7\r\nMode=0\r\n[GOST]\r\n1=3A\r\n2=5A\r\n";
}

// Every text the act's drawing puts on the device, joined.
std::string DrawnTexts(Program& p) {
    RecordingDevice device;
    p.ini.currentFile = p.shell.settingsPath;
    DrawAct(device, DecodeAct(p.act.image), ReadRecipient(p), 0, p.render.screen.layout, p.render.screen.fonts,
            p.render.screen.previewWidth);
    std::string texts;
    for (const RecordedCall& c : device.Calls()) {
        if (c.op == RecordedCall::Op::TextOut) texts += c.text + "|";
    }
    return texts;
}

void FillDraft(Program& p) {
    ActDraft& draft = p.act.draft;
    draft.supplier = p.shell.supplierList.At(0);
    draft.rowCount = 1;
    draft.rows[0] = ActRow{p.shell.gostList.At(0), 1000, 100, 5};
}

QString FieldText(QDialog& d, int id) {
    auto* field = qobject_cast<QLineEdit*>(FindControl(d, id));
    return field ? field->text() : QStringLiteral("<none>");
}

}  // namespace

// "Готово" (or Enter) writes the field to Dst at once, in Windows-1251; "Отмена" and
// Esc leave the file as it was. A character Windows-1251 cannot hold cannot be typed.
// The next act drawn names the recipient of the file.
TEST(Recipient, WrittenAtOnceByGotovoOnly) {
    const std::string old = "\xCE\xCE\xCE \"\xD1\xF2\xE0\xF0\xF2\"";
    const std::string typed = "\xC0\xCE \"\xCB\xEE\xEC\" \x88";  // АО "Лом" €
    struct Case {
        const char* name;
        int button;  // the button pressed, or 0 for the key
        Qt::Key key;
        bool written;
    } const cases[] = {
        {"Готово", kIdOk, Qt::Key_unknown, true},
        {"Enter in the field", 0, Qt::Key_Return, true},
        {"Отмена", kIdCancel, Qt::Key_unknown, false},
        {"Esc", 0, Qt::Key_Escape, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir.file("skravel.prm"), kSettings);
        WriteFile(dir.file("skravel.l"), kLists);
        Harness h;
        QString shown, afterTyping;
        h.answer = [&](QDialog& d, std::string_view name) {
            if (name != "RECIPIENT") return false;
            shown = FieldText(d, kRecipientField);
            auto* field = qobject_cast<QLineEdit*>(FindControl(d, kRecipientField));
            if (!field) return false;
            field->setFocus();
            field->selectAll();
            shelltest::Type(field, QStringLiteral("АО \"Лом\" 中é€"));
            afterTyping = field->text();
            if (c.button != 0) Click(d, c.button);
            else Key(d, c.key);
            return true;
        };
        h.Run(dir.path(), [&](MainWindow& w) {
            w.Action(kCmdRecipient)->trigger();
            EXPECT_EQ(h.Count("RECIPIENT"), 1);
            EXPECT_EQ(h.ui.OpenDialogCount(), 0);
            EXPECT_EQ(ReadFile(dir.file("skravel.prm")), Settings(c.written ? typed : old)) << "at once";
            FillDraft(h.p);
            ASSERT_TRUE(AssembleImage(h.p));
            EXPECT_NE(DrawnTexts(h.p).find(c.written ? typed : old), std::string::npos);
            PressF10(w);
        });
        EXPECT_EQ(shown, QString::fromUtf8("ООО \"Старт\""));
        EXPECT_EQ(afterTyping, QString::fromUtf8("АО \"Лом\" €"));
        EXPECT_EQ(h.Count("MessageBox"), 0);
        EXPECT_NE(ReadFile(dir.file("skravel.prm")).find("Dst=" + (c.written ? typed : old) + "\r\n"),
                  std::string::npos);
    }
}

// A recipient that cannot be printed legibly on the chosen printer's page (below
// half its width) is refused with the notice of "Подготовить для печати", naming
// the field; the dialog stays with the text for a shorter one, and Dst is unchanged.
TEST(Recipient, UnprintableNameRefused) {
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), kSettings);
    WriteFile(dir.file("skravel.l"), kLists);
    Harness h;
    int opened = 0;
    std::string field;
    h.answer = [&](QDialog& d, std::string_view name) {
        if (name == "TOOLONG") {
            if (auto* label = qobject_cast<QLabel*>(FindControl(d, kTooLongField))) field = label->text().toStdString();
            Click(d, kIdOk);
            return true;
        }
        if (name != "RECIPIENT") return false;
        auto* edit = qobject_cast<QLineEdit*>(FindControl(d, kRecipientField));
        if (!edit) return false;
        ++opened;
        edit->setFocus();
        edit->selectAll();
        shelltest::Type(edit, QString::fromUtf8(longtexts::kLegalName));
        Click(d, kIdOk);  // refused: the dialog stays
        EXPECT_EQ(edit->text(), QString::fromUtf8(longtexts::kLegalName));
        edit->selectAll();
        shelltest::Type(edit, QStringLiteral("АО \"Лом\""));
        Click(d, kIdOk);
        return true;
    };
    h.Run(dir.path(), [&](MainWindow& w) {
        w.Action(kCmdRecipient)->trigger();
        EXPECT_EQ(h.Count("TOOLONG"), 1);
        EXPECT_EQ(field, "Ломополучатель");
        EXPECT_EQ(ReadFile(dir.file("skravel.prm")), Settings("\xC0\xCE \"\xCB\xEE\xEC\""));
        PressF10(w);
    });
    EXPECT_EQ(opened, 1);
}

// The list editor driven by the keyboard alone: arrows choose, F2 or Enter edits,
// Enter writes, Esc while typing cancels the edit and Esc then closes; Del asks and
// deletes. Each change is in its file at once, renumbered with its count; a duplicate
// is refused; the draft keeps the text it had.
TEST(ListEditor, KeyboardEditsAreWrittenAtOnce) {
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), kSettings);
    WriteFile(dir.file("skravel.l"), kLists);
    Harness h;
    std::vector<std::string> files;  // the lists file, then the settings file, after each step
    auto snapshot = [&] {
        files.push_back(ReadFile(dir.file("skravel.l")));
        files.push_back(ReadFile(dir.file("skravel.prm")));
    };
    QStringList fieldTexts;
    h.answer = [&](QDialog& d, std::string_view name) {
        if (name == "LISTDELETE") {
            Key(d, Qt::Key_Return);  // "Удалить" has the focus
            return true;
        }
        if (name != "LISTEDIT") return false;
        auto type = [&](const char* text) {
            auto* field = qobject_cast<QLineEdit*>(FindControl(d, kEntryField));
            ASSERT_EQ(d.focusWidget(), field);
            field->selectAll();
            shelltest::Type(field, QString::fromUtf8(text));
        };
        auto* suppliers = qobject_cast<QListWidget*>(FindControl(d, kSupplierBox));
        if (suppliers == nullptr) return false;
        EXPECT_EQ(d.focusWidget(), suppliers);
        EXPECT_EQ(suppliers->count(), 3);
        Key(d, Qt::Key_Down);
        fieldTexts << FieldText(d, kEntryField);
        Key(d, Qt::Key_F2);
        type("Typo");
        Key(d, Qt::Key_Return);
        snapshot();
        EXPECT_EQ(d.focusWidget(), suppliers);
        Key(d, Qt::Key_Down);
        Key(d, Qt::Key_Delete);
        snapshot();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d)) << "back from LISTDELETE";
        EXPECT_EQ(suppliers->count(), 2);
        Key(d, Qt::Key_Tab);  // the vehicles
        fieldTexts << FieldText(d, kEntryField);
        Key(d, Qt::Key_Return);
        type("B1");
        Key(d, Qt::Key_Escape);  // the edit is dropped, the dialog stays
        fieldTexts << FieldText(d, kEntryField);
        Key(d, Qt::Key_F2);
        type("a2");
        Key(d, Qt::Key_Return);  // LISTDUPLICATE, answered by its button
        snapshot();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d)) << "back from LISTDUPLICATE";
        Key(d, Qt::Key_Escape);
        Key(d, Qt::Key_Tab);  // the grades
        Key(d, Qt::Key_Down);
        Key(d, Qt::Key_Return);
        type("12A");
        Key(d, Qt::Key_Return);
        snapshot();
        Key(d, Qt::Key_Escape);
        return true;
    };
    h.Run(dir.path(), [&](MainWindow& w) {
        h.p.act.draft.supplier = h.p.shell.supplierList.At(1);
        w.Action(kCmdEditLists)->trigger();
        EXPECT_EQ(h.ui.OpenDialogCount(), 0);
        EXPECT_STREQ(h.p.act.draft.supplier, "Tipo");
        EXPECT_STREQ(h.p.shell.supplierList.At(1), "Typo");
        EXPECT_STREQ(h.p.shell.gostList.At(1), "12A");
        PressF10(w);
    });
    EXPECT_EQ(h.shown, (std::vector<std::string>{"LISTEDIT", "LISTDELETE", "LISTDUPLICATE"}));
    EXPECT_EQ(fieldTexts, (QStringList{QStringLiteral("Tipo"), QStringLiteral("A1"), QStringLiteral("A1")}));
    const std::string settings = Settings("\xCE\xCE\xCE \"\xD1\xF2\xE0\xF0\xF2\"");
    const std::string edited =
        "[Common]\r\npCount=3\r\naCount=2\r\n[Postav]\r\n1=P1\r\n2=Typo\r\n3=P3\r\n[Autosp]\r\n1=A1\r\n2=A2\r\n";
    const std::string deleted =
        "[Common]\r\npCount=2\r\naCount=2\r\n[Postav]\r\n1=P1\r\n2=Typo\r\n[Autosp]\r\n1=A1\r\n2=A2\r\n";
    std::string grades = settings;
    grades.replace(grades.find("2=5A"), 4, "2=12A");
    const std::vector<std::string> expected = {edited, settings, deleted, settings, deleted, settings, deleted, grades};
    ASSERT_EQ(files.size(), expected.size());
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(files[i], expected[i]) << "step " << i / 2;
    // The exit changes nothing more in the lists.
    EXPECT_EQ(ReadFile(dir.file("skravel.l")), deleted);
}
