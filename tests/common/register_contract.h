#pragma once
// What every ActRegister must do, as a typed test suite: records, events, queries,
// counts, summaries, the seal in the settings file and Verify's verdicts. A backend
// joins by a type with these members and one line in its test program:
//
//   struct MyBackend {
//       // An empty register, its seal kept through `seal`.
//       std::unique_ptr<ActRegister> Make(const RegisterSealStore& seal);
//       // The register as a new run finds it (the same object will do for one in memory).
//       std::unique_ptr<ActRegister> Reopen(std::unique_ptr<ActRegister> reg, const RegisterSealStore& seal);
//       // Damage done from outside the program, for Verify (see Harm).
//       void Damage(std::unique_ptr<ActRegister>& reg, const RegisterSealStore& seal, Harm harm, std::int64_t seq);
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(My, RegisterContract, MyBackend);
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "act/act_image.h"
#include "common/act_images.h"
#include "common/fixed_clock.h"
#include "common/test_util.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "program/act_register.h"
#include "register/register_seal.h"
#include "storage/ini_access.h"

namespace contract {

enum class Harm {
    ChangeSupplier,  // entry seq's supplier is another text
    Remove,          // entry seq (and its rows) is gone, the others keep their numbers
    AppendCopy,      // a copy of entry seq, its seal included, follows the last entry
    RemoveFrom,      // entry seq and every one after it are gone
};

// A text as the interface carries it, from UTF-8.
inline std::string T(const char* utf8) { return utf8; }

using testutil::At;

// The same totals (name, acts, net) in the same order.
inline bool SameTotals(const std::vector<RegisterTotal>& a, const std::vector<RegisterTotal>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].acts != b[i].acts || a[i].net != b[i].net) return false;
    return true;
}

inline ActImage Act(std::uint32_t number, const char* supplier, const std::vector<testutil::ActRow>& rows,
                    const char* date = "3 марта 2006 г. (9:05)", const char* contract = nullptr,
                    const char* vehicle = nullptr) {
    return testutil::MakeActImage(number, date, supplier, contract, vehicle, rows);
}

// A register of the backend beside its settings file in a fresh directory.
template <typename Backend>
struct ContractRegister {
    ContractRegister() {
        ini.store = &store;
        testutil::WriteFile(Prm(), "[Common]\r\nNmb=1\r\n");
        seal.ini = &ini;
        seal.settingsPath = Prm();
        reg = backend.Make(seal);
    }
    std::string Prm() const { return dir.file("skravel.prm"); }
    void Reopen() {
        store.Forget();
        reg = backend.Reopen(std::move(reg), seal);
    }
    bool Prepare(const ActImage& image, const LocalDateTime& at, const char* recipient = "") {
        return reg->RecordAct(RegisterEntryKind::Prepared, image, T(recipient), at, "");
    }
    // Six entries: four acts on three days, a print and a save.
    void RecordSix() {
        ASSERT_TRUE(Prepare(testutil::FiveRowAct(1), At(2006, 3, 3)));
        ASSERT_TRUE(Prepare(Act(2, "ИП Ёлкин", {{"3А", 500, 100, 0}}), At(2006, 3, 4)));
        ASSERT_TRUE(reg->RecordEvent(RegisterEntryKind::Printed, Act(2, "ИП Ёлкин", {{"3А", 500, 100, 0}}),
                                     At(2006, 3, 4, 10), T("Очередь")));
        ASSERT_TRUE(Prepare(Act(3, "ООО Лом", {{"5А", 900, 100, 10}}), At(2006, 3, 4, 11)));
        ASSERT_TRUE(reg->RecordEvent(RegisterEntryKind::SavedToFile, Act(3, "ООО Лом", {{"5А", 900, 100, 10}}),
                                     At(2006, 3, 4, 12), "/tmp/3._am"));
        ASSERT_TRUE(Prepare(Act(4, "ООО Лом", {{"3А", 300, 0, 0}}), At(2006, 3, 5)));
    }
    std::vector<std::uint32_t> Numbers(const RegisterFilter& f, std::uint32_t offset = 0, std::uint32_t limit = 100) {
        std::vector<std::uint32_t> out;
        for (const RegisterAct& a : reg->Query(f, offset, limit)) out.push_back(a.number);
        return out;
    }

