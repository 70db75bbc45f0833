// The act register on a real SQLite file: what an entry keeps, the seal chain and
// its check, the files it refuses, and the failures a record survives.
#include <gtest/gtest.h>
#include <nettle/sha2.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "register/register_entry.h"
#include "register/sqlite_register_impl.h"
#include "register_fixture.h"
#include "resources/ini_names.h"

using regtest::At;
using regtest::RawDb;
using regtest::RegisterDir;
using testutil::FiveRowAct;
using testutil::MakeActImage;
using testutil::ReadFile;
using testutil::WriteFile;

namespace {

// One act with a single row of grade 3А, so its net is NetWeight(4870, 1320, 2), the figure the
// summary test multiplies. Acts made with the default date share day and time, and their order in
// a list then depends on their entries alone.
ActImage OneRow(std::uint32_t number, const char* supplier, const char* date = "5 марта 2006 г. (10:00)") {
    return MakeActImage(number, date, supplier, nullptr, nullptr, {{"3А", 4870, 1320, 2}});
}

// Two lower-case digits a byte, the high half first: 0x3f gives "3f". The settings file writes its
// seal the same way, and the text is compared with it directly.
std::string Hex(const unsigned char* b, std::size_t n) {
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) (s += d[b[i] >> 4]) += d[b[i] & 15];
    return s;
}

// Six acts of March 2006, numbers 1..6, recorded at once.
void RecordSix(SqliteRegister& reg) {
    // Act k has number k, entry k and the date k March, and many expectations below are counted
    // from this. Вторчермет has acts 2 and 6, ООО Ромашка 1 and 4, ИП Петров 3, Металлобаза 5.
    const char* suppliers[] = {"ООО Ромашка", "Вторчермет", "ИП Петров", "ООО Ромашка", "Металлобаза", "Вторчермет"};
    for (std::uint32_t k = 1; k <= 6; ++k) {
        const std::string date = std::to_string(k) + " марта 2006 г. (9:05)";
        ASSERT_TRUE(reg.RecordAct(RegisterEntryKind::Prepared, OneRow(k, suppliers[k - 1], date.c_str()),
                                  std::string("ООО \"Тальвира\""), At(2006, 3, static_cast<int>(k)), ""));
    }
}

// Needed before any test that updates or deletes entries or rows through a plain connection;
// without it those statements fail and the damage never happens.
const char kDropTriggers[] =
    "DROP TRIGGER entries_append_only_u; DROP TRIGGER entries_append_only_d;"
    "DROP TRIGGER rows_append_only_u; DROP TRIGGER rows_append_only_d;";

}  // namespace

TEST(RegisterRecord, PreparedActKeepsEveryFieldInUtf8AndTheWholeImage) {
    RegisterDir d;
    ASSERT_TRUE(d.Open());
    EXPECT_EQ(d.result, RegisterOpen::Created);
    const ActImage image = FiveRowAct();
    ASSERT_TRUE(
        d.reg->RecordAct(RegisterEntryKind::Prepared, image, std::string("ООО \"Тальвира\""), At(2006, 3, 3), ""));
    // The register is closed first, so what follows is read from the file by a connection that
    // knows nothing of the program.
    d.reg.reset();

    // Any SQLite tool reads the texts as UTF-8.
    RawDb raw(d.Db());
    // Numbers come back as text too, because the helper reads each column as bytes. The day is
    // stored as the number yyyymmdd, and the moment separately as text to the minute.
    const auto e = raw.Rows(
        "SELECT seq, kind, number, day, moment, date_text, recipient, supplier, contract, vehicle, total_net FROM "
        "entries");
    ASSERT_EQ(e.size(), 1u);
    const std::vector<std::string> expected = {
        "1",
        "1",
        "1234",
        "20060303",
        "2006-03-03 09:05",
        "3 марта 2006 г. (9:05)",
        "ООО \"Тальвира\"",
        "ООО \"Вторчермет\"",
        "17/2006-П",
        "А 123 ВС 77",
        std::to_string(NetWeight(10000, 2000, 5) + NetWeight(1234, 0, 3) + NetWeight(15500, 15499, 80) +
                       NetWeight(50, 0, 1) + NetWeight(149, 0, 1))};
    EXPECT_EQ(e[0], expected);
    const auto rows = raw.Rows("SELECT pos, grade, gross, tare, contamination, net FROM act_rows ORDER BY pos");
    const std::vector<std::vector<std::string>> expectedRows = {
        {"1", "3А", "10000", "2000", "5", std::to_string(NetWeight(10000, 2000, 5))},
        {"2", "5А", "1234", "0", "3", std::to_string(NetWeight(1234, 0, 3))},
        {"3", "12А", "15500", "15499", "80", std::to_string(NetWeight(15500, 15499, 80))},
        {"4", "16А", "50", "0", "1", std::to_string(NetWeight(50, 0, 1))},
        {"5", "2А", "149", "0", "1", std::to_string(NetWeight(149, 0, 1))}};
    EXPECT_EQ(rows, expectedRows);
    // The stored image is the block without its trailing zero bytes.
    const std::string stored = raw.One("SELECT image FROM entries");
    // Two checks make one statement: the stored bytes begin the block, and from there to the end
    // of the block nothing but zeros follows.
    const std::string block(reinterpret_cast<const char*>(image.bytes), kActImageSize);
    EXPECT_EQ(stored, block.substr(0, stored.size()));
    EXPECT_EQ(block.find_first_not_of('\0', stored.size()), std::string::npos);
    // WAL mode is recorded in the database file, so a fresh connection sees it without setting it.
    EXPECT_EQ(raw.One("PRAGMA journal_mode"), "wal");

    // Read back through the register: the 746 bytes and the fields in Windows-1251.
    ASSERT_TRUE(d.Open(RegisterCreate::Never));
    EXPECT_EQ(d.result, RegisterOpen::Opened);
    RegisterAct act;
    ActImage back;
    // Filled with a pattern first: the trimmed zeros are not in the file, so Fetch has to write
    // them back itself for the comparison of the whole block to hold.
    std::memset(back.bytes, 0xAA, sizeof back.bytes);
    ASSERT_TRUE(d.reg->Fetch(1, &act, &back));
    EXPECT_EQ(std::memcmp(back.bytes, image.bytes, kActImageSize), 0);
    EXPECT_EQ(act.supplier, std::string("ООО \"Вторчермет\""));
    EXPECT_EQ(act.recipient, std::string("ООО \"Тальвира\""));
    EXPECT_EQ(act.dateText, std::string("3 марта 2006 г. (9:05)"));
    ASSERT_EQ(act.rows.size(), 5u);
    EXPECT_EQ(act.rows[2].grade, std::string("12А"));
}

