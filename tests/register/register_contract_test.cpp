// The register contract on the SQLite register (a real file) and on the one held in
// memory that other tests use.
#include "common/register_contract.h"

#include "common/memory_register.h"
#include "register/sqlite_register.h"
#include "register_fixture.h"

namespace {

using contract::Harm;

// Make, Reopen and Damage all end in Open on one path, so a reopened register can show just what
// the file holds. Open checks the pointer and reports SQLite's own error text on failure.
struct SqliteBackend {
    testutil::TempDir dir;
    // From how many acts of a period a search runs in the texts held in memory.
    std::int64_t memorySearchFrom = -1;
    std::string Db() const { return dir.file("skravel.db"); }

    std::unique_ptr<ActRegister> Open(const RegisterSealStore& seal, RegisterCreate create) {
        RegisterOpen result = RegisterOpen::Failed;
        std::string error;
        std::unique_ptr<SqliteRegister> reg = SqliteRegister::Open(Db(), create, seal, &result, &error);
        EXPECT_TRUE(reg) << error;
        // The threshold belongs to the register object, not to the file, so it is set again at
        // every opening. Below zero it is left as the register has it; 0 sends every search to
        // memory.
        if (reg && memorySearchFrom >= 0) reg->SetMemorySearchFrom(memorySearchFrom);
        return reg;
    }
    std::unique_ptr<ActRegister> Make(const RegisterSealStore& seal) { return Open(seal, RegisterCreate::Now); }
    std::unique_ptr<ActRegister> Reopen(std::unique_ptr<ActRegister> reg, const RegisterSealStore& seal) {
        // The old connection closes before the new one opens. With Never, a file that had vanished
        // would fail the opening instead of being made anew and empty.
        reg.reset();
        return Open(seal, RegisterCreate::Never);
    }
    void Damage(std::unique_ptr<ActRegister>& reg, const RegisterSealStore& seal, Harm harm, std::int64_t seq) {
        reg.reset();
        const std::string n = std::to_string(seq);
        // The triggers refuse UPDATE and DELETE on both tables, so they go first, in the same
        // batch as the harm.
        std::string sql =
            "DROP TRIGGER entries_append_only_u; DROP TRIGGER entries_append_only_d;"
            "DROP TRIGGER rows_append_only_u; DROP TRIGGER rows_append_only_d;";
        switch (harm) {
        case Harm::ChangeSupplier: sql += "UPDATE entries SET supplier = 'ООО Ромашкa' WHERE seq = " + n; break;
        case Harm::Remove:
            sql += "DELETE FROM entries WHERE seq = " + n + "; DELETE FROM act_rows WHERE entry = " + n;
            break;
        case Harm::AppendCopy:
            // The copy gets the next free number as its seq and as its act, but keeps the source's
            // hash, which was made for another place in the chain.
            sql +=
                "INSERT INTO entries SELECT (SELECT max(seq) + 1 FROM entries), kind, moment, "
                "(SELECT max(seq) + 1 FROM entries), number, day, date_text, recipient, supplier, contract, "
                "vehicle, total_net, detail, image, search, hash FROM entries WHERE seq = " +
                n;
            break;
        case Harm::RemoveFrom:
            sql += "DELETE FROM entries WHERE seq >= " + n + "; DELETE FROM act_rows WHERE entry >= " + n;
            break;
        }
        // The temporary connection closes at the end of this statement, before the register opens
        // the file again.
        EXPECT_EQ(regtest::RawDb(Db()).Exec(sql), SQLITE_OK) << sql;
        reg = Open(seal, RegisterCreate::Never);
    }
};

// Every search of the SQLite register in its held texts instead of SQL.
struct SqliteHeldTextsBackend : SqliteBackend {
    SqliteHeldTextsBackend() { memorySearchFrom = 0; }
};

// The entries live in the object itself, so Reopen hands the same object back and Damage edits its
// vector directly.
struct MemoryBackend {
    std::unique_ptr<ActRegister> Make(const RegisterSealStore& seal) { return std::make_unique<MemoryRegister>(seal); }
    std::unique_ptr<ActRegister> Reopen(std::unique_ptr<ActRegister> reg, const RegisterSealStore&) { return reg; }
    void Damage(std::unique_ptr<ActRegister>& reg, const RegisterSealStore&, Harm harm, std::int64_t seq) {
        auto& entries = static_cast<MemoryRegister&>(*reg).entries();
        // Entry numbers start at 1: entry 3 is element 2.
        const auto at = entries.begin() + (seq - 1);
        switch (harm) {
        case Harm::ChangeSupplier: at->entry.supplier = "ООО Ромашкa"; break;
        case Harm::Remove: entries.erase(at); break;
        case Harm::AppendCopy: {
            MemoryRegister::Stored copy = *at;
            // With six entries the copy becomes entry 7 and names itself as its act, as in the SQL
            // above.
            copy.entry.seq = static_cast<std::int64_t>(entries.size()) + 1;
            copy.entry.act = copy.entry.seq;
            entries.push_back(std::move(copy));
            break;
        }
        case Harm::RemoveFrom: entries.erase(at, entries.end()); break;
        }
    }
};

}  // namespace

namespace contract {
// The same contract runs on both search paths of the SQLite register, so a result that depends on
// the path fails one of the two.
INSTANTIATE_TYPED_TEST_SUITE_P(Sqlite, RegisterContract, SqliteBackend);
INSTANTIATE_TYPED_TEST_SUITE_P(SqliteHeldTexts, RegisterContract, SqliteHeldTextsBackend);
INSTANTIATE_TYPED_TEST_SUITE_P(Memory, RegisterContract, MemoryBackend);
}  // namespace contract