    testutil::TempDir dir;
    ProfileStore store;
    IniAccess ini;
    RegisterSealStore seal;
    Backend backend;
    std::unique_ptr<ActRegister> reg;
};

template <typename Backend>
class RegisterContract : public ::testing::Test {
protected:
    ContractRegister<Backend> reg_;
};

TYPED_TEST_SUITE_P(RegisterContract);

TYPED_TEST_P(RegisterContract, AnActKeepsEveryFieldItsRowsAndItsImage) {
    const ActImage image = testutil::FiveRowAct(1234);
    ASSERT_TRUE(this->reg_.Prepare(image, At(2026, 12, 22, 14, 7), "ООО \"Приёмка\""));
    this->reg_.Reopen();
    ASSERT_EQ(this->reg_.reg->EntryCount(), 1);
    RegisterAct a;
    ActImage back;
    ASSERT_TRUE(this->reg_.reg->Fetch(1, &a, &back));
    EXPECT_EQ(std::memcmp(back.bytes, image.bytes, sizeof image.bytes), 0);
    EXPECT_EQ(a.entry, 1);
    EXPECT_EQ(a.kind, RegisterEntryKind::Prepared);
    EXPECT_EQ(a.number, 1234u);
    EXPECT_EQ(a.day, 20261222u);  // the day it was prepared, not its date text's
    EXPECT_EQ(a.moment, "2026-12-22 14:07");
    EXPECT_EQ(a.dateText, T("3 марта 2006 г. (9:05)"));
    EXPECT_EQ(a.recipient, T("ООО \"Приёмка\""));
    EXPECT_EQ(a.supplier, T("ООО \"Вторчермет\""));
    EXPECT_EQ(a.contract, "17/2006-" + T("П"));
    EXPECT_EQ(a.vehicle, T("А 123 ВС 77"));
    ASSERT_EQ(a.rows.size(), 5u);
    std::uint64_t total = 0;
    for (const RegisterRow& row : a.rows) total += row.net;
    EXPECT_EQ(a.rows[0].grade, T("3А"));
    EXPECT_EQ(a.rows[0].net, NetWeight(10000, 2000, 5));
    EXPECT_EQ(a.rows[2].net, NetWeight(15500, 15499, 80));
    EXPECT_EQ(a.totalNet, total);
    EXPECT_EQ(a.printCount, 0u);
    EXPECT_TRUE(this->reg_.reg->ContainsImage(image));
    EXPECT_FALSE(this->reg_.reg->ContainsImage(testutil::FiveRowAct(1235)));
    EXPECT_FALSE(this->reg_.reg->Fetch(2, &a, nullptr));
}

TYPED_TEST_P(RegisterContract, EventsBelongToTheirActAndAKnownRestoredActIsAnEvent) {
    ActRegister& reg = *this->reg_.reg;
    const ActImage image = testutil::FiveRowAct(7);
    ASSERT_TRUE(this->reg_.Prepare(image, At(2006, 3, 3)));
    for (auto kind : {RegisterEntryKind::Printed, RegisterEntryKind::PrintFailed, RegisterEntryKind::Printed,
                      RegisterEntryKind::PrintCancelled, RegisterEntryKind::SavedToFile, RegisterEntryKind::Reprinted})
        ASSERT_TRUE(reg.RecordEvent(kind, image, At(2006, 3, 3, 10), T("Очередь: ошибка")));
    // An act kind is not an event, nor an event kind an act.
    EXPECT_FALSE(reg.RecordEvent(RegisterEntryKind::Prepared, image, At(2006, 3, 3), ""));
    EXPECT_FALSE(reg.RecordAct(RegisterEntryKind::Printed, image, "", At(2006, 3, 3), ""));
    // Restored from a file: the act already kept gets an event, a new one is an act
    // of the day its date text names.
    ASSERT_TRUE(reg.RecordAct(RegisterEntryKind::RestoredFromFile, image, "", At(2007, 1, 9), "/tmp/7._am"));
    const ActImage old = testutil::FiveRowAct(8, "5 мая 2005 г. (8:00)");
    ASSERT_TRUE(reg.RecordAct(RegisterEntryKind::RestoredFromFile, old, "", At(2007, 1, 9), "/tmp/8._am"));
    ASSERT_TRUE(reg.RecordAct(RegisterEntryKind::Imported, testutil::FiveRowAct(9), "", At(2007, 1, 9), "9._am"));
    this->reg_.Reopen();
    EXPECT_EQ(this->reg_.reg->EntryCount(), 10);
    EXPECT_EQ(this->reg_.reg->Count(RegisterFilter{}), 3u);
    const std::vector<RegisterAct> acts = this->reg_.reg->Query(RegisterFilter{}, 0, 10);
    ASSERT_EQ(acts.size(), 3u);
    // The same day: the later entry first.
    EXPECT_EQ(acts[0].number, 9u);
    EXPECT_EQ(acts[0].kind, RegisterEntryKind::Imported);
    EXPECT_EQ(acts[0].day, 20060303u);
    EXPECT_EQ(acts[1].number, 7u);
    // A reprint sent is no completed print.
    EXPECT_EQ(acts[1].printCount, 2u);
    // Each image names the act entry its events refer to.
    EXPECT_EQ(this->reg_.reg->ActEntryOf(image), acts[1].entry);
    EXPECT_EQ(this->reg_.reg->ActEntryOf(old), acts[2].entry);
    EXPECT_EQ(this->reg_.reg->ActEntryOf(testutil::FiveRowAct(10)), 0);
    EXPECT_EQ(acts[2].number, 8u);
    EXPECT_EQ(acts[2].kind, RegisterEntryKind::RestoredFromFile);
    EXPECT_EQ(acts[2].day, 20050505u);
    EXPECT_EQ(acts[2].entry, 9);
}