TEST(RegisterRecord, EventsOfAnActAndActsFromFiles) {
    RegisterDir d;
    // With OnFirstEntry the opening succeeds and hands out a register although there is no file;
    // the result says NotYet, and the first RecordAct below makes the file.
    ASSERT_TRUE(d.Open(RegisterCreate::OnFirstEntry));
    EXPECT_EQ(d.result, RegisterOpen::NotYet);
    EXPECT_FALSE(testutil::FileExists(d.Db())) << "no file before the first entry";
    const ActImage a = FiveRowAct(), b = OneRow(9, "ИП Петров"), c = OneRow(10, "ООО Ромашка");
    SqliteRegister& r = *d.reg;
    ASSERT_TRUE(r.RecordAct(RegisterEntryKind::Prepared, a, "", At(2006, 3, 3), ""));
    ASSERT_TRUE(r.RecordEvent(RegisterEntryKind::Printed, a, At(2006, 3, 3, 9, 6), "Kyocera"));
    ASSERT_TRUE(
        r.RecordEvent(RegisterEntryKind::PrintFailed, a, At(2006, 3, 3, 9, 7), std::string("Kyocera: нет бумаги")));
    ASSERT_TRUE(r.RecordEvent(RegisterEntryKind::PrintCancelled, a, At(2006, 3, 3, 9, 8), "Kyocera"));
    ASSERT_TRUE(
        r.RecordEvent(RegisterEntryKind::SavedToFile, a, At(2006, 3, 3, 9, 9), std::string("/home/весы/Акт1234._am")));
    ASSERT_TRUE(
        r.RecordAct(RegisterEntryKind::RestoredFromFile, a, "", At(2006, 3, 4), std::string("/home/весы/Акт1234._am")));
    // Unlike act 1234 just above, this image is not in the register yet, so the same kind makes a
    // new act, entry 7, whose act column names itself.
    ASSERT_TRUE(r.RecordAct(RegisterEntryKind::RestoredFromFile, b, "", At(2006, 3, 6), "/tmp/b._am"));
    ASSERT_TRUE(r.RecordAct(RegisterEntryKind::Imported, c, "", At(2006, 4, 1), "/tmp/c._am"));
    // The event carries no entry number. The register finds the act by its image and so files this
    // under entry 7, although entry 8 came later.
    ASSERT_TRUE(r.RecordEvent(RegisterEntryKind::Printed, b, At(2006, 3, 6), "HP"));
    // Kinds go to their own call only.
    EXPECT_FALSE(r.RecordEvent(RegisterEntryKind::Prepared, a, At(2006, 3, 3), ""));
    EXPECT_FALSE(r.RecordAct(RegisterEntryKind::Printed, a, "", At(2006, 3, 3), ""));
    EXPECT_EQ(r.EntryCount(), 9);

    // The register is still open here; in WAL mode a second connection can read what has been
    // committed.
    RawDb raw(d.Db());
    // An act restored that the register holds is an event of it; a new one is an act.
    const std::vector<std::vector<std::string>> expected = {{"1", "1", "1", "1234", ""},
                                                            {"2", "2", "1", "1234", "Kyocera"},
                                                            {"3", "3", "1", "1234", "Kyocera: нет бумаги"},
                                                            {"4", "4", "1", "1234", "Kyocera"},
                                                            {"5", "5", "1", "1234", "/home/весы/Акт1234._am"},
                                                            {"6", "6", "1", "1234", "/home/весы/Акт1234._am"},
                                                            {"7", "6", "7", "9", "/tmp/b._am"},
                                                            {"8", "7", "8", "10", "/tmp/c._am"},
                                                            {"9", "2", "7", "9", "HP"}};
    // The third column is the entry of the act a line belongs to. Entries 2 to 6 all name 1, the
    // restored one included, while 7 and 8 name themselves.
    EXPECT_EQ(raw.Rows("SELECT seq, kind, act, number, detail FROM entries ORDER BY seq"), expected);
    // The list: acts only, newest first, each with its completed prints; an act
    // from a file takes the date of its date text.
    const std::vector<RegisterAct> acts = r.Query(RegisterFilter{}, 0, 10);
    ASSERT_EQ(acts.size(), 3u);
    EXPECT_EQ(acts[0].number, 10u);
    EXPECT_EQ(acts[0].kind, RegisterEntryKind::Imported);
    // Recorded on 1 April, yet listed under 5 March, the date in its text. Acts 9 and 10 share
    // that date and time, so the later entry comes first.
    EXPECT_EQ(acts[0].day, 20060305u);
    EXPECT_EQ(acts[1].number, 9u);
    EXPECT_EQ(acts[1].printCount, 1u);
    EXPECT_EQ(acts[2].number, 1234u);
    // Act 1234 has a print, a failed print and a cancelled one; the first alone counts.
    EXPECT_EQ(acts[2].printCount, 1u);
    EXPECT_TRUE(r.ContainsImage(b));
    // The number and date are those of act 9 and the supplier differs by one letter. Images are
    // told apart by their content, not by number.
    EXPECT_FALSE(r.ContainsImage(OneRow(9, "ИП Петрова")));
}

TEST(RegisterRecord, EntriesCannotBeChangedOrRemoved) {
    RegisterDir d;
    ASSERT_TRUE(d.Open());
    RecordSix(*d.reg);
    d.reg.reset();
    RawDb raw(d.Db());
    // The triggers are part of the database file, so they bind any connection that writes to it,
    // not just the program's. One statement of each sort is tried on each table.
    for (const char* sql : {"UPDATE entries SET supplier = 'x' WHERE seq = 2", "DELETE FROM entries WHERE seq = 6",
                            "UPDATE act_rows SET net = 1 WHERE entry = 1", "DELETE FROM act_rows WHERE entry = 3"}) {
        EXPECT_NE(raw.Exec(sql), SQLITE_OK) << sql;
    }
    EXPECT_EQ(raw.One("SELECT count(*) FROM entries"), "6");
    EXPECT_EQ(raw.One("SELECT supplier FROM entries WHERE seq = 2"), "Вторчермет");
}

