// The entry checks of the number fields, against a dialog that only holds texts.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "act/entry_checks.h"
#include "act_fixture.h"
#include "common/fake_dialog_host.h"

namespace {

// Runs the checks of the gross, tare and contamination fields on a fake dialog and looks at what
// they leave behind: the field's text, the number in the program's CurrentRow, the rowChanged flag
// and the notices recorded by the ui. The table test runs one check per case on a fresh program. A
// second test goes through CheckAll, where the gross just stored decides which tare is allowed.
// The last test hands rows straight to RowIsComplete, without a dialog.
enum class Field { Gross, Tare, Contamination };

}  // namespace

// A tare ends up as 0 or as at least 10, and below the gross. One that is too large is cut to one
// below the gross, and if that falls under 10 it becomes 0: 12 against a gross of 10 would be cut
// to 9, so 0 is stored, while 11 against 11 gives 10.
TEST(EntryChecks, Table) {
    // clang-format off
    const struct Case {
        Field field;
        const char* typed;
        // With 0 no gross is known yet, and the tare is held to 15499, one below the largest gross
        // of 15500: a typed 20000 becomes 15499.
        std::uint32_t grossHeld;  // CurrentRow.gross before the check
        std::uint32_t held;       // the checked field's value in CurrentRow before the check
        // An accepted number stays as typed, so 0100 keeps its leading zero while 100 is stored.
        // An empty tare turns into "0", whereas a gross of 0 turns into an empty field.
        const char* shown;        // field text afterwards
        std::uint32_t value;      // value in CurrentRow afterwards
        const char* notice;       // "" for none
        // Follows the stored number, not the typing: 99999 over a held 15500 is cut back to 15500
        // and leaves the flag at 0.
        std::uint8_t rowChanged;
    } cases[] = {
        {Field::Gross, "15500",  0,     0,    "15500", 15500, "",        1},
        {Field::Gross, "15501",  0,     0,    "15500", 15500, "BRLIMIT", 1},
        {Field::Gross, "99999",  0,     15500, "15500", 15500, "BRLIMIT", 0},
        {Field::Gross, "",       0,     0,    "",      0,     "",        0},
        {Field::Gross, "0",      0,     0,    "",      0,     "",        0},
        {Field::Gross, "000",    0,     700,  "",      0,     "",        1},
        {Field::Gross, "0100",   0,     0,    "0100",  100,   "",        1},
        {Field::Gross, "100",    100,   100,  "100",   100,   "",        0},
        {Field::Gross, "99999999999", 0, 0,   "",      0,     "",        0},  // not a 32-bit number: 0
        {Field::Tare,  "",       0,     0,    "0",     0,     "",        0},
        {Field::Tare,  "",       500,   20,   "0",     0,     "",        1},
        {Field::Tare,  "5",      0,     0,    "0",     0,     "TALIMIT", 0},
        {Field::Tare,  "9",      500,   0,    "0",     0,     "TALIMIT", 0},
        {Field::Tare,  "10",     11,    0,    "10",    10,    "",        1},
        {Field::Tare,  "11",     11,    0,    "10",    10,    "TALIMIT", 1},
        {Field::Tare,  "12",     10,    0,    "0",     0,     "TALIMIT", 0},
        {Field::Tare,  "20",     1,     0,    "0",     0,     "TALIMIT", 0},
        {Field::Tare,  "20000",  0,     0,    "15499", 15499, "TALIMIT", 1},
        {Field::Tare,  "15498",  0,     0,    "15498", 15498, "",        1},
        {Field::Tare,  "15499",  0,     0,    "15499", 15499, "TALIMIT", 1},
        {Field::Tare,  "15499",  0,     15499, "15499", 15499, "TALIMIT", 0},
        {Field::Tare,  "12000",  9000,  12000, "8999", 8999,  "TALIMIT", 1},
        {Field::Tare,  "0010",   15500, 0,    "0010",  10,    "",        1},
        {Field::Contamination, "80", 0,  0,   "80",    80,    "",        1},
        {Field::Contamination, "81", 0,  0,   "80",    80,    "ZLIMIT",  1},
        {Field::Contamination, "0",  0,  0,   "0",     0,     "",        0},
        {Field::Contamination, "",   0,  0,   "",      0,     "",        0},
        {Field::Contamination, "",   0,  5,   "",      0,     "",        1},
        {Field::Contamination, "05", 0,  5,   "05",    5,     "",        0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " gross " + std::to_string(c.grossHeld));
        RecordingUi ui;
        ActProgram a(&ui);
        FakeDialogHost host(ui);
        CurrentRow& row = a.p->act.row;
        row.gross = c.grossHeld;
        const int id = c.field == Field::Gross  ? kGrossField
                       : c.field == Field::Tare ? kTareField
                                                : kContaminationField;
        // A reference into the program's row, so the comparison after the check reads what the
        // check stored.
        std::uint32_t& value = c.field == Field::Gross  ? row.gross
                               : c.field == Field::Tare ? row.tare
                                                        : row.contamination;
        // Comes after the assignment of grossHeld, so in the Gross cases held replaces it and
        // grossHeld has no effect.
        value = c.held;
        host.SetText(id, c.typed);
        // The notice comes while the field still shows what was typed.
        std::string fieldAtNotice;
        // Has to be set before the check runs, as it copies the field's text at the moment a
        // notice is shown.
        ui.onShow = [&](std::string_view) { fieldAtNotice = host.texts[id]; };
        switch (c.field) {
        case Field::Gross: CheckGross(*a.p, host); break;
        case Field::Tare: CheckTare(*a.p, host); break;
        case Field::Contamination: CheckContamination(*a.p, host); break;
        }
        EXPECT_EQ(host.texts[id], c.shown);
        EXPECT_EQ(value, c.value);
        if (*c.notice) {
            EXPECT_EQ(ui.shown, std::vector<std::string>{c.notice});
            EXPECT_EQ(fieldAtNotice, c.typed);
        } else {
            EXPECT_TRUE(ui.shown.empty());
        }
        EXPECT_EQ(a.p->act.rowChanged, c.rowChanged);
    }
}

