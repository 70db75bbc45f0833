#pragma once
// A private PostgreSQL 15 server for the tests: initdb and pg_ctl from Debian's
// packages run as the unprivileged uid 65534 (the server refuses root), with the data
// folder and the Unix socket in a temporary folder of its own, a random port, and
// TCP on 127.0.0.1 only. The machine's own cluster and port 5432 are never touched.
// The server is stopped and its folder removed when the object goes, and also when
// the test program dies (a watchdog process waits for the program's end).
//
// Authentication: the administrator `skravel` and every role are trusted on the
// Unix socket; over TCP every role but `skravel` must give its password (scram).
#include <string>

class PgServer {
public:
    PgServer() = default;
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // Starts the server; false with the reason (the log's tail) when it cannot run.
    // Not durable (the default, for tests): commits are not flushed to the disk.
    bool Start(std::string& reason, bool durable = false);
    void Stop();
    bool Running() const { return running_; }
    // The server stopped and started again on the same data, socket and port (a
    // server restarted in the middle of a shift); false when it does not come back.
    void Halt();
    bool Resume();

    const std::string& Dir() const { return dir_; }
    int Port() const { return port_; }

    // The connection string over the Unix socket, and over TCP.
    std::string ConnInfo(const std::string& dbname = "postgres", const std::string& user = "skravel") const;
    std::string TcpConnInfo(const std::string& dbname = "postgres", const std::string& user = "skravel") const;

    // Runs SQL through psql as `skravel` (stops at the first error); its exit status,
    // and the rows (unaligned, '|' between columns) in *out.
    int Sql(const std::string& sql, std::string* out = nullptr, const std::string& dbname = "postgres") const;
    // The first column of the first row, "<error>" when the statement failed.
    std::string One(const std::string& sql, const std::string& dbname = "postgres") const;
    // A fresh, empty database; its name.
    std::string NewDatabase();

private:
    std::string dir_;
    int port_ = 0;
    int watchdog_ = -1;  // write end of the watchdog's pipe
    bool running_ = false;
    int databases_ = 0;
    std::string options_;  // the server's own options (socket, port, fsync)
};

// One server for the whole test program, started at first use; a test that needs it
// fails (with the reason) when it cannot start.
PgServer* SharedPgServer(std::string* reason);