TEST(RegisterSeal, EachEntrySealsThePreviousAndTheSettingsFileKeepsTheLast) {
    RegisterDir d;
    ASSERT_TRUE(d.Open());
    RecordSix(*d.reg);
    d.reg.reset();
    RawDb raw(d.Db());
    // Recomputed here with Nettle: SHA-256 over the previous seal and the entry's bytes.
    unsigned char previous[SHA256_DIGEST_SIZE] = {};
    for (int seq = 1; seq <= 6; ++seq) {
        RegisterAct act;
        ASSERT_TRUE(d.Open(RegisterCreate::Never));
        // Fetch supplies the act's rows alone; the other fields come from the raw query below, as
        // they are stored.
        ASSERT_TRUE(d.reg->Fetch(seq, &act, nullptr));
        // The columns are read by position, from row[0] for kind to row[13] for hash. A column
        // added in the middle shifts every index below it. The search text is not among them: the
        // seal doesn't cover it.
        const auto row = raw.Rows(
            "SELECT kind, moment, act, number, day, date_text, recipient, supplier, contract, "
            "vehicle, total_net, detail, image, hash FROM entries WHERE seq = " +
            std::to_string(seq))[0];
        RegisterEntry e;
        e.seq = seq;
        e.kind = static_cast<RegisterEntryKind>(std::stoi(row[0]));
        e.moment = row[1];
        e.act = std::stoll(row[2]);
        e.number = static_cast<std::uint32_t>(std::stoul(row[3]));
        e.day = static_cast<RegisterDay>(std::stoul(row[4]));
        e.dateText = row[5];
        e.recipient = row[6];
        e.supplier = row[7];
        e.contract = row[8];
        e.vehicle = row[9];
        e.totalNet = std::stoull(row[10]);
        e.detail = row[11];
        e.image = row[12];
        for (const RegisterRow& r : act.rows) e.rows.push_back(r);
        const std::string bytes = CanonicalBytes(e);
        sha256_ctx ctx;
        sha256_init(&ctx);
        // The previous seal goes in before the entry's own bytes. This ties each entry to all
        // those before it, so a change in entry 2 would call for new hashes from 2 to the end.
        sha256_update(&ctx, sizeof previous, previous);
        sha256_update(&ctx, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
        unsigned char digest[SHA256_DIGEST_SIZE];
        sha256_digest(&ctx, sizeof digest, digest);
        // The hash column holds the 32 raw bytes, which may include zeros; the helper builds its
        // strings with a length, so nothing is cut off.
        ASSERT_EQ(row[13], std::string(reinterpret_cast<const char*>(digest), sizeof digest)) << seq;
        std::memcpy(previous, digest, sizeof digest);
    }
    const std::string prm = ReadFile(d.Prm());
    EXPECT_NE(prm.find("[Register]\r\n"), std::string::npos) << prm;
    EXPECT_NE(prm.find("\r\nCount=6\r\n"), std::string::npos) << prm;
    EXPECT_NE(prm.find("\r\nHash=" + Hex(previous, sizeof previous) + "\r\n"), std::string::npos) << prm;
    // These 17 characters are all the fixture wrote to the settings file. The register's section
    // must come after them and leave them as they were.
    EXPECT_EQ(prm.substr(0, 17), "[Common]\r\nNmb=1\r\n");
}

TEST(RegisterSeal, VerifyNamesTheFirstBrokenEntry) {
    using R = RegisterCheck::Result;
    // Frees number 4 by moving entries 4 to 6 up by one. It goes through negative numbers so that
    // no entry lands on one still in use: 4 becomes -5 and then 5, while 5 becomes -6 and then 6.
    const std::string shift =
        "UPDATE entries SET seq = -seq - 1, act = -act - 1 WHERE seq >= 4;"
        "UPDATE entries SET seq = -seq, act = -act WHERE seq < 0;"
        "UPDATE act_rows SET entry = -entry - 1 WHERE entry >= 4;"
        "UPDATE act_rows SET entry = -entry WHERE entry < 0;";
    // Entry 3 with its rows and its hash, put in the gap at 4. The hash belongs to the place after
    // entry 2, so it doesn't continue the chain here, while the entry behind the copy still
    // follows the real 3.
    const std::string copy3as4 =
        "INSERT INTO entries SELECT 4, kind, moment, 4, number, day, date_text, recipient, "
        "supplier, contract, vehicle, total_net, detail, image, search, hash FROM entries "
        "WHERE seq = 3; INSERT INTO act_rows SELECT 4, pos, grade, gross, tare, contamination, "
        "net FROM act_rows WHERE entry = 3;";
    // The expected entry depends on the result: for a change, removal or insertion it is where the
    // chain first breaks, for a lost tail the last entry still there (4 when 5 and 6 are gone, 0
    // when all are), and 0 for an intact register. The changed supplier must differ from the one
    // act 4 has, and does so in its last letter, a Latin one that looks the same.
    struct Case {
        const char* name;
        std::string sql;       // run on the database, triggers dropped
        std::string prmValue;  // replaces Hash= in the settings file when set
        R result;
        std::int64_t entry;
    } cases[] = {
        {"untouched", "", "", R::Intact, 0},
        {"a supplier changed", "UPDATE entries SET supplier = 'ООО Ромашкa' WHERE seq = 4", "", R::Changed, 4},
        {"a row's net changed", "UPDATE act_rows SET net = net + 1 WHERE entry = 2", "", R::Changed, 2},
        {"an image byte changed",
         "UPDATE entries SET image = substr(image, 1, 40) || 'x' || substr(image, 42) WHERE seq = 5", "", R::Changed,
         5},
        {"an entry removed", "DELETE FROM entries WHERE seq = 4; DELETE FROM act_rows WHERE entry = 4", "", R::Removed,
         4},
        {"an entry removed and the rest renumbered",
         "DELETE FROM entries WHERE seq = 4; DELETE FROM act_rows WHERE entry = 4;"
         "UPDATE entries SET seq = -seq + 1, act = -act + 1 WHERE seq > 4;"
         "UPDATE entries SET seq = -seq, act = -act WHERE seq < 0;"
         "UPDATE act_rows SET entry = -entry + 1 WHERE entry > 4; UPDATE act_rows SET entry = -entry WHERE entry < 0;",
         "", R::Removed, 4},
        {"an entry inserted", shift + copy3as4, "", R::Inserted, 4},
        {"an entry added at the end",
         "INSERT INTO entries SELECT 7, kind, moment, 7, number, day, date_text, recipient, supplier, contract, "
         "vehicle, "
         "total_net, detail, image, search, hash FROM entries WHERE seq = 6",
         "", R::Inserted, 7},
        {"the tail removed", "DELETE FROM entries WHERE seq >= 5; DELETE FROM act_rows WHERE entry >= 5", "",
         R::TailRemoved, 4},
        {"every entry removed", "DELETE FROM entries; DELETE FROM act_rows", "", R::TailRemoved, 0},
        {"the seal in the settings file changed", "", std::string(64, '0'), R::Changed, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegisterDir d;
        ASSERT_TRUE(d.Open());
        RecordSix(*d.reg);
        d.reg.reset();
        // The plain connection is closed at the end of this block, before the register opens the
        // file.
        if (!c.sql.empty()) {
            RawDb raw(d.Db());
            ASSERT_EQ(raw.Exec(kDropTriggers), SQLITE_OK);
            ASSERT_EQ(raw.Exec(c.sql), SQLITE_OK);
        }
        if (!c.prmValue.empty()) {
            std::string prm = ReadFile(d.Prm());
            // Five is the length of "Hash=", and 64 the hexadecimal digits of a SHA-256 digest, so
            // the replacement keeps the length of the file. With every entry sound and just this
            // value wrong, Verify names the last entry, 6.
            const std::size_t at = prm.find("Hash=") + 5;
            prm.replace(at, 64, c.prmValue);
            WriteFile(d.Prm(), prm);
        }
        ASSERT_TRUE(d.Open(RegisterCreate::Never));
        const RegisterCheck check = d.reg->Verify();
        EXPECT_EQ(check.result, c.result);
        EXPECT_EQ(check.entry, c.entry);
        if (c.result == R::Intact) {
            EXPECT_EQ(check.count, 6);
        }
    }
}

// Verify makes the day totals again from the entries whatever order their days come
// in (an act imported for an earlier day, events between the acts, one grade in two
// rows of an act) and finds each difference, naming the earliest day that differs.
TEST(RegisterSeal, VerifyFindsEachDifferenceInTheDayTotalsWhateverTheOrderOfTheDays) {
    // The day is the one Verify has to name in its detail; null means that nothing differs. On 2
    // March grade 3А has two acts and 5А has one, so setting both counts to 2 alters 5А alone. The
    // case with two differences has them in different tables, and the earlier day must win
    // although the totals table differs too.
    const struct Case {
        const char* name;
        const char* sql;
        const char* day;
    } cases[] = {
        {"none", "", nullptr},
        {"an act counted twice in its grade", "UPDATE day_grades SET acts = 2 WHERE day = 20060302", "02.03.2006"},
        {"a supplier's net", "UPDATE day_suppliers SET net = net + 1 WHERE day = 20060302", "02.03.2006"},
        {"a day removed", "DELETE FROM day_totals WHERE day = 20060302", "02.03.2006"},
        {"a supplier removed", "DELETE FROM day_suppliers WHERE day = 20060306", "06.03.2006"},
        {"a day after the last", "INSERT INTO day_suppliers VALUES(20060307, 'ООО Фантом', 1, 5)", "07.03.2006"},
        {"a day before the first", "INSERT INTO day_grades VALUES(20060101, '3А', 1, 5)", "01.01.2006"},
        {"a grade beside the others", "INSERT INTO day_grades VALUES(20060304, '1А', 1, 5)", "04.03.2006"},
        {"the earliest of two",
         "UPDATE day_totals SET net = 1 WHERE day = 20060305; "
         "UPDATE day_grades SET net = 1 WHERE day = 20060302",
         "02.03.2006"},
        {"a count as text", "UPDATE day_totals SET acts = 'один' WHERE day = 20060304", "04.03.2006"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegisterDir d;
        ASSERT_TRUE(d.Open());
        RecordSix(*d.reg);
        // Entry 8 is dated 2 March but recorded after those of 3 to 6 March. Its grade 3А stands
        // in two rows and must still count as one act, beside that of entry 2.
        const ActImage earlier = MakeActImage(20, "2 марта 2006 г. (10:00)", "Вторчермет", nullptr, nullptr,
                                              {{"3А", 900, 100, 1}, {"5А", 300, 0, 0}, {"3А", 500, 0, 0}});
        ASSERT_TRUE(d.reg->RecordEvent(RegisterEntryKind::Printed, OneRow(6, "Вторчермет", "6 марта 2006 г. (9:05)"),
                                       At(2006, 3, 6, 9, 6), "Kyocera"));
        ASSERT_TRUE(d.reg->RecordAct(RegisterEntryKind::Imported, earlier, "", At(2006, 3, 7), "/tmp/a20._am"));
        // Checked before the edit as well, so that a difference found later can come from the edit
        // alone.
        ASSERT_EQ(d.reg->Verify().result, RegisterCheck::Result::Intact);
        d.reg.reset();
        // The tables of totals take these statements with the triggers in place; the append-only
        // ones guard entries and rows.
        ASSERT_EQ(RawDb(d.Db()).Exec(c.sql), SQLITE_OK);
        ASSERT_TRUE(d.Open(RegisterCreate::Never));
        // Opening leaves altered totals as they are; otherwise there would be nothing left to find
        // here.
        const RegisterCheck check = d.reg->Verify();
        if (!c.day) {
            EXPECT_EQ(check.result, RegisterCheck::Result::Intact);
            continue;
        }
        EXPECT_EQ(check.result, RegisterCheck::Result::DerivedChanged);
        // The day is stored as 20060302 but told as 02.03.2006.
        EXPECT_EQ(check.detail, std::string("итоги за ") + c.day);
    }
}

TEST(RegisterSeal, ARunThatEndedBetweenTheEntryAndTheSealStillVerifies) {
    // The entry is durable before the settings file hears of it: a seal one entry
    // behind, or a hash one entry ahead of its count, is what such a run leaves.
    RegisterDir d;
    ASSERT_TRUE(d.Open());
    RecordSix(*d.reg);
    const std::string six = ReadFile(d.Prm());
    ASSERT_TRUE(d.reg->RecordAct(RegisterEntryKind::Prepared, FiveRowAct(7), "", At(2006, 3, 7), ""));
    const std::string seven = ReadFile(d.Prm());
    const std::size_t hash7 = seven.find("Hash=") + 5;
    // The count of six with the seal of entry 7: the state in which the hash was written and the
    // count was not yet.
    std::string hashAhead = six;
    hashAhead.replace(six.find("Hash=") + 5, 64, seven.substr(hash7, 64));
    // All three settings texts meet the same database of seven entries. The extra entry is
    // accepted because its hash continues the chain; a copied entry at the end, as in the test
    // above, is reported as inserted.
    for (const std::string& prm : {six, hashAhead, seven}) {
        WriteFile(d.Prm(), prm);
        ASSERT_TRUE(d.Open(RegisterCreate::Never));
        const RegisterCheck check = d.reg->Verify();
        EXPECT_EQ(check.result, RegisterCheck::Result::Intact) << prm;
        EXPECT_EQ(check.count, 7);
    }
}

TEST(RegisterFiles, FilesThatAreNotOurRegisterAreRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(RegisterDir&)> make;
        RegisterOpen result;
    };
    // The checkpoint leaves the whole register in the main file and the log empty. The cases below
    // cut or overwrite the main file's bytes, and a log with newer pages could cover that up.
    const auto registerOfSix = [](RegisterDir& d) {
        ASSERT_TRUE(d.Open());
        RecordSix(*d.reg);
        d.reg.reset();
        RawDb(d.Db()).Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    };
    const Case cases[] = {
        {"a text file", [](RegisterDir& d) { WriteFile(d.Db(), "acts: 1, 2, 3\n"); }, RegisterOpen::Foreign},
        {"another program's database",
         [](RegisterDir& d) {
             RawDb raw(d.Db());
             raw.Exec("CREATE TABLE entries(x); INSERT INTO entries VALUES(1)");
         },
         RegisterOpen::Foreign},
        {"a register of a later version",
         [&](RegisterDir& d) {
             // The file is sound and sealed, but the version in its header is one this program
             // doesn't take, so it is refused as foreign and not called damaged.
             registerOfSix(d);
             RawDb(d.Db()).Exec("PRAGMA user_version = 2");
         },
         RegisterOpen::Foreign},
        {"a truncated register",
         [&](RegisterDir& d) {
             registerOfSix(d);
             // The first half still starts with a valid header, which is how it is known as a
             // register that has suffered and not as some other file.
             const std::string bytes = ReadFile(d.Db());
             WriteFile(d.Db(), bytes.substr(0, bytes.size() / 2));
         },
         RegisterOpen::Damaged},
        {"a register with its schema page overwritten",
         [&](RegisterDir& d) {
             registerOfSix(d);
             std::string bytes = ReadFile(d.Db());
             // SQLite's header takes the first 100 bytes and is kept, so the file can still be
             // recognised. The rest of the first 4096 bytes, where the schema begins, is
             // overwritten.
             for (std::size_t i = 100; i < 4096; ++i) bytes[i] = static_cast<char>(i * 7);
             WriteFile(d.Db(), bytes);
         },
         RegisterOpen::Damaged},
        {"a directory", [](RegisterDir& d) { std::filesystem::create_directory(d.Db()); }, RegisterOpen::Foreign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegisterDir d;
        c.make(d);
        // A directory has no bytes to read, so it gets an empty text here and is left out of the
        // comparison below.
        const std::string before = std::filesystem::is_directory(d.Db()) ? "" : ReadFile(d.Db());
        const std::string prm = ReadFile(d.Prm());
        // Now and OnFirstEntry are tried too: permission to create a register must not turn into
        // replacing a file that is already there.
        for (RegisterCreate create : {RegisterCreate::Never, RegisterCreate::Now, RegisterCreate::OnFirstEntry}) {
            EXPECT_FALSE(d.Open(create));
            EXPECT_EQ(d.result, c.result);
            EXPECT_NE(d.error.find(d.Db()), std::string::npos) << d.error;
        }
        if (!std::filesystem::is_directory(d.Db())) {
            EXPECT_EQ(ReadFile(d.Db()), before);
        }
        EXPECT_EQ(ReadFile(d.Prm()), prm);
        // Not even a log may be left beside a file that was refused; one would show that the
        // opening had begun to write.
        EXPECT_FALSE(testutil::FileExists(d.Db() + "-wal"));
    }
    // No file and none to be made.
    RegisterDir d;
    // A missing file has its own result, so a caller can tell it from one that is there but can't
    // be used.
    EXPECT_FALSE(d.Open(RegisterCreate::Never));
    EXPECT_EQ(d.result, RegisterOpen::Missing);
    EXPECT_FALSE(testutil::FileExists(d.Db()));
}

TEST(RegisterFiles, AReadOnlyRegisterIsListedAndNotWritten) {
    RegisterDir d;
    ASSERT_TRUE(d.Open());
    RecordSix(*d.reg);
    d.reg.reset();
    const std::string before = ReadFile(d.Db());
    // As another user (root ignores file modes): the file is the root's, mode 0644.
    const int status = testutil::InChild([&] {
        // The group goes first: once the user is no longer root, the process may not change its
        // group. Real, effective and saved ids are all set, which leaves no way back to root. Code
        // 10 means the test was not started as root.
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) return 10;
        RegisterOpen result;
        std::string error;
        // The seal store is left without a settings file. Verify must still return Intact from the
        // chain in the database alone.
        RegisterSealStore seal;
        // The file exists, so OnFirstEntry has nothing to create; the register opens for reading
        // and says so in its result.
        auto reg = SqliteRegister::Open(d.Db(), RegisterCreate::OnFirstEntry, seal, &result, &error);
        if (!reg) return 11;
        if (result != RegisterOpen::ReadOnly) return 12;
        if (reg->Query(RegisterFilter{}, 0, 10).size() != 6) return 13;
        if (reg->Verify().result != RegisterCheck::Result::Intact) return 14;
        // Refused with a message that says "read only" in Russian, which the next line looks for.
        if (reg->RecordAct(RegisterEntryKind::Prepared, FiveRowAct(7), "", At(2006, 3, 7), "")) return 15;
        if (reg->LastError().find("только для чтения") == std::string::npos) return 16;
        return 0;
    });
    ASSERT_LT(status, 200) << "ended by signal " << status - 200;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(d.Db()), before);
}

TEST(RegisterFiles, ALockedRegisterIsReportedAndTakesEntriesOnceFree) {
    RegisterDir d;
    ASSERT_TRUE(d.Open());
    RecordSix(*d.reg);
    {
        // Another program writing: the record waits, then fails and keeps nothing.
        RawDb other(d.Db());
        // Takes the write lock at once, without waiting for a first write, so the record below is
        // sure to meet it.
        ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
        EXPECT_FALSE(d.reg->RecordAct(RegisterEntryKind::Prepared, FiveRowAct(7), "", At(2006, 3, 7), ""));
        EXPECT_NE(d.reg->LastError().find(d.Db()), std::string::npos);
        other.Exec("ROLLBACK");
    }
    // The same act goes in once the lock is gone and becomes entry 7: the failed attempt left
    // neither a row nor a gap, and the chain verifies.
    ASSERT_TRUE(d.reg->RecordAct(RegisterEntryKind::Prepared, FiveRowAct(7), "", At(2006, 3, 7), ""));
    EXPECT_EQ(d.reg->Verify().result, RegisterCheck::Result::Intact);
    EXPECT_EQ(d.reg->EntryCount(), 7);
    d.reg.reset();
    {
        // Held exclusively by another program: not even opened.
        RawDb other(d.Db());
        // In WAL mode BEGIN EXCLUSIVE still lets others read. The exclusive locking mode is what
        // shuts them out, and it takes its lock when the database is used. Our own connection is
        // closed above, since with it open this lock could not be had.
        ASSERT_EQ(other.Exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM entries"),
                  SQLITE_OK);
        EXPECT_FALSE(d.Open(RegisterCreate::Never));
        // Told apart from a damaged file, for the register is sound and opens as soon as the other
        // program lets go.
        EXPECT_EQ(d.result, RegisterOpen::Locked);
    }
    ASSERT_TRUE(d.Open(RegisterCreate::Never));
    EXPECT_EQ(d.reg->EntryCount(), 7);
}

TEST(RegisterFiles, AFullDiskFailsTheRecordAndLosesNoEntry) {
    RegisterDir d;
    ASSERT_TRUE(d.Open());
    RecordSix(*d.reg);
    // The limit of 0 applies to the child, which inherits the open register; there no file can
    // grow. The parent keeps its own limits and checks the result afterwards.
    const int status = testutil::InChildWithFileLimit(0, [&] {
        int failed = 0;
        // From 7 to 39 makes 33 attempts, and every one has to report failure. A record that
        // claimed success, or a process ended by a signal, fails the test.
        for (std::uint32_t k = 7; k < 40; ++k)
            failed += !d.reg->RecordAct(RegisterEntryKind::Prepared, FiveRowAct(k), "", At(2006, 3, 7), "");
        return failed == 33 ? 0 : 20;
    });
    ASSERT_LT(status, 200) << "ended by signal " << status - 200;
    EXPECT_EQ(status, 0);
    d.reg.reset();
    ASSERT_TRUE(d.Open(RegisterCreate::Never));
    EXPECT_EQ(d.reg->EntryCount(), 6);
    EXPECT_EQ(d.reg->Verify().result, RegisterCheck::Result::Intact);
    // After the failures the register must take entries again, and the new one is number 7,
    // straight after the six.
    ASSERT_TRUE(d.reg->RecordAct(RegisterEntryKind::Prepared, FiveRowAct(7), "", At(2006, 3, 7), ""));
    EXPECT_EQ(d.reg->Verify().count, 7);
}

// Ё, ё, Е and е are one letter in the search, through SQL and in memory.
TEST(RegisterQuery, YoInEitherCase) {
    RegisterDir d;
    ASSERT_TRUE(d.Open());
    // The letter stands at the start of a word as a capital, in lower case, and once written as Е.
    // All three acts share a date and time, so a search that finds them all gives 3, 2, 1.
    const char* suppliers[] = {"ООО Ёлка", "ёлочка", "Елкин"};
    for (std::uint32_t k = 1; k <= 3; ++k) {
        ASSERT_TRUE(d.reg->RecordAct(RegisterEntryKind::Prepared, OneRow(k, suppliers[k - 1]), "",
                                     At(2006, 3, static_cast<int>(k)), ""));
    }
    const struct {
        const char* search;
        std::vector<std::uint32_t> numbers;
    } cases[] = {{"ЁЛ", {3, 2, 1}}, {"ёл", {3, 2, 1}}, {"Ёлочка", {2}},
                 {"ел", {3, 2, 1}}, {"ЕЛКИН", {3}},    {"ёлкин", {3}}};
    for (const bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "SQL");
        // The threshold is a number of acts. 0 sends every search to memory, and a million is far
        // above what the test records, so every search goes through SQL.
        d.reg->SetMemorySearchFrom(inMemory ? 0 : 1000000);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.search);
            RegisterFilter f;
            f.search = c.search;
            std::vector<std::uint32_t> numbers;
            for (const RegisterAct& a : d.reg->Query(f, 0, 100)) numbers.push_back(a.number);
            EXPECT_EQ(numbers, c.numbers);
            // The count must agree with the list on either path, since the two are asked
            // separately.
            EXPECT_EQ(d.reg->Count(f), c.numbers.size());
        }
    }
}

