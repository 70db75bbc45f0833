#pragma once
// A fresh database on a private PostgreSQL server with the shared register made in
// it by server-init (the station role included), for the tests and benchmarks of
// the shared register.
#include <string>

#include "common/pg_server.h"
#include "register/pg_conn.h"
#include "register/pg_schema.h"

// The new database's name; empty with *error when server-init failed.
inline std::string NewSharedRegister(PgServer& server, std::string* error) {
    const std::string db = server.NewDatabase();
    PgConn admin;
    ServerInitResult r;
    if (!admin.Connect(server.ConnInfo(db))) {
        *error = admin.EngineMessage();
        return {};
    }
    if (!ServerInit(admin, kPgDefaultStationRole, &r, error)) return {};
    return db;
}

// The same on the test program's one private server (SharedPgServer): *server set
// when it runs; empty with *error when the server did not start or server-init failed.
inline std::string NewSharedRegisterOnTestServer(PgServer** server, std::string* error) {
    *server = SharedPgServer(error);
    if (!*server) {
        *error = "the private PostgreSQL server did not start: " + *error;
        return {};
    }
    return NewSharedRegister(**server, error);
}