TYPED_TEST_P(RegisterContract, QueriesAreNewestFirstByDayAndSearchIgnoresCase) {
    this->reg_.RecordSix();
    // An act imported later with an earlier date takes its day's place.
    ASSERT_TRUE(this->reg_.reg->RecordAct(RegisterEntryKind::Imported, Act(5, "ЗАО Ёж", {{"3А", 10, 0, 0}}), "",
                                          At(2006, 4, 1), "5._am"));
    this->reg_.Reopen();
    RegisterFilter all;
    EXPECT_EQ(this->reg_.Numbers(all), (std::vector<std::uint32_t>{4, 3, 2, 5, 1}));
    EXPECT_EQ(this->reg_.Numbers(all, 1, 2), (std::vector<std::uint32_t>{3, 2}));
    EXPECT_EQ(this->reg_.Numbers(all, 5, 2), (std::vector<std::uint32_t>{}));
    EXPECT_EQ(this->reg_.reg->Count(all), 5u);
    struct Case {
        RegisterDay from, to;
        const char* search;
        std::vector<std::uint32_t> numbers;
    } cases[] = {
        {20060304, 20060304, "", {3, 2}}, {20060304, 20060305, "", {4, 3, 2}}, {20060306, 20061231, "", {}},
        {0, 99991231, "лОм", {4, 3}},     {0, 99991231, "ЁЛК", {2}},           {0, 99991231, "ёж", {5}},
        {0, 99991231, "вторчермет", {1}}, {0, 99991231, "17/2006", {1}},       {0, 99991231, "а 123 вс", {1}},
        {0, 99991231, "4", {4}},          {20060305, 20060305, "лом", {4}},    {0, 99991231, "нет такого", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        const RegisterFilter f{c.from, c.to, T(c.search), {}};
        EXPECT_EQ(this->reg_.Numbers(f), c.numbers);
        EXPECT_EQ(this->reg_.reg->Count(f), c.numbers.size());
    }
    // ForEach: oldest first, with rows, until told to stop.
    std::vector<std::uint32_t> seen;
    std::size_t rows = 0;
    EXPECT_TRUE(this->reg_.reg->ForEach(all, [&](const RegisterAct& a) {
        seen.push_back(a.number);
        rows += a.rows.size();
        return seen.size() < 4;
    }));
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 5, 2, 3}));
    EXPECT_EQ(rows, 8u);
    // The latest act of a number in a year.
    RegisterAct found;
    ASSERT_TRUE(this->reg_.reg->FindNumber(3, 2006, &found));
    EXPECT_EQ(found.entry, 4);
    EXPECT_EQ(found.dateText, T("3 марта 2006 г. (9:05)"));
    EXPECT_FALSE(this->reg_.reg->FindNumber(3, 2007, &found));
    EXPECT_FALSE(this->reg_.reg->FindNumber(6, 2006, &found));
    ASSERT_TRUE(this->reg_.Prepare(Act(3, "ООО Лом", {{"3А", 1, 0, 0}}), At(2006, 12, 31)));
    ASSERT_TRUE(this->reg_.reg->FindNumber(3, 2006, &found));
    EXPECT_EQ(found.entry, 8);
}