TEST(RegisterQuery, NumbersOfTheYearSearchPeriodsAndTotals) {
    RegisterDir d;
    ASSERT_TRUE(d.Open());
    RecordSix(*d.reg);
    SqliteRegister& r = *d.reg;
    // The number 3 again in the next year. A number alone doesn't name an act here, so FindNumber
    // takes the year too.
    ASSERT_TRUE(r.RecordAct(RegisterEntryKind::Prepared, OneRow(3, "ВТОРЧЕРМЕТ-ЮГ", "2 января 2007 г. (8:00)"), "",
                            At(2007, 1, 2), ""));
    RegisterAct found;
    ASSERT_TRUE(r.FindNumber(3, 2006, &found));
    EXPECT_EQ(found.dateText, std::string("3 марта 2006 г. (9:05)"));
    ASSERT_TRUE(r.FindNumber(3, 2007, &found));
    EXPECT_EQ(found.day, 20070102u);
    // A null result pointer is accepted: the call then answers just whether there is such an act.
    EXPECT_FALSE(r.FindNumber(3, 2005, nullptr));
    EXPECT_FALSE(r.FindNumber(8, 2006, nullptr));

    // Both ends of the period are included, and the numbers are in the order of the list, latest
    // first; the first 3 in a list is the act of 2007. Searching "5" finds act 5 alone although
    // each date text contains one, as in "9:05", so date texts are not searched.
    struct Case {
        RegisterDay from, to;
        const char* search;  // UTF-8
        std::vector<std::uint32_t> numbers;
    } cases[] = {
        {0, 99991231, "", {3, 6, 5, 4, 3, 2, 1}},
        {20060302, 20060304, "", {4, 3, 2}},
        {20060302, 20060304, "о", {4, 3, 2}},  // the period's last day included
        {0, 99991231, "втор", {3, 6, 2}},      // Cyrillic, any case
        {0, 99991231, "ВтОрЧеРмЕт-юг", {3}},
        {20060101, 20061231, "ромашка", {4, 1}},
        {0, 99991231, "5", {5}},  // the number
        {0, 99991231, "нет такого", {}},
        {20060301, 20060331, "%", {}},  // a LIKE wildcard is a plain character
    };
    // Through SQL, and through the texts held in memory (as for long periods); acts
    // added after the texts were read, one of them dated earlier, are found too.
    for (const bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "SQL");
        // The loop ends on the memory path, and the checks after it rely on that setting.
        r.SetMemorySearchFrom(inMemory ? 0 : 1000000);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.search);
            RegisterFilter f;
            f.fromDay = c.from;
            f.toDay = c.to;
            f.search = std::string(c.search);
            std::vector<std::uint32_t> numbers;
            for (const RegisterAct& a : r.Query(f, 0, 100)) numbers.push_back(a.number);
            EXPECT_EQ(numbers, c.numbers);
            EXPECT_EQ(r.Count(f), c.numbers.size());
            // Pages of the list.
            std::vector<std::uint32_t> paged;
            // Four pages of two cover at most seven acts. Put together they must give the list
            // again, with no act repeated or skipped where two pages meet.
            for (std::uint32_t offset = 0; offset < 8; offset += 2)
                for (const RegisterAct& a : r.Query(f, offset, 2)) paged.push_back(a.number);
            EXPECT_EQ(paged, c.numbers);
        }
    }
    RegisterFilter vtor;
    vtor.search = std::string("ВТОР");
    // Makes sure that the texts are in memory before the next two acts are recorded, so that these
    // have to be added to what is held.
    EXPECT_EQ(r.Count(vtor), 3u);
    ASSERT_TRUE(r.RecordAct(RegisterEntryKind::Imported, OneRow(90, "Вторчермет", "1 января 2006 г. (8:00)"), "",
                            At(2007, 2, 1), ""));
    ASSERT_TRUE(r.RecordAct(RegisterEntryKind::Prepared, OneRow(91, "Вторчермет"), "", At(2007, 2, 2), ""));
    std::vector<std::uint32_t> numbers;
    for (const RegisterAct& a : r.Query(vtor, 0, 100)) numbers.push_back(a.number);
    // A prepared act is listed by the day it was recorded: 91 comes first, as 2 February 2007,
    // although its text says 5 March 2006. An imported act is listed by its text: 90, recorded the
    // day before, comes last, as 1 January 2006.
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{91, 3, 6, 2, 90}));
    EXPECT_EQ(r.Count(vtor), 5u);
    // The same question through SQL. Both paths must count the two new acts.
    r.SetMemorySearchFrom(1000000);
    EXPECT_EQ(r.Count(vtor), 5u);

    RegisterFilter march;
    march.fromDay = 20060301;
    march.toDay = 20060331;
    // From the day totals, and from the acts themselves (a search that every act of
    // March matches: each supplier has an "о"); a grade counts once per act.
    ASSERT_TRUE(r.RecordAct(RegisterEntryKind::Prepared,
                            MakeActImage(95, "7 марта 2006 г. (9:05)", "ИП Петров", nullptr, nullptr,
                                         {{"3А", 1000, 0, 0}, {"3А", 2000, 0, 0}, {"5А", 300, 0, 0}}),
                            "", At(2006, 3, 7), ""));
    const RegisterSummary s = r.Summarize(march);
    // The search text changes nothing in what is found. It is there to make Summarize add up the
    // acts one by one, where without it the day totals answer.
    RegisterFilter marchSearched = march;
    marchSearched.search = std::string("О");
    const RegisterSummary scanned = r.Summarize(marchSearched);
    // Compares by position, so the two ways must agree on the order of the names as well as on the
    // sums.
    const auto same = [](const std::vector<RegisterTotal>& a, const std::vector<RegisterTotal>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].name != b[i].name || a[i].acts != b[i].acts || a[i].net != b[i].net) return false;
        return true;
    };
    EXPECT_EQ(scanned.acts, s.acts);
    EXPECT_EQ(scanned.net, s.net);
    EXPECT_TRUE(same(scanned.grades, s.grades));
    EXPECT_TRUE(same(scanned.suppliers, s.suppliers));
    const std::uint64_t net = NetWeight(4870, 1320, 2);
    // Six acts and number 95. Its rows add 1000 + 2000 + 300 = 3300 to the net; grade 3А gets 3000
    // of that but one act more, not two, and 5А is in this act alone. Acts 90 and 91 lie outside
    // the period.
    EXPECT_EQ(s.acts, 7u);
    EXPECT_EQ(s.net, 6 * net + 3300);
    ASSERT_EQ(s.grades.size(), 2u);
    EXPECT_EQ(s.grades[0].name, std::string("3А"));
    EXPECT_EQ(s.grades[0].acts, 7u);
    EXPECT_EQ(s.grades[0].net, 6 * net + 3000);
    EXPECT_EQ(s.grades[1].acts, 1u);
    ASSERT_EQ(s.suppliers.size(), 4u);
    EXPECT_EQ(s.suppliers[0].name, std::string("Вторчермет"));
    // Acts 2 and 6. Act 91 has the same supplier and a March date in its text, but counts under
    // 2007.
    EXPECT_EQ(s.suppliers[0].acts, 2u);
    EXPECT_EQ(s.suppliers[0].net, 2 * net);
}

