/*
 * Runs a private cupsd as a child process and steers it with the CUPS command-line tools, so the
 * tests print without the system's scheduler. Start fixes the directory, socket and PPD paths,
 * writes the configuration, forks the daemon and polls it until it answers. The queue calls need
 * those paths, so Start comes first. The child's pid is the sign of a running daemon, and the list
 * of queue names follows what AddQueue and RemoveQueue do, not what the scheduler reports.
 */
#include "print/cups_server.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "common/test_util.h"

namespace {

void Write(const std::string& path, const std::string& text) { testutil::WriteFile(path, text); }

// Makes one shell word of any text: a'b becomes 'a'\''b', closing the quotes, adding an escaped
// quote and opening them again.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

}  // namespace

CupsServer::~CupsServer() { Stop(); }

// The variables are set for this one command, so the tools reach the private daemon even when
// Export was not called. Arguments inside command must already be quoted.
int CupsServer::Tool(const std::string& command, std::string* out) const {
    return testutil::RunCommand(
        "LC_ALL=C CUPS_SERVER=" + Quote(socket_) + " CUPS_SERVERROOT=" + Quote(dir_ + "/etc") + " " + command, out);
}

bool CupsServer::Start(const std::string& dir, std::string& reason, const std::vector<std::string>& seeded,
                       bool exportEnv) {
    dir_ = dir;
    socket_ = dir + "/cups.sock";
    ppd_ = testutil::SourcePath("tests/data/print/file-pdf.ppd");
    // A Linux socket address has 108 bytes for the path, one of them for the final null.
    if (socket_.size() > 107) {
        reason = "socket path too long: " + socket_;
        return false;
    }
    if (access("/usr/sbin/cupsd", X_OK) != 0) {
        reason = "/usr/sbin/cupsd is not installed";
        return false;
    }
    chmod(dir.c_str(), 0755);
    // Parents stand before their children, as mkdir makes one level at a time.
    for (const char* sub : {"etc", "etc/ppd", "spool", "spool/tmp", "run", "cache", "log", "out"}) {
        mkdir((dir + "/" + sub).c_str(), 0755);
    }
    // Jobs are written here by the lp user. mkdir's mode is cut by the umask, so the full mode
    // needs a chmod.
    chmod((dir + "/out").c_str(), 0777);
    // FileDevice Yes is what lets queues have file: URIs, which the seeded queues and AddQueue
    // both use.
    Write(dir + "/etc/cups-files.conf", "ServerRoot " + dir +
                                            "/etc\n"
                                            "RequestRoot " +
                                            dir +
                                            "/spool\n"
                                            "TempDir " +
                                            dir +
                                            "/spool/tmp\n"
                                            "StateDir " +
                                            dir +
                                            "/run\n"
                                            "CacheDir " +
                                            dir +
                                            "/cache\n"
                                            "AccessLog " +
                                            dir +
                                            "/log/access_log\n"
                                            "ErrorLog " +
                                            dir +
                                            "/log/error_log\n"
                                            "PageLog " +
                                            dir +
                                            "/log/page_log\n"
                                            "FileDevice Yes\nUser lp\nGroup lp\nSystemGroup root\nPeerCred on\n");
    Write(dir + "/etc/cupsd.conf", "LogLevel info\nMaxLogSize 0\nListen " + socket_ +
                                       "\n"
                                       "Browsing No\nBrowseLocalProtocols none\nDefaultAuthType None\nWebInterface No\n"
                                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                       "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
                                       "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
                                       "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");

    // Queues known from the start (raw, writing nowhere): many queues at once without
    // an lpadmin run for each.
    std::string printers;
    // Seeded names are not entered in queues_, so Queues does not list them and SetQueues does not
    // remove them. The file must be written before the fork, since the daemon reads it at start.
    for (const std::string& q : seeded) {
        printers += "<Printer " + q + ">\nInfo " + q +
                    "\nDeviceURI file:///dev/null\nState Idle\n"
                    "Accepting Yes\nShared No\n</Printer>\n";
    }
    if (!seeded.empty()) Write(dir + "/etc/printers.conf", printers);

    const std::string conf = dir + "/etc/cupsd.conf";
    const std::string files = dir + "/etc/cups-files.conf";
    pid_t pid = fork();
    if (pid < 0) {
        reason = "fork failed";
        return false;
    }
    if (pid == 0) {
        // A session of its own keeps terminal signals such as Ctrl-C from reaching the daemon
        // directly.
        setsid();
        // The daemon ends with the test, even when the test crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int null = open("/dev/null", O_RDWR);
        int log = open((dir + "/log/cupsd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(null, 0);
        dup2(log >= 0 ? log : null, 1);
        dup2(log >= 0 ? log : null, 2);
        // -f keeps cupsd in the foreground, so the forked pid stays the daemon's and waitpid and
        // kill act on it.
        execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, and the loop below reports the early end.
        _exit(127);
    }
    pid_ = pid;
    if (exportEnv) Export();
    // Ready once the scheduler answers (lpstat -r exits 0 either way: match its text).
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child is reaped, so its pid may be reused; forgetting it keeps Stop from
            // signalling another process.
            pid_ = -1;
            reason = "cupsd exited at start: " + testutil::ReadFile(dir + "/log/cupsd.out") +
                     testutil::ReadFile(dir + "/log/error_log");
            return false;
        }
        std::string out;
        Tool("lpstat -r", &out);
        if (out.find("scheduler is running") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reason = "cupsd did not answer within 5 s";
    Stop();
    return false;
}

// Does nothing without a child, so the destructor may follow an explicit Stop. SIGTERM gets 300
// waits of 10 ms, about 3 s, before SIGKILL and a blocking wait that leaves no zombie.
void CupsServer::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

void CupsServer::Export() const {
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    setenv("CUPS_SERVERROOT", (dir_ + "/etc").c_str(), 1);
}

bool CupsServer::AddQueue(const std::string& name) { return AddQueue(name, ppd_); }

bool CupsServer::AddQueue(const std::string& name, const std::string& ppd) {
    // The scheduler takes a file: URI with its non-ASCII bytes percent-encoded and
    // creates the file under that encoded name.
    std::string encoded;
    // The bytes must be unsigned: as signed chars, those from 0x80 up would be negative and pass
    // as ASCII. The UTF-8 letter Ж, bytes D0 96, becomes %D0%96.
    for (unsigned char c : name) {
        if (c < 0x80) {
            encoded += static_cast<char>(c);
        } else {
            char hex[4];
            snprintf(hex, sizeof hex, "%%%02X", c);
            encoded += hex;
        }
    }
    std::string out;
    // Placed after -p, -E enables the queue and makes it accept jobs; before it, the option would
    // ask for encryption.
    const int rc = Tool(
        "lpadmin -p " + Quote(name) + " -E -v " + Quote("file://" + dir_ + "/out/" + encoded) + " -P " + Quote(ppd),
        &out);
    if (rc != 0) {
        fprintf(stderr, "lpadmin failed for %s: %s\n", name.c_str(), out.c_str());
        return false;
    }
    queues_.push_back(name);
    return true;
}

bool CupsServer::RemoveQueue(const std::string& name) {
    // The name is dropped before lpadmin runs, so it is gone from the list even if the removal
    // fails.
    queues_.erase(std::remove(queues_.begin(), queues_.end(), name), queues_.end());
    return Tool("lpadmin -x " + Quote(name)) == 0;
}

bool CupsServer::SetQueues(const std::vector<std::string>& names) {
    bool ok = true;
    // Loops over a copy because RemoveQueue erases from queues_. The call stands left of && so
    // that one failure does not skip the remaining queues.
    for (const std::string& q : std::vector<std::string>(queues_)) ok = RemoveQueue(q) && ok;
    for (const std::string& q : names) ok = AddQueue(q) && ok;
    return ok;
}

bool CupsServer::Reject(const std::string& name) { return Tool("cupsreject " + Quote(name)) == 0; }
bool CupsServer::Pause(const std::string& name) { return Tool("cupsdisable " + Quote(name)) == 0; }

std::vector<std::string> CupsServer::Queues() const { return queues_; }

bool CupsServer::WaitForOutput(const std::string& queue, int timeoutMs) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        std::string jobs;
        Tool("lpstat -o " + Quote(queue), &jobs);
        struct stat st;
        // Both checks are needed: the job list is also empty before a job is submitted, and the
        // file can have content while a job is still writing. Output left by an earlier job counts
        // too.
        if (jobs.empty() && ::stat(OutputOf(queue).c_str(), &st) == 0 && st.st_size > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
