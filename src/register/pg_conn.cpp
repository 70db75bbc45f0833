/*
 * Talks to a PostgreSQL server through a libpq that is loaded at run time, without letting a
 * silent server hold the caller. Connect parses the string, polls the handshake against a deadline
 * and then sets the session's limits; Exec and ExecScript hand a statement to Send, which queues
 * it, and then to Await, which pushes it out and collects the answer into a PgRows. Failures pass
 * through Fail, which stores the kind, the SQLSTATE and the engine's message. A timeout or broken
 * link also closes the connection, so the caller must connect again, while an ordinary server
 * error leaves it open.
 */
#include "register/pg_conn.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "register/text_utf8.h"
#include "resources/server_texts.h"

namespace {

// libpq is opened on the first use of a shared register, not when the program starts:
// a program without one does not load it, nor the TLS, LDAP and SASL libraries it
// brings (about 2 MB of memory).
#define SKRAVEL_LIBPQ_FUNCTIONS(X) \
    X(PQclear)                     \
    X(PQconnectPoll)               \
    X(PQconnectStartParams)        \
    X(PQconnectionNeedsPassword)   \
    X(PQconninfoFree)              \
    X(PQconninfoParse)             \
    X(PQconsumeInput)              \
    X(PQerrorMessage)              \
    X(PQfinish)                    \
    X(PQflush)                     \
    X(PQfreemem)                   \
    X(PQgetResult)                 \
    X(PQgetisnull)                 \
    X(PQgetlength)                 \
    X(PQgetvalue)                  \
    X(PQhost)                      \
    X(PQhostaddr)                  \
    X(PQisBusy)                    \
    X(PQntuples)                   \
    X(PQport)                      \
    X(PQresultErrorField)          \
    X(PQresultErrorMessage)        \
    X(PQresultStatus)              \
    X(PQsendQuery)                 \
    X(PQsendQueryParams)           \
    X(PQsetErrorVerbosity)         \
    X(PQsetNoticeProcessor)        \
    X(PQsetnonblocking)            \
    X(PQsocket)                    \
    X(PQstatus)

// One pointer per name in the list above, typed by decltype from the libpq header, so a wrong
// argument is still a compile error. A further libpq function must be added to the list before
// Pq() can reach it.
struct LibpqApi {
#define SKRAVEL_LIBPQ_POINTER(name) decltype(&::name) name = nullptr;
    SKRAVEL_LIBPQ_FUNCTIONS(SKRAVEL_LIBPQ_POINTER)
#undef SKRAVEL_LIBPQ_POINTER
};

// The library's functions, or nullptr when it cannot be opened (once per run).
const LibpqApi* LoadLibpq() {
    // The static is initialised on the first call and keeps its result, failure included: a
    // library installed while the program runs is found after a restart.
    static const LibpqApi* const api = []() -> const LibpqApi* {
        void* lib = ::dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return nullptr;
        static LibpqApi table;
        // A single missing symbol rejects the whole table, so callers need to test one pointer and
        // not each function.
        bool all = true;
#define SKRAVEL_LIBPQ_SYMBOL(name)                                         \
    table.name = reinterpret_cast<decltype(&::name)>(::dlsym(lib, #name)); \
    all = all && table.name != nullptr;
        SKRAVEL_LIBPQ_FUNCTIONS(SKRAVEL_LIBPQ_SYMBOL)
#undef SKRAVEL_LIBPQ_SYMBOL
        return all ? &table : nullptr;
    }();
    return api;
}

// The functions once a caller has checked LoadLibpq: a connection string is parsed
// and a connection made only then, and every other call works on one of them.
const LibpqApi& Pq() { return *LoadLibpq(); }

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as waiting without end.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Waits until fd is ready for `events` or the deadline passes; false on the deadline.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // Computed anew on each pass, so signals that interrupt poll cannot stretch the wait. Less
        // than a whole millisecond left rounds down to 0 and counts as the deadline passed.
        const int left = RemainingMs(deadline);
        if (left == 0) return false;
        pollfd p{fd, events, 0};
        const int rc = ::poll(&p, 1, left);
        // This includes an error or hang-up on the descriptor; the libpq or socket call that
        // follows finds out which.
        if (rc > 0) return true;
        if (rc == 0) return false;
        if (errno != EINTR) return true;  // let libpq meet the error itself
    }
}

// The value of a keyword in a connection string's options, empty when not given.
std::string OptionOf(PQconninfoOption* options, const char* keyword) {
    for (PQconninfoOption* o = options; o && o->keyword; ++o) {
        if (std::strcmp(o->keyword, keyword) == 0 && o->val) return o->val;
    }
    return {};
}

// Owns the option list of one parsed connection string. A null list means either that the string
// cannot be read or that libpq is not there, so a caller that must tell these apart checks
// LoadLibpq first.
struct ParsedConnInfo {
    PQconninfoOption* options = nullptr;
    explicit ParsedConnInfo(const std::string& conninfo) {
        if (!LoadLibpq()) return;
        char* error = nullptr;
        options = Pq().PQconninfoParse(conninfo.c_str(), &error);
        // libpq allocates this text itself, so it has to be released with libpq's own function.
        if (error) Pq().PQfreemem(error);
    }
    ~ParsedConnInfo() {
        if (options) Pq().PQconninfoFree(options);
    }
    // A copy would free the same list twice.
    ParsedConnInfo(const ParsedConnInfo&) = delete;
    ParsedConnInfo& operator=(const ParsedConnInfo&) = delete;
};

// Whether anything accepts a connection at libpq's host and port: a unix socket in
// a folder (host beginning with '/'), or TCP; within the deadline.
bool Reachable(const std::string& host, const std::string& hostaddr, const std::string& port,
               Clock::time_point deadline) {
    if (host.empty() || host[0] == '/' || host[0] == '@') {
        const std::string dir = host.empty() ? std::string("/var/run/postgresql") : host;
        // With neither host nor port given this is "/var/run/postgresql/.s.PGSQL.5432".
        const std::string path = dir + "/.s.PGSQL." + (port.empty() ? std::string("5432") : port);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The ">=" keeps room for the terminating zero that is copied along with the path.
        if (path.size() >= sizeof addr.sun_path) return false;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    // A hostaddr is already a numeric address, so no name lookup is made for it.
    hints.ai_flags = hostaddr.empty() ? 0 : AI_NUMERICHOST;
    addrinfo* found = nullptr;
    const std::string service = port.empty() ? std::string("5432") : port;
    if (::getaddrinfo(hostaddr.empty() ? host.c_str() : hostaddr.c_str(), service.c_str(), &hints, &found) != 0)
        return false;
    bool ok = false;
    // A name may stand for several addresses; the first that accepts ends the search, and they all
    // share one deadline.
    for (addrinfo* a = found; a && !ok; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            ok = true;
        } else if (errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline)) {
            // The socket becomes writable when a pending connect fails as well as when it
            // succeeds; SO_ERROR tells which.
            int err = 0;
            socklen_t len = sizeof err;
            ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return ok;
}

// Groups SQLSTATE codes by what the operator is told. Lock timeouts, serialization conflicts,
// deadlocks and a full server are all Busy; a statement the server cancelled (57014) is
// NotAnswering. The class 08 is matched by its first two characters, so "08006" gives Lost. An
// unlisted or empty code gives Other.
PgFailure FailureOfSqlState(const std::string& code) {
    if (code == "28P01") return PgFailure::WrongPassword;
    if (code == "28000") return PgFailure::Refused;
    if (code == "3D000") return PgFailure::NoDatabase;
    if (code == "42501") return PgFailure::NoRights;
    if (code == "3F000" || code == "42P01" || code == "42883") return PgFailure::NoSchema;
    if (code == "57014" || code == "57P03") return PgFailure::NotAnswering;
    if (code == "55P03" || code == "40001" || code == "40P01" || code == "53300") return PgFailure::Busy;
    if (code.compare(0, 2, "08") == 0 || code == "57P01" || code == "57P02") return PgFailure::Lost;
    return PgFailure::Other;
}

}  // namespace

// The switch has no default, so a compiler can warn when a new kind has no text. Other has two
// texts: with a SQLSTATE the code is filled in, without one it is kSharedNotPostgres.
std::string PgFailureText(const PgError& e) {
    switch (e.kind) {
    case PgFailure::None: return {};
    case PgFailure::BadConnInfo: return kSharedBadConnInfo;
    case PgFailure::NoServer: return kSharedNoServer;
    case PgFailure::NotAnswering: return kSharedNotAnswering;
    case PgFailure::Refused: return kSharedRefused;
    case PgFailure::WrongPassword: return kSharedWrongPassword;
    case PgFailure::NoPassword: return kSharedNoPassword;
    case PgFailure::NoDatabase: return kSharedNoDatabase;
    case PgFailure::NoRights: return kSharedNoRights;
    case PgFailure::NoSchema: return kSharedNoSchema;
    case PgFailure::LaterVersion: return kSharedLaterVersion;
    case PgFailure::Tls: return kSharedTls;
    case PgFailure::Busy: return kSharedBusy;
    case PgFailure::Lost: return kSharedLost;
    case PgFailure::NoClient: return kSharedNoClient;
    case PgFailure::Other:
        return e.sqlState.empty() ? std::string(kSharedNotPostgres) : FillText(kSharedOther, {e.sqlState});
    }
    return {};
}

// In "FATAL:  28P01: ..." the separator is at 5, the code starts at 8 and the closing colon is at
// 13, which gives "28P01". A separator not followed by five digits or capitals and a colon is
// passed over, and the first match wins.
std::string SqlStateInMessage(const std::string& message) {
    // "<severity>:  <code>: <text>": the severity is in the server's language, the code never is.
    for (std::size_t at = message.find(":  "); at != std::string::npos; at = message.find(":  ", at + 1)) {
        const std::size_t c = at + 3;
        // The length test comes first so that the colon's index stays inside the message.
        if (c + 6 > message.size() || message[c + 5] != ':') continue;
        bool code = true;
        for (std::size_t i = c; i < c + 5; ++i) {
            const char ch = message[i];
            code = code && ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z'));
        }
        if (code) return message.substr(c, 5);
    }
    return {};
}

bool ConnInfoValid(const std::string& conninfo) { return ParsedConnInfo(conninfo).options != nullptr; }

// Looks at the string alone: a password from the environment or a password file does not count. An
// unreadable string, an empty password or a missing libpq gives false.
bool ConnInfoHasPassword(const std::string& conninfo) {
    const ParsedConnInfo parsed(conninfo);
    return !OptionOf(parsed.options, "password").empty();
}

// A result belongs to this object and not to the connection, so rows stay readable after
// PgConn::Close.
PgRows::~PgRows() {
    if (result_) Pq().PQclear(result_);
}

PgRows::PgRows(PgRows&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}

PgRows& PgRows::operator=(PgRows&& other) noexcept {
    // Without this test a self-move would clear the result and then keep the dangling pointer.
    if (this != &other) {
        if (result_) Pq().PQclear(result_);
        result_ = std::exchange(other.result_, nullptr);
    }
    return *this;
}

int PgRows::Count() const { return result_ ? Pq().PQntuples(result_) : 0; }

// An object without a result reads as NULL everywhere, which lets Text, Int and Bytes return empty
// or 0 without calling libpq.
bool PgRows::Null(int row, int column) const { return !result_ || Pq().PQgetisnull(result_, row, column) != 0; }

std::string PgRows::Text(int row, int column) const {
    if (Null(row, column)) return {};
    return std::string(Pq().PQgetvalue(result_, row, column),
                       static_cast<std::size_t>(Pq().PQgetlength(result_, row, column)));
}

// NULL and text that is not a number both give 0; ask Null first where the difference matters.
std::int64_t PgRows::Int(int row, int column) const {
    if (Null(row, column)) return 0;
    return std::strtoll(Pq().PQgetvalue(result_, row, column), nullptr, 10);
}

// Turns the text "\x1aff" into the two bytes 0x1a and 0xff: '1' and 'a' make 1 * 16 + 10 = 26.
// This relies on the bytea_output = 'hex' that Connect sets; text without the "\x" prefix gives an
// empty string, as NULL does.
std::string PgRows::Bytes(int row, int column) const {
    const std::string text = Text(row, column);
    std::string out;
    if (text.size() < 2 || text[0] != '\\' || text[1] != 'x') return out;
    const auto digit = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : 0;
    };
    out.reserve((text.size() - 2) / 2);
    for (std::size_t i = 2; i + 1 < text.size(); i += 2)
        out += static_cast<char>(digit(text[i]) * 16 + digit(text[i + 1]));
    return out;
}