TEST(RegisterQuery, ARegisterWithoutDayTotalsGetsThemOnOpening) {
    RegisterDir d;
    ASSERT_TRUE(d.Open());
    RecordSix(*d.reg);
    RegisterFilter march;
    march.fromDay = 20060301;
    march.toDay = 20060331;
    const RegisterSummary before = d.reg->Summarize(march);
    d.reg.reset();
    // Leaves a register that has its entries and none of the three tables of totals.
    ASSERT_EQ(RawDb(d.Db()).Exec("DROP TABLE day_totals; DROP TABLE day_grades; DROP TABLE day_suppliers"), SQLITE_OK);
    // Opening makes the tables again from the entries even with Never, which forbids a new file,
    // not work on an existing one.
    ASSERT_TRUE(d.Open(RegisterCreate::Never));
    // Read through a second connection, so the totals must have reached the file and not just this
    // register's memory.
    EXPECT_EQ(RawDb(d.Db()).One("SELECT sum(acts) FROM day_totals"), "6");
    const RegisterSummary after = d.reg->Summarize(march);
    EXPECT_EQ(after.acts, before.acts);
    EXPECT_EQ(after.net, before.net);
    EXPECT_EQ(after.suppliers.size(), before.suppliers.size());
    EXPECT_EQ(d.reg->Count(march), 6u);
    EXPECT_EQ(d.reg->Verify().result, RegisterCheck::Result::Intact);
}

