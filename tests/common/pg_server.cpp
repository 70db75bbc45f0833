/*
 * Drives a throwaway PostgreSQL cluster through shell commands. Start makes the folder, forks the
 * watchdog, creates the cluster and then tries ports through Resume, which builds its command from
 * dir_ and options_. Resume therefore works after Halt, which keeps the data, but not after Stop,
 * which removes the folder and dismisses the watchdog. Sql and One reach the server through its
 * socket in dir_.
 */
#include "common/pg_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "common/test_util.h"

namespace {

const char kBin[] = "/usr/lib/postgresql/15/bin/";
const char kAsNobody[] = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

// A TCP port on 127.0.0.1 that nothing listens on just now.
bool PortFree(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding is the probe: whatever makes it fail, the port counts as taken. The socket is closed
    // again before the server starts, so the answer holds only for that moment.
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// One word for sh: a'b becomes 'a'\''b', closing the quotes around an escaped quote.
std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (const char c : s) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

}  // namespace

PgServer::~PgServer() { Stop(); }

bool PgServer::Start(std::string& reason, bool durable) {
    Stop();
    std::string tmpl = (std::filesystem::temp_directory_path() / "skravel-pg-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        reason = "mkdtemp failed";
        return false;
    }
    // From here on Stop removes the folder, even when a later step of Start fails.
    dir_ = tmpl;
    ::chmod(dir_.c_str(), 0755);
    if (::chown(dir_.c_str(), 65534, 65534) != 0) {
        reason = "chown of " + dir_ + " failed";
        return false;
    }
    // The watchdog: a shell in a session of its own reading the pipe; at the
    // program's end (EOF, however it ends) it stops the server and removes the folder.
    int fds[2];
    // Close-on-exec matters: a write end inherited by the watchdog's own shell or by a later
    // command would hold off the EOF it waits for. The copy made on descriptor 0 stays open across
    // exec.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        reason = "pipe failed";
        return false;
    }
    // A line "q" ends the shell with nothing done; at EOF x is empty and the cleanup runs. An
    // immediate stop is enough, since the data is deleted next.
    const std::string cleanup = "read x; [ \"$x\" = q ] && exit 0; " + std::string(kAsNobody) + kBin + "pg_ctl -D " +
                                Quoted(dir_ + "/data") + " -m immediate stop >/dev/null 2>&1; rm -rf " + Quoted(dir_);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        ::dup2(fds[0], 0);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl("/bin/sh", "sh", "-c", cleanup.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[0]);
    watchdog_ = fds[1];

    std::string out;
    const std::string data = dir_ + "/data";
    if (testutil::RunCommand(std::string("LC_ALL=C ") + kAsNobody + kBin + "initdb -D " + Quoted(data) +
                                 " -U skravel --auth=trust -E UTF8 --locale=C.UTF-8 --no-sync",
                             &out) != 0) {
        reason = "initdb failed: " + out;
        return false;
    }
    // The first matching line decides, so `skravel` over TCP is trusted before the scram line is
    // reached.
    testutil::WriteFile(data + "/pg_hba.conf",
                        "local all all trust\n"
                        "host all skravel 127.0.0.1/32 trust\n"
                        "host all all 127.0.0.1/32 scram-sha-256\n");
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 20; ++attempt) {
        // 20000 to 49999.
        port_ = 20000 + static_cast<int>(random() % 30000);
        if (!PortFree(port_)) continue;
        // Kept in a member so that Resume brings the server back on the same socket and port.
        options_ = "-k " + dir_ + " -c listen_addresses=127.0.0.1 -p " + std::to_string(port_) +
                   std::string(durable ? "" : " -F") + " -c max_connections=40 -c shared_buffers=16MB";
        if (Resume()) return true;
        out = testutil::ReadFile(dir_ + "/log");
    }
    reason = "pg_ctl start failed: " + out;
    return false;
}

bool PgServer::Resume() {
    // -w waits, up to 30 seconds, until the server is ready, so true means it can be connected to.
    running_ = testutil::RunCommand(std::string("LC_ALL=C ") + kAsNobody + kBin + "pg_ctl -D " +
                                    Quoted(dir_ + "/data") + " -l " + Quoted(dir_ + "/log") + " -o " +
                                    Quoted(options_) + " -w -t 30 start >/dev/null 2>&1") == 0;
    return running_;
}

void PgServer::Halt() {
    if (!running_) return;
    // A fast stop drops the clients and shuts down in order, so committed data is there for Resume
    // even with fsync off.
    testutil::RunCommand(std::string(kAsNobody) + kBin + "pg_ctl -D " + Quoted(dir_ + "/data") +
                         " -m fast -w stop >/dev/null 2>&1");
    running_ = false;
}

void PgServer::Stop() {
    Halt();
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }
    if (watchdog_ >= 0) {
        // The "q" must come before the close, which alone would read as the program's death and
        // start the cleanup.
        const char quit[] = "q\n";
        if (::write(watchdog_, quit, 2) != 2) {
            // The watchdog is gone already; nothing is left for it to do.
        }
        ::close(watchdog_);
        watchdog_ = -1;
    }
}

std::string PgServer::ConnInfo(const std::string& dbname, const std::string& user) const {
    // A host that begins with a slash is taken by libpq as the socket's directory.
    return "host=" + dir_ + " port=" + std::to_string(port_) + " dbname=" + dbname + " user=" + user;
}

std::string PgServer::TcpConnInfo(const std::string& dbname, const std::string& user) const {
    return "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=" + dbname + " user=" + user;
}

int PgServer::Sql(const std::string& sql, std::string* out, const std::string& dbname) const {
    static std::atomic<int> queries{0};
    // The SQL goes through a file, so it needs no shell quoting; the counter keeps the names of
    // simultaneous calls apart.
    const std::string file = dir_ + "/query-" + std::to_string(++queries) + ".sql";
    testutil::WriteFile(file, sql);
    const int rc = testutil::RunCommand("LC_ALL=C PGPASSFILE=" + Quoted(dir_ + "/no-pgpass") + " " + kBin +
                                            "psql -X -A -t -q -v ON_ERROR_STOP=1 " + Quoted(ConnInfo(dbname)) + " -f " +
                                            Quoted(file),
                                        out);
    std::remove(file.c_str());
    return rc;
}

std::string PgServer::One(const std::string& sql, const std::string& dbname) const {
    std::string out;
    // "12|abc" gives "12"; no rows give an empty string. A value is cut at its own first newline
    // or '|'.
    if (Sql(sql, &out, dbname) != 0) return "<error>";
    const std::size_t end = out.find('\n');
    const std::string line = out.substr(0, end);
    const std::size_t bar = line.find('|');
    return bar == std::string::npos ? line : line.substr(0, bar);
}

std::string PgServer::NewDatabase() {
    // Appended, not "t" + std::to_string(...): GCC 12 at -O3 takes that for an
    // overlapping copy (a false -Wrestrict).
    std::string name = "t";
    name += std::to_string(++databases_);
    Sql("CREATE DATABASE " + name);
    return name;
}

PgServer* SharedPgServer(std::string* reason) {
    static PgServer server;
    static std::string why;
    static bool tried = false;
    // A failed start is not tried again: later callers get null and the same reason at once.
    if (!tried) {
        tried = true;
        server.Start(why);
    }
    if (reason) *reason = why;
    return server.Running() ? &server : nullptr;
}
