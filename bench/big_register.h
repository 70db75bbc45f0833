/*
 * Fills an SQLite register with a million made-up acts on first use and opens that same register
 * for later callers. OpenBig asks Big for the shared BigRegister, whose constructor either accepts
 * the database already on disk or rebuilds it, drawing each act from ActMaker. A rebuild first
 * writes the acts with an empty seal store, then seals the last one through the settings file and
 * adds one event under that seal. The first call can therefore take minutes and belongs outside
 * timed code.
 */
#pragma once
// The generated register of 1,000,000 acts (thirty years of a busy yard, about 90
// acts a day) that the register benchmarks share. It is made once (a few minutes) and
// kept in $SKRAVEL_BENCH_REGISTER_DIR (default: the system's temporary folder,
// skravel-bench-register-1m/); later runs reuse it.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "act/act_image.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "register/register_seal.h"
#include "register/sqlite_db.h"
#include "register/sqlite_register.h"
#include "register/text_utf8.h"
#include "storage/ini_access.h"

namespace bigreg {

// Both the number of acts to write and the threshold for reuse: raising it makes an existing
// smaller register be rebuilt.
constexpr std::int64_t kActs = 1000000;
constexpr int kFirstYear = 1997;  // 1997..2026

// Act images hold one byte per character, so the UTF-8 literals pass through here before they are
// stored.
inline std::string W(const std::string& utf8) { return Cp1251FromUtf8(utf8); }

// Days since 1970-01-01 to the calendar date (proleptic Gregorian).
inline LocalDateTime FromDays(std::int64_t z, int hour, int minute) {
    // Moves day 0 to 1 March of year 0, so that a leap day falls at the end of a counted year. Day
    // 0 gives era 4, yoe 369, doy 306 and mp 10, which comes out as 1 January 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    LocalDateTime t;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
    t.hour = hour;
    t.minute = minute;
    return t;
}

// Inverse of FromDays. January and February count as months 10 and 11 of the year before, so 1
// January 1997 is taken as year 1996 with doy 306 and gives 9862.
inline std::int64_t DaysFrom(int y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The acts of the generated register: 2,000 suppliers, 24 grades, 1 to 5 rows.
class ActMaker {
public:
    ActMaker() {
        const char* forms[] = {"ООО", "ИП", "АО", "ЗАО"};
        const char* words[] = {"Вторчермет",  "Металлобаза", "Уралвтор",  "Сибметалл", "Ромашка",
                               "Вторцветмет", "Лом-Сервис",  "Стальпром", "Техресурс", "Промлом"};
        // The form changes at every step and the word at every fourth, so the pair repeats after
        // 40; the number keeps names distinct. For example, 5 gives ИП with Металлобаза-5.
        for (int i = 0; i < 2000; ++i)
            suppliers_.push_back(
                W(std::string(forms[i % 4]) + " \"" + words[i / 4 % 10] + "-" + std::to_string(i) + "\""));
        const char* grades[] = {"3А", "5А", "12А", "16А", "2А", "3АН", "5АН", "17А", "20А", "22А", "25А", "1А",
                                "А1", "А2", "А3",  "Б1",  "Б2", "Б3",  "М1",  "М2",  "Л1",  "Л2",  "Н1",  "Н2"};
        for (const char* g : grades) grades_.push_back(W(g));
    }

    // The date, time and act number follow from i alone, but the rest comes from the shared
    // generator, so the content also depends on the calls made before.
    ActImage Make(std::int64_t i, LocalDateTime* when) {
        const std::int64_t first = DaysFrom(kFirstYear, 1, 1), last = DaysFrom(kFirstYear + 29, 12, 31);
        // Spreads the acts evenly over 10957 days: act 0 falls on the first day and act 999999 on
        // day 10956, the last. Dates never go backwards as i grows.
        const std::int64_t day = first + i * (last - first + 1) / kActs;
        *when = FromDays(day, 7 + static_cast<int>(i % 12), static_cast<int>(i * 7 % 60));
        ActImage image{};
        const std::uint32_t rows = 1 + static_cast<std::uint32_t>(random_() % 5);
        // Texts start right after the last row, so the row count must be drawn before any text is
        // put.
        std::uint32_t pos = kImageRows + kImageRowSize * rows;
        // Appends a zero-terminated text and returns the offset where it starts, which is what the
        // image fields store.
        const auto put = [&](const std::string& text) {
            const std::uint32_t at = pos;
            for (const char c : text) image.bytes[pos++] = static_cast<unsigned char>(c);
            image.bytes[pos++] = 0;
            return at;
        };
        // Numbers run from 1 to 99999 and start again, so i = 99999 gets 1 and a number alone does
        // not identify an act.
        WriteU32(image, kImageActNumber, static_cast<std::uint32_t>(i % 99999 + 1));
        WriteU32(image, kImageRowCount, rows);
        WriteU32(image, kImageDateText, put(ActDateText(*when)));
        WriteU32(image, kImageSupplier, put(suppliers_[random_() % suppliers_.size()]));
        // About one act in three has no contract; its field keeps the zero from the image's
        // initialisation.
        if (random_() % 3)
            WriteU32(image, kImageContract,
                     put(std::to_string(random_() % 900 + 1) + "/" + std::to_string(when->year) + W("-П")));
        char vehicle[32];
        const char letters[] = "\xC0\xC2\xC5\xCA\xCC\xCD\xCE\xD0\xD1\xD2\xD3\xD5";  // АВЕКМНОРСТУХ
        std::snprintf(vehicle, sizeof vehicle, "%c %03u %c%c %02u", letters[random_() % 12],
                      static_cast<unsigned>(random_() % 1000), letters[random_() % 12], letters[random_() % 12],
                      static_cast<unsigned>(random_() % 99 + 1));
        WriteU32(image, kImageVehicle, put(vehicle));
        for (std::uint32_t r = 0; r < rows; ++r) {
            // Gross is at least 1000, so the divisor for tare is at least 500 and tare stays below
            // half of gross.
            const std::uint32_t gross = 1000 + static_cast<std::uint32_t>(random_() % 14000);
            WriteU32(image, ImageRowField(r, kRowGrade), put(grades_[random_() % grades_.size()]));
            WriteU32(image, ImageRowField(r, kRowGross), gross);
            WriteU32(image, ImageRowField(r, kRowTare), static_cast<std::uint32_t>(random_() % (gross / 2)));
            WriteU32(image, ImageRowField(r, kRowContamination), static_cast<std::uint32_t>(random_() % 10));
        }
        // Written last, once every text has moved pos forward.
        WriteU32(image, kImageFreePos, pos);
        return image;
    }

private:
    std::mt19937 random_{20261222};
    std::vector<std::string> suppliers_, grades_;
};

inline std::string RegisterDir() {
    const char* env = std::getenv("SKRAVEL_BENCH_REGISTER_DIR");
    return env ? env : (std::filesystem::temp_directory_path() / "skravel-bench-register-1m").string();
}

// The generated register (made on first use), its settings file beside it.
struct BigRegister {
    // Must stay declared before db and prm, whose initialisers read it.
    std::string dir = RegisterDir();
    std::string db = dir + "/skravel.db";
    std::string prm = dir + "/skravel.prm";
    // Stays 0 when an existing register is reused.
    double generatedSeconds = 0;

    BigRegister() {
        std::filesystem::create_directories(dir);
        {
            // Opened only to count entries; the enclosing block closes it before the files are
            // removed. A register with fewer than kActs entries is discarded and made anew.
            auto reg = SqliteRegister::Open(db, RegisterCreate::Never, RegisterSealStore{}, nullptr, nullptr);
            if (reg && reg->EntryCount() >= kActs) return;
        }
        // The journal files go too, since SQLite would otherwise find a stale log beside the new
        // database.
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db + suffix);
        std::ofstream(prm, std::ios::binary | std::ios::trunc) << "[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=1\r\nMode=0\r\n";
        const auto t = std::chrono::steady_clock::now();
        ProfileStore store;
        IniAccess ini;
        ini.store = &store;
        RegisterSealStore seal;  // the seal is written once, at the end
        auto reg = SqliteRegister::Open(db, RegisterCreate::Now, seal, nullptr, nullptr);
        if (!reg) std::abort();
        // Applies to the bulk load only; the register reopened below for the final entry does not
        // get this call.
        reg->SetDurable(false);
        ActMaker maker;
        const std::string recipient = "ООО \"Тальвира\"";  // the register takes UTF-8
        // Declared outside the loop because the closing event refers to the last act and its time.
        ActImage image{};
        LocalDateTime when;
        for (std::int64_t i = 0; i < kActs; ++i) {
            image = maker.Make(i, &when);
            if (!reg->RecordAct(RegisterEntryKind::Prepared, image, recipient, when, "")) std::abort();
            if (i % 100000 == 99999) std::fprintf(stderr, "generated %lld acts\n", static_cast<long long>(i + 1));
        }
        // Closes the writer before the raw connection reads its last entry.
        reg.reset();
        // The seal of the last entry, as the program keeps it, then one entry more
        // recorded as the program records it.
        RegisterSealStore real;
        real.ini = &ini;
        real.settingsPath = prm;
        {
            SqliteDb raw;
            if (raw.Open(db, SQLITE_OPEN_READONLY) != SQLITE_OK) std::abort();
            Statement s(raw, "SELECT hash FROM entries WHERE seq = ?1");
            s.Bind(1, kActs);
            EntryHash last{};
            // The size is checked before the copy, so a hash of another length stops the run
            // instead of overrunning the array.
            if (s.Step() != SQLITE_ROW || s.Blob(0).size() != last.size()) std::abort();
            std::memcpy(last.data(), s.Blob(0).data(), last.size());
            WriteSeal(real, kActs, last);
        }
        auto again = SqliteRegister::Open(db, RegisterCreate::Never, real, nullptr, nullptr);
        again->RecordEvent(RegisterEntryKind::Printed, image, when, "bench");
        generatedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
        std::fprintf(stderr, "register of %lld acts generated in %.0f s\n", static_cast<long long>(kActs),
                     generatedSeconds);
    }
};

// Built on the first call and shared for the rest of the process.
inline BigRegister& Big() {
    static BigRegister big;
    return big;
}

// The caller owns store and ini, which end up linked by plain pointers, so both should outlive the
// returned register. Any store already set in ini is replaced.
inline std::unique_ptr<SqliteRegister> OpenBig(ProfileStore& store, IniAccess& ini) {
    ini.store = &store;
    RegisterSealStore seal;
    seal.ini = &ini;
    seal.settingsPath = Big().prm;
    return SqliteRegister::Open(Big().db, RegisterCreate::Never, seal, nullptr, nullptr);
}

}  // namespace bigreg