// The list follows the act's own date and time, not the order the acts came in: an
// act of an earlier hour recorded later is listed below a later one of its day, one
// of the same minute below the entry after it, one whose date text gives no time
// first in its day.
TYPED_TEST_P(RegisterContract, TheListIsOrderedByTheActsOwnDateAndTime) {
    ActRegister& reg = *this->reg_.reg;
    ASSERT_TRUE(
        this->reg_.Prepare(Act(1, "ООО Лом", {{"3А", 100, 0, 0}}, "4 марта 2006 г. (14:30)"), At(2006, 3, 4, 14, 30)));
    const struct {
        std::uint32_t number;
        const char* date;
    } later[] = {
        {2, "4 марта 2006 г. (9:05)"}, {3, "4 марта 2006 г. (17:40)"}, {4, "3 марта 2006 г. (23:59)"},
        {5, "4 марта 2006 г. (9:05)"}, {6, "4 марта 2006 г."},         {7, "5 марта 2006 г. (0:00)"},
    };
    for (const auto& a : later) {
        ASSERT_TRUE(reg.RecordAct(RegisterEntryKind::Imported, Act(a.number, "ООО Лом", {{"3А", 100, 0, 0}}, a.date),
                                  "", At(2006, 3, 10, 12), "file._am"));
    }
    this->reg_.Reopen();
    RegisterFilter all;
    const std::vector<std::uint32_t> newestFirst = {7, 3, 1, 5, 2, 6, 4};
    EXPECT_EQ(this->reg_.Numbers(all), newestFirst);
    EXPECT_EQ(this->reg_.Numbers(all, 2, 3), (std::vector<std::uint32_t>{1, 5, 2}));
    EXPECT_EQ(this->reg_.Numbers({0, 99991231, T("лом"), {}}), newestFirst);
    EXPECT_EQ(this->reg_.Numbers({20060304, 20060304, "", {}}), (std::vector<std::uint32_t>{3, 1, 5, 2, 6}));
    std::vector<std::uint32_t> oldestFirst;
    EXPECT_TRUE(this->reg_.reg->ForEach(all, [&](const RegisterAct& a) {
        oldestFirst.push_back(a.number);
        return true;
    }));
    EXPECT_EQ(oldestFirst, std::vector<std::uint32_t>(newestFirst.rbegin(), newestFirst.rend()));
}

TYPED_TEST_P(RegisterContract, SummariesCountEachGradeOncePerAct) {
    this->reg_.RecordSix();
    ASSERT_TRUE(this->reg_.Prepare(Act(5, "ООО Лом", {{"3А", 100, 0, 0}, {"3А", 50, 0, 0}, {"5А", 20, 0, 0}}),
                                   At(2006, 3, 5, 12)));
    this->reg_.Reopen();
    const auto check = [&](const RegisterFilter& f, std::uint64_t acts, std::uint64_t net,
                           const std::vector<RegisterTotal>& grades, const std::vector<RegisterTotal>& suppliers) {
        const RegisterSummary s = this->reg_.reg->Summarize(f);
        EXPECT_EQ(s.acts, acts);
        EXPECT_EQ(s.net, net);
        EXPECT_TRUE(SameTotals(s.grades, grades));
        EXPECT_TRUE(SameTotals(s.suppliers, suppliers));
    };
    const std::uint32_t lom3 = NetWeight(900, 100, 10);
    check({20060304, 20060305, "", {}}, 4, 400 + lom3 + 300 + 170, {{T("3А"), 3, 400 + 300 + 150}, {T("5А"), 2, lom3 + 20}},
          {{T("ИП Ёлкин"), 1, 400}, {T("ООО Лом"), 3, lom3 + 300 + 170}});
    check({0, 99991231, T("ЛОМ"), {}}, 3, lom3 + 300 + 170, {{T("3А"), 2, 450}, {T("5А"), 2, lom3 + 20}},
          {{T("ООО Лом"), 3, lom3 + 300 + 170}});
    check({20070101, 20071231, "", {}}, 0, 0, {}, {});
}

