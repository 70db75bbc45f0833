#pragma once
// A register in a temporary directory beside its settings file, act images laid
// out from UTF-8 fields (tests/common), and a plain SQLite connection to look at (or damage) the file.
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "act/act_image.h"
#include "common/act_images.h"
#include "common/fixed_clock.h"
#include "common/test_util.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "register/entry_chain.h"
#include "register/sqlite_register.h"
#include "register/text_utf8.h"
#include "storage/ini_access.h"

namespace regtest {

using Row = testutil::ActRow;

// The act file of an image: its bytes up to freePos and the trailer.
inline std::string ActFileBytes(const ActImage& image) {
    const std::uint32_t freePos = ReadU32(image, kImageFreePos);
    return std::string(reinterpret_cast<const char*>(image.bytes), freePos) + std::string("_am\0", 4);
}

// A plain connection to a database file, for looking and for tampering.
class RawDb {
public:
    explicit RawDb(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    int Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
    // The rows of a query, each column as text (blobs as their bytes).
    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return out;
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                const void* b = sqlite3_column_blob(s, c);
                row.emplace_back(b ? static_cast<const char*>(b) : "",
                                 static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(s);
        return out;
    }
    std::string One(const std::string& sql) {
        const auto rows = Rows(sql);
        return rows.empty() || rows[0].empty() ? std::string("<none>") : rows[0][0];
    }

private:
    sqlite3* db_ = nullptr;
};

// skravel.db and skravel.prm in a fresh directory.
struct RegisterDir {
    testutil::TempDir dir;
    ProfileStore store;
    IniAccess ini;
    std::unique_ptr<SqliteRegister> reg;
    RegisterOpen result = RegisterOpen::Failed;
    std::string error;

    RegisterDir() {
        ini.store = &store;
        ini.currentFile = Prm();
        testutil::WriteFile(Prm(), "[Common]\r\nNmb=1\r\n");
    }
    std::string Db() const { return dir.file("skravel.db"); }
    std::string Prm() const { return dir.file("skravel.prm"); }
    RegisterSealStore Seal() {
        RegisterSealStore seal;
        seal.ini = &ini;
        seal.settingsPath = Prm();
        return seal;
    }
    bool Open(RegisterCreate create = RegisterCreate::Now) {
        reg.reset();
        reg = SqliteRegister::Open(Db(), create, Seal(), &result, &error);
        return reg != nullptr;
    }
};

using testutil::At;

}  // namespace regtest
