// The register contract on the shared register: a fresh database on the private
// PostgreSQL server for each register, one station writing, its seal (the witness)
// in the settings file; damage done by the server's owner, past every check.
#include "common/pg_server.h"
#include "common/register_contract.h"
#include "common/shared_register_db.h"
#include "register/pg_conn.h"
#include "register/pg_register.h"
#include "register/pg_schema.h"

namespace {

using contract::Harm;

// Adapts the shared register to the typed contract suite: the constructor gets a database, Make
// and Reopen both go through Open, and Damage edits the tables by SQL between closing the register
// and opening it again.
struct PgBackend {
    PgServer* server = nullptr;
    std::string db;

    PgBackend() {
        std::string why;
        db = NewSharedRegisterOnTestServer(&server, &why);
        EXPECT_FALSE(db.empty()) << why;
    }
    std::unique_ptr<ActRegister> Open(const RegisterSealStore& seal) {
        if (!server) return nullptr;
        PgError failure;
        std::string error;
        // EXPECT does not stop the test, so a failed open is reported with its reason and the
        // caller still receives a null pointer.
        auto reg = PgRegister::Open(server->ConnInfo(db, kPgDefaultStationRole), "Весы 1", seal, &failure, &error);
        EXPECT_TRUE(reg) << error;
        return reg;
    }
    std::unique_ptr<ActRegister> Make(const RegisterSealStore& seal) { return Open(seal); }
    std::unique_ptr<ActRegister> Reopen(std::unique_ptr<ActRegister> reg, const RegisterSealStore& seal) {
        // The old register is destroyed first, so the two never exist side by side.
        reg.reset();
        return Open(seal);
    }
    void Damage(std::unique_ptr<ActRegister>& reg, const RegisterSealStore& seal, Harm harm, std::int64_t seq) {
        reg.reset();
        const std::string n = std::to_string(seq);
        std::string sql;
        switch (harm) {
        case Harm::ChangeSupplier: sql = "UPDATE skravel.entries SET supplier = 'ООО Ромашкa' WHERE seq = " + n; break;
        case Harm::Remove:
            // The act's table rows go with their entry, so none are left pointing to a missing
            // seq.
            sql = "DELETE FROM skravel.act_rows WHERE entry = " + n + "; DELETE FROM skravel.entries WHERE seq = " + n;
            break;
        case Harm::AppendCopy:
            // Both subqueries see the table as it was before the insert and agree: with entries 1
            // to 3, copying 1 adds 4, still carrying the hash of 1.
            sql =
                "INSERT INTO skravel.entries SELECT (SELECT max(seq) + 1 FROM skravel.entries), kind, moment, "
                "(SELECT max(seq) + 1 FROM skravel.entries), number, day, date_text, recipient, supplier, contract, "
                "vehicle, total_net, detail, image, search, station, NULL, hash FROM skravel.entries WHERE seq = " +
                n;
            break;
        case Harm::RemoveFrom:
            // Cuts the tail: with three entries and seq 2, entries 2 and 3 go.
            sql =
                "DELETE FROM skravel.act_rows WHERE entry >= " + n + "; DELETE FROM skravel.entries WHERE seq >= " + n;
            break;
        }
        std::string out;
        EXPECT_EQ(server->Sql(sql, &out, db), 0) << sql << out;
        // Replaces the caller's pointer; the seal passed in is the one from before the damage,
        // unless the caller changed it.
        reg = Open(seal);
    }
};

}  // namespace

namespace contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Shared, RegisterContract, PgBackend);
}  // namespace contract