TEST(RegisterQuery, PagesFarDownTheListAreTheListsOwn) {
    RegisterDir d;
    ASSERT_TRUE(d.Open());
    // Nothing here depends on surviving a sudden end, so the many records may go without that
    // guarantee.
    d.reg->SetDurable(false);
    // 1,500 acts over 40 days, several a day.
    for (std::uint32_t k = 1; k <= 1500; ++k) {
        // k % 40 runs from 0 to 39: 0 to 27 are 1 to 28 January, and 28 to 39 are 1 to 12
        // February. So k = 40 gives 1 January and k = 68 gives 1 February.
        const int day = 1 + static_cast<int>(k % 40) % 28;
        const int month = 1 + static_cast<int>(k % 40) / 28;
        // Times of day in no order of the entries: the pages follow the acts' own.
        const std::string date = std::to_string(day) + (month == 1 ? " января" : " февраля") + " 2006 г. (" +
                                 std::to_string(k * 7 % 24) + ":" + std::to_string(10 + k * 13 % 50) + ")";
        ASSERT_TRUE(d.reg->RecordAct(RegisterEntryKind::Prepared, OneRow(k, "ИП Петров", date.c_str()), "",
                                     At(2006, month, day), ""));
    }
    RegisterFilter all;
    // The whole list from a single query is the measure for the pages below.
    const std::vector<RegisterAct> list = d.reg->Query(all, 0, 2000);
    ASSERT_EQ(list.size(), 1500u);
    // The offsets include the end of the list: 1480 leaves 20 acts, 1499 leaves one and 1500 none,
    // which must be an empty page and not an error.
    for (std::uint32_t offset : {999u, 1001u, 1234u, 1480u, 1499u, 1500u}) {
        const std::vector<RegisterAct> page = d.reg->Query(all, offset, 30);
        ASSERT_EQ(page.size(), std::min<std::size_t>(30, 1500 - offset)) << offset;
        for (std::size_t i = 0; i < page.size(); ++i) EXPECT_EQ(page[i].entry, list[offset + i].entry) << offset;
    }
    RegisterFilter january;
    january.fromDay = 20060101;
    january.toDay = 20060131;
    const std::vector<RegisterAct> jan = d.reg->Query(january, 0, 2000);
    // January holds 1,056 of the acts: 28 from each of 37 full rounds of 40, and 20 from the last
    // 20 numbers. The page at 1,010 is therefore deep in the list but still full.
    const std::vector<RegisterAct> page = d.reg->Query(january, 1010, 5);
    ASSERT_EQ(page.size(), 5u);
    EXPECT_EQ(page[0].entry, jan[1010].entry);
}