PgConn::~PgConn() { Close(); }

// Clearing the pointer makes a second call harmless and turns Connected() false. The stored error
// is kept, so it can still be read afterwards.
void PgConn::Close() {
    if (conn_) Pq().PQfinish(conn_);
    conn_ = nullptr;
}

// Returns false whatever the kind, so a caller can record a failure and return in one statement.
bool PgConn::Fail(PgFailure kind, const std::string& message, const std::string& sqlState) {
    error_.kind = kind;
    error_.sqlState = sqlState;
    engineMessage_ = message;
    return false;
}

std::string PgConn::ByteaParam(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "\\x";
    out.reserve(2 + bytes.size() * 2);
    for (const char c : bytes) {
        // A plain char may be signed, and a byte from 0x80 up would then index before the table.
        // Byte 0x1f becomes "1f".
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string PgConn::QuoteIdentifier(const std::string& name) const {
    std::string out = "\"";
    for (const char c : name) {
        // A quote inside the name is doubled, so a"b becomes "a""b"; a single one would end the
        // identifier early.
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// Goes from the surest evidence to the weakest: the timeout, the server's SQLSTATE, a missing
// password, a probe of the address, and last the string's sslmode. Everything is copied out of the
// connection before Close, because PQfinish frees what those pointers refer to.
void PgConn::ClassifyConnectFailure(const std::string& conninfo, bool timedOut) {
    const std::string message = conn_ ? Pq().PQerrorMessage(conn_) : "";
    const ConnStatusType status = conn_ ? Pq().PQstatus(conn_) : CONNECTION_BAD;
    const std::string host = conn_ && Pq().PQhost(conn_) ? Pq().PQhost(conn_) : "";
    const std::string hostaddr = conn_ && Pq().PQhostaddr(conn_) ? Pq().PQhostaddr(conn_) : "";
    const std::string port = conn_ && Pq().PQport(conn_) ? Pq().PQport(conn_) : "";
    const bool needsPassword = conn_ && Pq().PQconnectionNeedsPassword(conn_) != 0;
    Close();
    if (timedOut) {
        // Still waiting for the connection itself: nothing answers there at all.
        Fail(status == CONNECTION_STARTED ? PgFailure::NoServer : PgFailure::NotAnswering, message);
        return;
    }
    const std::string code = SqlStateInMessage(message);
    if (!code.empty()) {
        PgFailure kind = FailureOfSqlState(code);
        // These two kinds describe a statement on a working connection, which does not exist yet,
        // so the failure is told as Other with its code.
        if (kind == PgFailure::NoSchema || kind == PgFailure::Lost) kind = PgFailure::Other;
        Fail(kind, message, code);
        return;
    }
    // Tested after the SQLSTATE, so a password the server rejected is WrongPassword and this is
    // left for the case where none was supplied.
    if (needsPassword) {
        Fail(PgFailure::NoPassword, message);
        return;
    }
    // libpq's own words are in the user's language: what happened is asked of the
    // network instead. Nothing listening there: no server; something listening
    // while TLS was required: the secure connection failed.
    if (!Reachable(host, hostaddr, port, Clock::now() + std::chrono::milliseconds(1000))) {
        Fail(PgFailure::NoServer, message);
        return;
    }
    // Read from the string again, as the connection is already gone; an sslmode set elsewhere is
    // not seen here.
    const ParsedConnInfo parsed(conninfo);
    const std::string sslmode = OptionOf(parsed.options, "sslmode");
    const bool tlsRequired = sslmode == "require" || sslmode == "verify-ca" || sslmode == "verify-full";
    Fail(tlsRequired ? PgFailure::Tls : PgFailure::Other, message);
}

// Drops the connection held before, even when the new one then fails. One deadline covers the
// handshake and the session setup together.
bool PgConn::Connect(const std::string& conninfo, int timeoutMs) {
    Close();
    error_ = {};
    engineMessage_.clear();
    // Checked before parsing, since a missing library would otherwise look like a bad connection
    // string.
    if (!LoadLibpq()) return Fail(PgFailure::NoClient, "libpq.so.5 cannot be opened");
    const ParsedConnInfo parsed(conninfo);
    if (!parsed.options) return Fail(PgFailure::BadConnInfo, {});
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::string connectTimeout = OptionOf(parsed.options, "connect_timeout");
    // The string's own settings first; ours after them where it gives none.
    std::vector<const char*> keys = {"dbname", "fallback_application_name", "client_encoding"};
    std::vector<const char*> values = {conninfo.c_str(), "skravel", "UTF8"};
    // A key listed after dbname overrides the same key in the expanded string, so this one is
    // added just when the string has none. client_encoding has no such test and is UTF8 whatever
    // the string says.
    if (connectTimeout.empty()) {
        keys.push_back("connect_timeout");
        values.push_back("2");
    }
    // libpq finds the end of the lists by the null key.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The final 1 makes libpq expand the dbname value as a whole connection string.
    conn_ = Pq().PQconnectStartParams(keys.data(), values.data(), 1);
    if (!conn_) return Fail(PgFailure::Other, "out of memory");
    // Verbose messages carry the SQLSTATE that SqlStateInMessage looks for, so this has to be set
    // before the handshake is polled.
    Pq().PQsetErrorVerbosity(conn_, PQERRORS_VERBOSE);
    // By default libpq prints notices to stderr; the empty function drops them.
    Pq().PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    if (Pq().PQstatus(conn_) == CONNECTION_BAD) {
        ClassifyConnectFailure(conninfo, false);
        return false;
    }
    // libpq asks for the first wait to be for writing, before PQconnectPoll has been called at
    // all.
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK) {
        if (state == PGRES_POLLING_FAILED) {
            ClassifyConnectFailure(conninfo, false);
            return false;
        }
        // The socket is asked for on each pass, because libpq may open another one when it moves
        // on to the next address.
        if (!WaitFor(Pq().PQsocket(conn_), state == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline)) {
            ClassifyConnectFailure(conninfo, true);
            return false;
        }
        state = Pq().PQconnectPoll(conn_);
    }
    // From here a send queues what the socket will not take, and Await flushes the rest under its
    // deadline.
    if (Pq().PQsetnonblocking(conn_, 1) != 0) {
        ClassifyConnectFailure(conninfo, false);
        return false;
    }
    // The server's limit of 900 ms lies below the 1000 ms a call waits by default, so a slow
    // statement is normally cancelled with a code before Await gives up and closes the connection.
    const std::string setup = "SET statement_timeout = " + std::to_string(kStatementMs) +
                              "; SET lock_timeout = " + std::to_string(kStatementMs) +
                              "; SET idle_in_transaction_session_timeout = 10000; SET bytea_output = 'hex'";
    // The setup gets what the handshake left over: after 300 of 1000 ms, about 701.
    return ExecScript(setup, RemainingMs(deadline) + 1);
}

// With parameters the extended protocol is used, which takes a single statement; without them a
// simple query may hold several, as ExecScript needs. Success means that libpq accepted the
// statement, not that the server has it.
bool PgConn::Send(const std::string& sql, const std::vector<PgParam>& params, bool withParams) {
    if (!conn_) return Fail(PgFailure::Lost, "not connected");
    int sent;
    if (withParams) {
        std::vector<const char*> values;
        values.reserve(params.size());
        // The array points into params, which must therefore live until the send returns. A
        // nullopt becomes a null pointer, which the server receives as NULL.
        for (const PgParam& p : params) values.push_back(p ? p->c_str() : nullptr);
        sent = Pq().PQsendQueryParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                      nullptr, nullptr, 0);
    } else {
        sent = Pq().PQsendQuery(conn_, sql.c_str());
    }
    if (sent != 1) {
        const std::string message = Pq().PQerrorMessage(conn_);
        Close();
        return Fail(PgFailure::Lost, message);
    }
    return true;
}

bool PgConn::Await(PgRows* rows, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Closing matters here: an answer arriving late could otherwise be taken for that of the next
    // statement. The message is copied first, since it lives in the connection.
    const auto lost = [&](PgFailure kind) {
        const std::string message = conn_ ? Pq().PQerrorMessage(conn_) : "";
        Close();
        return Fail(kind, message);
    };
    // The statement out to the server, then its answer, each within the deadline.
    for (;;) {
        const int flushed = Pq().PQflush(conn_);
        if (flushed == 0) break;
        if (flushed < 0) return lost(PgFailure::Lost);
        // Reading is awaited too, because a server blocked on sending its own output may not take
        // ours until some of it is consumed.
        if (!WaitFor(Pq().PQsocket(conn_), POLLOUT | POLLIN, deadline)) return lost(PgFailure::NotAnswering);
        if (Pq().PQconsumeInput(conn_) != 1) return lost(PgFailure::Lost);
    }
    // A script gives one result per statement. The last good one is kept for the caller and the
    // first failed one for the error; if the second of three fails, the call fails and *rows stays
    // untouched.
    PgRows last, failed;
    for (;;) {
        while (Pq().PQisBusy(conn_) == 0) {
            // Does not block, as PQisBusy has just returned 0. Results must be drawn until the
            // null one, or libpq refuses the next statement.
            PGresult* r = Pq().PQgetResult(conn_);
            if (!r) {
                if (failed.result_) {
                    const char* state = Pq().PQresultErrorField(failed.result_, PG_DIAG_SQLSTATE);
                    const std::string code = state ? state : "";
                    const std::string message = Pq().PQresultErrorMessage(failed.result_);
                    // A broken link also shows up as a failed result, so the connection's state is
                    // checked before the SQLSTATE is trusted to name the kind.
                    if (Pq().PQstatus(conn_) == CONNECTION_BAD) return lost(PgFailure::Lost);
                    return Fail(code.empty() ? PgFailure::Lost : FailureOfSqlState(code), message, code);
                }
                if (rows) *rows = std::move(last);
                return true;
            }
            const ExecStatusType status = Pq().PQresultStatus(r);
            if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK || status == PGRES_EMPTY_QUERY) {
                last = PgRows(r);
            } else if (!failed.result_) {
                failed = PgRows(r);
            } else {
                Pq().PQclear(r);
            }
        }
        if (!WaitFor(Pq().PQsocket(conn_), POLLIN, deadline)) return lost(PgFailure::NotAnswering);
        // PQisBusy looks at input already taken in, so without this call the loop would not see
        // the answer arrive.
        if (Pq().PQconsumeInput(conn_) != 1) return lost(PgFailure::Lost);
    }
}

// Success does not clear an earlier failure, so Error() speaks of this call just when it returned
// false.
bool PgConn::Exec(const std::string& sql, const std::vector<PgParam>& params, PgRows* rows, int timeoutMs) {
    return Send(sql, params, true) && Await(rows, timeoutMs);
}

bool PgConn::ExecScript(const std::string& sql, int timeoutMs, PgRows* rows) {
    return Send(sql, {}, false) && Await(rows, timeoutMs);
}
