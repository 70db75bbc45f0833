#pragma once
// A thin layer over libpq for the shared register: one connection, statements with
// text parameters, and every call bounded in time. libpq is driven without blocking
// (the connection is polled, each statement sent and its answer awaited with a
// deadline), so a server that accepts a connection and never answers holds a caller
// for about a second, not for ever; the server itself cancels a statement that
// runs longer (statement_timeout). A failure is classified into a kind with its own
// Russian text; the engine's own message never reaches the operator.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

enum class PgFailure : std::uint8_t {
    None,
    BadConnInfo,    // the connection string cannot be read
    NoServer,       // nothing answers at that address (down, unreachable, no such host)
    NotAnswering,   // connected, but no answer within the bound
    Refused,        // the server does not let this user in from here
    WrongPassword,  // the password (from ~/.pgpass) was not accepted
    NoPassword,     // a password is asked for and none is known
    NoDatabase,     // no database of that name
    NoRights,       // the user may not do this
    NoSchema,       // the database holds no shared register
    LaterVersion,   // the shared register was made by a later version
    Tls,            // the secure connection could not be made
    Busy,           // a lock was not granted in time, or a conflict with another station
    Lost,           // the connection broke during the call
    NoClient,       // the PostgreSQL client library (libpq) is not installed
    Other,          // another error, with its SQLSTATE
};

struct PgError {
    PgFailure kind = PgFailure::None;
    std::string sqlState;  // the server's five-character code, when it gave one
};

// The operator's text of a failure (UTF-8).
std::string PgFailureText(const PgError& error);
// The SQLSTATE in a message written with libpq's verbose error format ("...:  28P01: ..."),
// empty when there is none.
std::string SqlStateInMessage(const std::string& message);
// Whether a connection string names a password (never kept in the settings).
bool ConnInfoHasPassword(const std::string& conninfo);
// Whether libpq can read the connection string (false when libpq is not installed).
bool ConnInfoValid(const std::string& conninfo);

// The rows of one statement's answer, as text (NULL as nullopt).
class PgRows {
public:
    PgRows() = default;
    ~PgRows();
    PgRows(PgRows&& other) noexcept;
    PgRows& operator=(PgRows&& other) noexcept;
    PgRows(const PgRows&) = delete;
    PgRows& operator=(const PgRows&) = delete;

    int Count() const;
    bool Null(int row, int column) const;
    std::string Text(int row, int column) const;
    std::int64_t Int(int row, int column) const;
    // A bytea column (hex output).
    std::string Bytes(int row, int column) const;

private:
    friend class PgConn;
    explicit PgRows(pg_result* result) : result_(result) {}
    pg_result* result_ = nullptr;
};

using PgParam = std::optional<std::string>;

class PgConn {
public:
    // How long a connection may take to be made, and a statement to be answered.
    static constexpr int kConnectMs = 1000;
    static constexpr int kCallMs = 1000;
    // What the server allows a statement (and a lock wait) before it cancels it itself:
    // within the call's bound, so that a busy server is told as such.
    static constexpr int kStatementMs = 900;

    PgConn() = default;
    ~PgConn();
    PgConn(const PgConn&) = delete;
    PgConn& operator=(const PgConn&) = delete;

    // Connects with the libpq connection string (its password from ~/.pgpass,
    // PGPASSFILE or a service file, TLS as its sslmode says); false with Error().
    bool Connect(const std::string& conninfo, int timeoutMs = kConnectMs);
    bool Connected() const { return conn_ != nullptr; }
    void Close();

    // Runs one statement with text parameters ($1, $2, ...); false with Error(). A
    // statement not answered in time closes the connection (its fate is then the
    // server's: cancelled by statement_timeout, or rolled back with the connection).
    bool Exec(const std::string& sql, const std::vector<PgParam>& params = {}, PgRows* rows = nullptr,
              int timeoutMs = kCallMs);
    // Several statements without parameters, in one message; *rows gets the last answer.
    bool ExecScript(const std::string& sql, int timeoutMs = kCallMs, PgRows* rows = nullptr);

    const PgError& Error() const { return error_; }
    // The engine's message of the last failure (English or the server's language),
    // for logs and tests only.
    const std::string& EngineMessage() const { return engineMessage_; }

    // A bytea parameter in hex form.
    static std::string ByteaParam(const std::string& bytes);
    // An identifier quoted for SQL.
    std::string QuoteIdentifier(const std::string& name) const;

private:
    bool Send(const std::string& sql, const std::vector<PgParam>& params, bool withParams);
    bool Await(PgRows* rows, int timeoutMs);
    bool Fail(PgFailure kind, const std::string& message, const std::string& sqlState = {});
    void ClassifyConnectFailure(const std::string& conninfo, bool timedOut);

    pg_conn* conn_ = nullptr;
    PgError error_;
    std::string engineMessage_;
};