// The act's time of day as its date text ends, and as the list and the CSV show it.
TEST(RegisterQuery, TheTimeOfDayOfAnActsDateText) {
    // The minute is counted from midnight: 9:05 is 9 * 60 + 5 = 545. It is -1 when the text
    // doesn't end in a valid time in brackets: one digit for the minute, a minute of 65, an hour
    // of 39, a space behind the bracket or no opening bracket. Midnight is 0, so 0 can't stand for
    // "no time".
    const struct {
        const char* text;
        int minute;
        const char* shown;
    } cases[] = {
        {"3 марта 2006 г. (9:05)", 545, "09:05"},
        {"31 декабря 2026 г. (23:59)", 1439, "23:59"},
        {"1 января 2007 г. (0:00)", 0, "00:00"},
        {"1 января 2007 г. (08:30)", 510, "08:30"},
        {"3 марта 2006 г.", -1, ""},
        {"3 марта 2006 г. (9:5)", -1, ""},
        {"3 марта 2006 г. (9:65)", -1, ""},
        {"3 марта 2006 г. (39:05)", -1, ""},
        {"3 марта 2006 г. (9:05) ", -1, ""},
        {"(1:00)", 60, "01:00"},
        {"", -1, ""},
        {"9:05)", -1, ""},
    };
    RegisterDir d;
    ASSERT_TRUE(d.Open());
    std::uint32_t number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ActMinuteOf(c.text), c.minute);
        EXPECT_EQ(ActTimeText(c.text), c.shown);
        // Every text is recorded too, even those without a time, so that the SQL expression below
        // can be tried on the same cases.
        ASSERT_TRUE(d.reg->RecordAct(RegisterEntryKind::Prepared, OneRow(++number, "ИП Петров", c.text), "",
                                     At(2006, 3, 3), ""));
    }
    // SQLite's own functions give the file's order the same time (any SQLite tool reads it).
    d.reg.reset();
    RawDb raw(d.Db());
    // The register was new, so case i is entry i + 1.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        // The program's function and the SQL expression must agree on each text, or the list would
        // be ordered one way in memory and another through SQL.
        EXPECT_EQ(
            raw.One(std::string("SELECT ") + kActMinuteSql + " FROM entries WHERE seq = " + std::to_string(i + 1)),
            std::to_string(cases[i].minute));
    }
}

// The list's order through SQL and through the texts held in memory: by day and time
// of day, the later entry first among equals; an act dated earlier in a day already
// held goes in its place.
TEST(RegisterQuery, TheListFollowsTheActsDateAndTimeOnEitherSearchPath) {
    RegisterDir d;
    ASSERT_TRUE(d.Open());
    SqliteRegister& r = *d.reg;
    // Acts 2 and 5 have the same minute, and 8:15 against 14:00 shows that times are compared as
    // times: as text, "8:15" would come out later. All are imported, so their days come from these
    // texts and not from 9 March, when they were recorded.
    const struct {
        std::uint32_t number;
        const char* date;
    } acts[] = {{1, "5 марта 2006 г. (14:00)"},
                {2, "5 марта 2006 г. (8:15)"},
                {3, "4 марта 2006 г. (18:00)"},
                {4, "5 марта 2006 г. (23:10)"},
                {5, "5 марта 2006 г. (8:15)"}};
    for (const auto& a : acts) {
        ASSERT_TRUE(r.RecordAct(RegisterEntryKind::Imported, OneRow(a.number, "ООО Лом", a.date), "", At(2006, 3, 9),
                                "file._am"));
    }
    for (const bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "SQL");
        r.SetMemorySearchFrom(inMemory ? 0 : 1000000);
        RegisterFilter f;
        f.search = "лом";
        std::vector<std::uint32_t> numbers;
        for (const RegisterAct& a : r.Query(f, 0, 100)) numbers.push_back(a.number);
        // 23:10, 14:00, then 8:15 twice with the later entry 5 first, and last the act of 4 March.
        EXPECT_EQ(numbers, (std::vector<std::uint32_t>{4, 1, 5, 2, 3}));
        numbers.clear();
        for (const RegisterAct& a : r.Query(f, 1, 2)) numbers.push_back(a.number);
        EXPECT_EQ(numbers, (std::vector<std::uint32_t>{1, 5}));
    }
    // Recorded while the texts are held in memory, as the loop left it. At 12:00 it belongs
    // between act 1 at 14:00 and act 5 at 8:15, not at the top where the newest entry would go.
    ASSERT_TRUE(r.RecordAct(RegisterEntryKind::Imported, OneRow(6, "ООО Лом", "5 марта 2006 г. (12:00)"), "",
                            At(2006, 3, 10), "file._am"));
    RegisterFilter f;
    f.search = "лом";
    std::vector<std::uint32_t> numbers;
    for (const RegisterAct& a : r.Query(f, 0, 100)) numbers.push_back(a.number);
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{4, 1, 6, 5, 2, 3}));
}