TEST(EntryChecks, TareMeasuredAgainstTheGrossJustStored) {
    RecordingUi ui;
    ActProgram a(&ui);
    FakeDialogHost host(ui);
    host.SetText(kTareField, "12000");
    CheckTare(*a.p, host);  // no gross held: accepted
    EXPECT_EQ(a.p->act.row.tare, 12000u);
    EXPECT_TRUE(ui.shown.empty());
    host.SetText(kGrossField, "9000");
    host.SetText(kContaminationField, "3");
    // The gross has to be stored before the tare is checked. Against the old gross of 0 the tare
    // of 12000 would pass again; against 9000 it is cut to 8999 with one notice.
    CheckAll(*a.p, host);
    EXPECT_EQ(ui.shown, std::vector<std::string>{"TALIMIT"});
    EXPECT_EQ(host.texts[kTareField], "8999");
    EXPECT_EQ(a.p->act.row.tare, 8999u);
    EXPECT_EQ(a.p->act.row.gross, 9000u);
    EXPECT_EQ(a.p->act.row.contamination, 3u);
}

// Grade, gross and contamination must be present, while a tare of 0 still counts as complete.
TEST(RowIsComplete, Rule) {
    static const char grade[] = "3A";
    const struct {
        const char* grade;
        std::uint32_t gross, tare, contamination;
        bool complete;
    } cases[] = {
        {grade, 100, 0, 1, true}, {grade, 100, 10, 80, true}, {nullptr, 100, 10, 5, false},
        {grade, 0, 0, 5, false},  {grade, 100, 10, 0, false},
    };
    for (const auto& c : cases) {
        CurrentRow row;
        row.grade = c.grade;
        row.gross = c.gross;
        row.tare = c.tare;
        row.contamination = c.contamination;
        EXPECT_EQ(RowIsComplete(row), c.complete);
    }
}