// A prepared act's detail says where its weights came from: kept, read back with the
// act, and the summary counts the acts whose weights did not all come from the scale.
TYPED_TEST_P(RegisterContract, WeightSourcesAreKeptAndCounted) {
    const struct {
        const char* supplier;
        const char* detail;
    } acts[] = {
        {"ООО Лом", "источник веса: весы/весы"},
        {"ООО Лом", "источник веса: весы/вручную"},
        {"ИП Ёлкин", ""},
        {"ИП Ёлкин", "источник веса: весы/нет, весы/весы"},
    };
    std::uint32_t number = 1;
    for (const auto& a : acts) {
        ASSERT_TRUE(this->reg_.reg->RecordAct(RegisterEntryKind::Prepared, Act(number++, a.supplier, {{"3А", 100, 0, 5}}),
                                              "", At(2006, 3, 4, 10), a.detail));
    }
    this->reg_.Reopen();
    RegisterAct back;
    ASSERT_TRUE(this->reg_.reg->Fetch(2, &back, nullptr));
    EXPECT_EQ(back.detail, "источник веса: весы/вручную");
    const std::vector<RegisterAct> listed = this->reg_.reg->Query({0, 99991231, "", ""}, 0, 10);
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0].detail, acts[3].detail);
    EXPECT_EQ(this->reg_.reg->Summarize({0, 99991231, "", ""}).typedActs, 2u);
    EXPECT_EQ(this->reg_.reg->Summarize({0, 99991231, T("ёлкин"), ""}).typedActs, 1u);
    EXPECT_EQ(this->reg_.reg->Summarize({20070101, 20071231, "", ""}).typedActs, 0u);
}

// Trucks weighed on arrival wait on the territory until their act or a reason closes
// them; the list survives a reopening, the chain stays intact and no act is listed.
TYPED_TEST_P(RegisterContract, FirstWeighingsWaitUntilClosed) {
    ASSERT_TRUE(this->reg_.reg->RecordFirstWeighing({0, "", T("А123ВС 77"), T("ООО Лом"), T("3А"), 12340},
                                                    At(2006, 3, 4, 9, 5)));
    ASSERT_TRUE(this->reg_.reg->RecordFirstWeighing({0, "", T("К777ММ 78"), T("ИП Ёлкин"), T("5А"), 9000},
                                                    At(2006, 3, 4, 9, 30)));
    ASSERT_TRUE(this->reg_.reg->RecordFirstWeighing({0, "", T("В001ВВ 78"), "", "", 7000}, At(2006, 3, 4, 10)));
    this->reg_.Reopen();
    std::vector<RegisterWeighing> waiting = this->reg_.reg->OnTerritory();
    ASSERT_EQ(waiting.size(), 3u);
    EXPECT_EQ(waiting[0].vehicle, T("А123ВС 77"));
    EXPECT_EQ(waiting[0].supplier, T("ООО Лом"));
    EXPECT_EQ(waiting[0].grade, T("3А"));
    EXPECT_EQ(waiting[0].gross, 12340u);
    EXPECT_EQ(waiting[0].moment, "2006-03-04 09:05");
    ASSERT_TRUE(this->reg_.reg->CloseWeighing(waiting[1].entry, T("уехал без разгрузки"), At(2006, 3, 4, 11)));
    this->reg_.Reopen();
    waiting = this->reg_.reg->OnTerritory();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[1].vehicle, T("В001ВВ 78"));
    EXPECT_EQ(this->reg_.reg->Count({0, 99991231, "", ""}), 0u);
    EXPECT_EQ(this->reg_.reg->Verify().result, RegisterCheck::Result::Intact);
    EXPECT_EQ(this->reg_.reg->EntryCount(), 4);
}