// Derived data edited outside the program (with the sqlite3 tool) is found when the
// register is opened, made again from the entries and said once; an untouched
// register says nothing. Verify still finds what it finds before the repair.
TEST(RegisterQuery, DerivedDataThatDiffersIsRepairedWhenOpened) {
    const char* const dropTriggers = "DROP TRIGGER entries_append_only_u; ";
    // What names the part that the message must mention; null means no message. Moving 100 from
    // one day to another keeps the overall sum, so a comparison of grand totals would miss it. A
    // grade with zero acts adds nothing to any sum and is still a difference.
    const struct Case {
        const char* name;
        const char* sql;
        const char* what;
    } cases[] = {
        {"untouched", "", nullptr},
        {"a day's count", "UPDATE day_totals SET acts = 118 WHERE day = 20060303", "Итоги по дням"},
        {"a day's net", "UPDATE day_totals SET net = net + 1 WHERE day = 20060304", "Итоги по дням"},
        {"a made-up supplier", "INSERT INTO day_suppliers VALUES(20060304, 'ООО Фантом', 1, 5000)", "Итоги по дням"},
        {"a supplier renamed", "UPDATE day_suppliers SET supplier = 'ООО Фантом' WHERE day = 20060305",
         "Итоги по дням"},
        {"a net moved to another day",
         "UPDATE day_totals SET net = net + CASE day WHEN 20060303 THEN 100 ELSE -100 END "
         "WHERE day IN (20060303, 20060304)",
         "Итоги по дням"},
        {"a grade renamed", "UPDATE day_grades SET grade = '5А' WHERE day = 20060303", "Итоги по дням"},
        {"a grade of no act", "INSERT INTO day_grades VALUES(20060303, '12А', 0, 0)", "Итоги по дням"},
        {"an act hidden", "UPDATE entries SET search = NULL WHERE seq = 2", "Тексты поиска"},
        {"an event listed", "UPDATE entries SET search = '2' WHERE seq = 7", "Тексты поиска"},
        {"both", "UPDATE entries SET search = '1' WHERE seq = 1; DELETE FROM day_totals WHERE day = 20060305",
         "Тексты поиска и итоги по дням"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegisterDir d;
        ASSERT_TRUE(d.Open());
        RecordSix(*d.reg);
        // Becomes entry 7, an event. One of the cases gives it a search text, which would make it
        // appear among the acts.
        ASSERT_TRUE(d.reg->RecordEvent(RegisterEntryKind::Printed, OneRow(2, "Вторчермет", "2 марта 2006 г. (9:05)"),
                                       At(2006, 3, 4), "q"));
        RegisterFilter march;
        march.fromDay = 20060301;
        march.toDay = 20060331;
        const RegisterSummary before = d.reg->Summarize(march);
        d.reg.reset();
        if (*c.sql) {
            // Dropping this trigger is needed for the cases that update entries; the others don't
            // mind.
            ASSERT_EQ(RawDb(d.Db()).Exec(std::string(dropTriggers) + c.sql), SQLITE_OK);
        }
        ASSERT_TRUE(d.Open(RegisterCreate::Never));
        if (c.what) {
            // Opening alone has repaired nothing; that is left to RepairDerived.
            EXPECT_EQ(d.reg->Verify().result, RegisterCheck::Result::DerivedChanged);
        }
        // Returns the sentence meant for the user, or an empty text when everything matched.
        const std::string told = d.reg->RepairDerived();
        if (!c.what) {
            EXPECT_EQ(told, "");
        } else {
            EXPECT_EQ(told, std::string(c.what) +
                                " журнала актов не совпадали с его записями (изменены вне программы) и построены "
                                "заново из записей.");
        }
        // The second call finds nothing, so the repaired data must really have been stored.
        EXPECT_EQ(d.reg->RepairDerived(), "");
        EXPECT_EQ(d.reg->Verify().result, RegisterCheck::Result::Intact);
        const RegisterSummary after = d.reg->Summarize(march);
        EXPECT_EQ(after.acts, before.acts);
        EXPECT_EQ(after.net, before.net);
        EXPECT_EQ(after.suppliers.size(), before.suppliers.size());
        EXPECT_EQ(after.grades.size(), before.grades.size());
        // Acts 2 and 6. Act 2 is the one a case hides by clearing its search text, so the count
        // shows that it is back in the list.
        EXPECT_EQ(d.reg->Count({0, 99991231, "вторч", {}}), 2u);
    }
}

// A plate typed with Latin letters is found by its Cyrillic form and the other way
// round; a register whose search texts were made before (ё kept, Latin kept) has them
// made again once when it is opened, and stays intact.
TEST(RegisterQuery, LatinLookAlikesAndTextsOfAnEarlierForm) {
    RegisterDir d;
    ASSERT_TRUE(d.Open());
    // The two plates look the same but are spelled with different letters: Latin in act 1,
    // Cyrillic in act 2. Date and time are equal, so a search that finds both gives 2, 1.
    ASSERT_TRUE(
        d.reg->RecordAct(RegisterEntryKind::Prepared,
                         MakeActImage(1, "3 марта 2006 г. (9:05)", "Ёлка", nullptr, "A123BC 77", {{"3А", 900, 0, 1}}),
                         "", At(2006, 3, 3), ""));
    ASSERT_TRUE(
        d.reg->RecordAct(RegisterEntryKind::Prepared,
                         MakeActImage(2, "3 марта 2006 г. (9:05)", "Лом", nullptr, "А123ВС 77", {{"3А", 900, 0, 1}}),
                         "", At(2006, 3, 3), ""));
    const auto found = [&](const char* search) {
        RegisterFilter f;
        f.search = search;
        std::vector<std::uint32_t> numbers;
        for (const RegisterAct& a : d.reg->Query(f, 0, 100)) numbers.push_back(a.number);
        return numbers;
    };
    // All Cyrillic, all Latin in lower case, and a mixture. Each must find both acts, so the
    // stored text and the search text are both brought to one alphabet and one case.
    for (const char* plate : {"А123ВС", "a123bc", "A123вс"})
        EXPECT_EQ(found(plate), (std::vector<std::uint32_t>{2, 1}));
    EXPECT_EQ(found("елка"), std::vector<std::uint32_t>{1});
    d.reg.reset();
    {
        RawDb raw(d.Db());
        // Sets up a search text in the earlier form: number, supplier, an empty contract and the
        // vehicle, parted by character 31. The table is dropped as well, so that the register no
        // longer carries its record of the form in use.
        ASSERT_EQ(raw.Exec("DROP TRIGGER entries_append_only_u; UPDATE entries SET search = '1' || char(31) || 'ёлка' "
                           "|| char(31) || '' || char(31) || 'a123bc 77' WHERE seq = 1; DROP TABLE register_meta"),
                  SQLITE_OK);
    }
    // No call of RepairDerived here: the opening itself makes the texts again, and the searches
    // below work at once.
    ASSERT_TRUE(d.Open(RegisterCreate::Never));
    EXPECT_EQ(found("елка"), std::vector<std::uint32_t>{1});
    EXPECT_EQ(found("А123ВС"), (std::vector<std::uint32_t>{2, 1}));
    // The search text is not part of the sealed bytes, so making it again leaves every hash valid.
    EXPECT_EQ(d.reg->Verify().result, RegisterCheck::Result::Intact);
}
