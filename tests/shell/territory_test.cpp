// "На территории": the waiting trucks listed, one taken off with a reason (and not
// without one), the list read again.
#include <gtest/gtest.h>

#include "common/fake_dialog_host.h"
#include "common/fixed_clock.h"
#include "common/memory_register.h"
#include "common/recording_ui.h"
#include "platform/cp1251_utf8.h"
#include "program/program.h"
#include "resources/ids.h"
#include "shell/territory.h"

namespace {

// Drives the dialog procedure without a window: the fake host holds the list rows, the selection
// and the texts that TerritoryProc reads and changes.
TEST(Territory, ListsTheWaitingTrucksAndTakesOneOffWithAReason) {
    MemoryRegister reg;
    RecordingUi ui;
    FixedClock clock;
    Program p;
    p.platform.ui = &ui;
    p.platform.clock = &clock;
    p.platform.actRegister = &reg;
    ASSERT_TRUE(reg.RecordFirstWeighing({0, "", "А123ВС 77", "ООО Лом", "3А", 12340}, {2006, 3, 4, 9, 5}));
    // No supplier and no grade, so the row below leaves them out instead of showing empty parts
    // between the dashes.
    ASSERT_TRUE(reg.RecordFirstWeighing({0, "", "К777ММ 78", "", "", 9000}, {2006, 3, 4, 9, 30}));
    TerritoryList list{p, {}};
    FakeDialogHost host(ui);
    ASSERT_TRUE(TerritoryProc(list, host, {DialogEventKind::Init}));
    ASSERT_EQ(host.items[kTerritoryList].size(), 2u);
    EXPECT_EQ(Utf8From1251(host.items[kTerritoryList][0]), "А123ВС 77 — ООО Лом — 3А — 04.03.2006 09:05 — 12 340 кг");
    EXPECT_EQ(Utf8From1251(host.items[kTerritoryList][1]), "К777ММ 78 — 04.03.2006 09:30 — 9 000 кг");
    const DialogEvent takeOff{DialogEventKind::Command, kTerritoryTakeOff, Notify::Clicked, 0};
    // No reason: told, nothing changes.
    host.selection[kTerritoryList] = 1;
    // A reason of blanks alone counts as none.
    host.texts[kTerritoryReason] = "  ";
    EXPECT_TRUE(TerritoryProc(list, host, takeOff));
    EXPECT_EQ(ui.Count("TERRNOTE"), 1);
    EXPECT_EQ(reg.OnTerritory().size(), 2u);
    host.texts[kTerritoryReason] = Cp1251FromUtf8("уехал без разгрузки");
    // Row 1 is still selected, so К777ММ 78 is the truck that goes and А123ВС 77 stays.
    EXPECT_TRUE(TerritoryProc(list, host, takeOff));
    ASSERT_EQ(reg.OnTerritory().size(), 1u);
    EXPECT_EQ(reg.OnTerritory()[0].vehicle, "А123ВС 77");
    // The procedure has read the list again by itself, without a new Init.
    EXPECT_EQ(host.items[kTerritoryList].size(), 1u);
    // The field is emptied, so the reason cannot be used again for the next truck.
    EXPECT_EQ(host.texts[kTerritoryReason], "");
    EXPECT_TRUE(TerritoryProc(list, host, {DialogEventKind::Command, kIdCancel, Notify::Clicked, 0}));
    EXPECT_TRUE(host.ended);
}

}  // namespace