// "Аннулировать акт": the act stays listed, marked with its moment and reason, out of
// every total and counted on its own; once only; "Исправить" records the act prepared
// in its place as replacing it. The chain stays intact.
TYPED_TEST_P(RegisterContract, AnAnnulledActStaysListedOutOfTheSummaries) {
    this->reg_.RecordSix();
    ActRegister* reg = this->reg_.reg.get();
    ASSERT_TRUE(reg->AnnulAct(4, T("ошибка в весе"), At(2006, 3, 6, 9, 30)));
    EXPECT_FALSE(reg->AnnulAct(4, T("ещё раз"), At(2006, 3, 6, 9, 31)));
    EXPECT_EQ(reg->LastError(), T("Акт № 3 уже аннулирован."));
    // Once only, an act only.
    for (const std::int64_t entry : {std::int64_t{4}, std::int64_t{3}, std::int64_t{99}}) {
        SCOPED_TRACE(entry);
        EXPECT_FALSE(reg->AnnulAct(entry, T("ещё раз"), At(2006, 3, 6, 9, 31)));
        EXPECT_FALSE(reg->LastError().empty());
    }
    EXPECT_EQ(this->reg_.reg->EntryCount(), 7);
    // Act 5 prepared in its place.
    const ActImage again = Act(5, "ООО Лом", {{"5А", 900, 100, 9}});
    ASSERT_TRUE(this->reg_.Prepare(again, At(2006, 3, 6, 10)));
    ASSERT_TRUE(reg->RecordEvent(RegisterEntryKind::Replaces, again, At(2006, 3, 6, 10), "4"));
    this->reg_.Reopen();
    reg = this->reg_.reg.get();
    const std::vector<RegisterAct> acts = reg->Query(RegisterFilter{}, 0, 10);
    ASSERT_EQ(acts.size(), 5u);
    for (const RegisterAct& a : acts) {
        SCOPED_TRACE(a.number);
        EXPECT_EQ(a.annulled, a.number == 3);
        EXPECT_EQ(a.replacesNumber, a.number == 5 ? 3u : 0u);
        if (a.number != 3) continue;
        EXPECT_EQ(a.annulledMoment, "2006-03-06 09:30");
        EXPECT_EQ(a.annulReason, T("ошибка в весе"));
    }
    RegisterAct found;
    ASSERT_TRUE(reg->FindNumber(3, 2006, &found));  // the number stays taken
    EXPECT_TRUE(found.annulled);
    ASSERT_TRUE(reg->Fetch(4, &found, nullptr));
    EXPECT_TRUE(found.annulled);
    EXPECT_EQ(found.annulReason, T("ошибка в весе"));
    std::size_t each = 0;
    EXPECT_TRUE(reg->ForEach(RegisterFilter{}, [&](const RegisterAct& a) {
        each += a.annulled ? 1 : 0;
        return true;
    }));
    EXPECT_EQ(each, 1u);
    // Out of every total, counted on its own, whole periods and searches alike.
    const std::uint32_t lom5 = NetWeight(900, 100, 9);
    struct Case {
        RegisterFilter filter;
        std::uint64_t acts, net, annulled;
        std::vector<RegisterTotal> grades, suppliers;
    } cases[] = {
        {{20060304, 20060305, "", {}}, 2, 700, 1, {{T("3А"), 2, 700}}, {{T("ИП Ёлкин"), 1, 400}, {T("ООО Лом"), 1, 300}}},
        {{0, 99991231, T("лом"), {}}, 2, 300 + lom5, 1, {{T("3А"), 1, 300}, {T("5А"), 1, lom5}},
         {{T("ООО Лом"), 2, 300 + lom5}}},
        {{20060306, 20060306, "", {}}, 1, lom5, 0, {{T("5А"), 1, lom5}}, {{T("ООО Лом"), 1, lom5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.search + std::to_string(c.filter.fromDay));
        const RegisterSummary s = reg->Summarize(c.filter);
        EXPECT_EQ(s.acts, c.acts);
        EXPECT_EQ(s.net, c.net);
        EXPECT_EQ(s.annulledActs, c.annulled);
        EXPECT_EQ(s.typedActs, c.acts);
        EXPECT_TRUE(SameTotals(s.grades, c.grades));
        EXPECT_TRUE(SameTotals(s.suppliers, c.suppliers));
    }
    EXPECT_EQ(reg->Count(RegisterFilter{}), 5u);
    const RegisterCheck check = reg->Verify();
    EXPECT_EQ(check.result, RegisterCheck::Result::Intact);
    EXPECT_EQ(check.count, 9);
}

TYPED_TEST_P(RegisterContract, TheSettingsFileKeepsTheSealOfTheLastEntry) {
    std::string before, three;
    for (int k = 1; k <= 3; ++k) {
        before = testutil::ReadFile(this->reg_.Prm());
        ASSERT_TRUE(this->reg_.Prepare(testutil::FiveRowAct(static_cast<std::uint32_t>(k)), At(2006, 3, 3)));
        const std::string prm = testutil::ReadFile(this->reg_.Prm());
        EXPECT_NE(prm.find("[Register]\r\n"), std::string::npos) << prm;
        EXPECT_NE(prm.find("\r\nCount=" + std::to_string(k) + "\r\n"), std::string::npos) << prm;
        EXPECT_NE(prm, before);
        EXPECT_EQ(prm.substr(0, 17), "[Common]\r\nNmb=1\r\n");
        EXPECT_EQ(this->reg_.reg->UnsealedPreparedNumber(), 0u);
        three = prm;
    }
    // A run that ended after the entry and before the settings file: the seal one
    // entry behind still verifies, and the number the act took is known.
    testutil::WriteFile(this->reg_.Prm(), before);
    this->reg_.Reopen();
    EXPECT_EQ(this->reg_.reg->Verify().result, RegisterCheck::Result::Intact);
    EXPECT_EQ(this->reg_.reg->UnsealedPreparedNumber(), 3u);
    // The next entry brings the seal up first; an event left behind names no number.
    ASSERT_TRUE(this->reg_.reg->RecordEvent(RegisterEntryKind::Printed, testutil::FiveRowAct(3), At(2006, 3, 3), ""));
    EXPECT_NE(testutil::ReadFile(this->reg_.Prm()).find("\r\nCount=4\r\n"), std::string::npos);
    testutil::WriteFile(this->reg_.Prm(), three);
    this->reg_.Reopen();
    EXPECT_EQ(this->reg_.reg->UnsealedPreparedNumber(), 0u);
    EXPECT_EQ(this->reg_.reg->Verify().result, RegisterCheck::Result::Intact);
}

TYPED_TEST_P(RegisterContract, VerifyNamesTheFirstBrokenEntry) {
    using R = RegisterCheck::Result;
    struct Case {
        const char* name;
        bool harmed;
        Harm harm;
        std::int64_t seq;
        bool sealChanged;
        R result;
        std::int64_t entry;
    } cases[] = {
        {"untouched", false, Harm::Remove, 0, false, R::Intact, 0},
        {"a supplier changed", true, Harm::ChangeSupplier, 4, false, R::Changed, 4},
        {"an entry removed", true, Harm::Remove, 4, false, R::Removed, 4},
        {"an entry added at the end", true, Harm::AppendCopy, 6, false, R::Inserted, 7},
        {"the tail removed", true, Harm::RemoveFrom, 5, false, R::TailRemoved, 4},
        {"every entry removed", true, Harm::RemoveFrom, 1, false, R::TailRemoved, 0},
        {"the seal in the settings file changed", false, Harm::Remove, 0, true, R::Changed, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContractRegister<TypeParam> f;
        f.RecordSix();
        if (c.harmed) f.backend.Damage(f.reg, f.seal, c.harm, c.seq);
        if (c.sealChanged) {
            std::string prm = testutil::ReadFile(f.Prm());
            prm.replace(prm.find("Hash=") + 5, 64, std::string(64, '0'));
            testutil::WriteFile(f.Prm(), prm);
        }
        f.Reopen();
        const RegisterCheck check = f.reg->Verify();
        EXPECT_EQ(check.result, c.result);
        EXPECT_EQ(check.entry, c.entry);
        if (c.result == R::Intact) {
            EXPECT_EQ(check.count, 6);
        }
    }
}

REGISTER_TYPED_TEST_SUITE_P(RegisterContract, AnActKeepsEveryFieldItsRowsAndItsImage,
                            EventsBelongToTheirActAndAKnownRestoredActIsAnEvent,
                            QueriesAreNewestFirstByDayAndSearchIgnoresCase, SummariesCountEachGradeOncePerAct,
                            TheSettingsFileKeepsTheSealOfTheLastEntry, VerifyNamesTheFirstBrokenEntry,
                            WeightSourcesAreKeptAndCounted, FirstWeighingsWaitUntilClosed,
                            AnAnnulledActStaysListedOutOfTheSummaries,
                            TheListIsOrderedByTheActsOwnDateAndTime);

}  // namespace contract
