/*
 * Gives tests scratch folders, file access, shell commands and forked children, and cleans up when
 * a test runs out of time. AtTimeout stores an undo step, Forget drops it, and the Watchdog thread
 * runs those still stored before ending the process. TempDir pairs the two calls over its
 * lifetime. Capture and PdfText build on RunCommand, InChildWithFileLimit on InChild.
 */
#include "common/test_util.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testutil {

namespace {

// Guards the map and the id counter in AtTimeout.
std::mutex gUndoLock;
std::map<int, std::function<void()>>& Undos() {
    static auto* undos = new std::map<int, std::function<void()>>;  // outlives every static
    return *undos;
}

void Watchdog(int seconds) {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    std::fprintf(stderr, "test ran out of time (%d s): removing its scratch folders and servers\n", seconds);
    std::map<int, std::function<void()>> undos;
    {
        std::lock_guard<std::mutex> hold(gUndoLock);
        // Copied so that the steps run without the lock; a step or a test thread calling Forget
        // would otherwise block.
        undos = Undos();
    }
    // Newest first, since a later step may depend on something set up earlier.
    for (auto it = undos.rbegin(); it != undos.rend(); ++it) it->second();
    // _exit skips the stdio flush and the static destructors, which could clash with a test still
    // running.
    std::fflush(stderr);
    ::_exit(1);
}

}  // namespace

int AtTimeout(std::function<void()> undo) {
    static std::once_flag started;
    // The clock starts at the first registered step. A limit of 300 gives 270 s and 30 gives 25 s;
    // unset, not a number, or 10 and below starts no watchdog.
    std::call_once(started, [] {
        const char* limit = std::getenv("SKRAVEL_TEST_TIMEOUT");
        const int seconds = limit ? std::atoi(limit) : 0;
        // Ahead of ctest's kill by a tenth of the limit, at least 5 s.
        if (seconds > 10) std::thread(Watchdog, seconds - std::max(5, seconds / 10)).detach();
    });
    std::lock_guard<std::mutex> hold(gUndoLock);
    static int next = 0;
    Undos()[++next] = std::move(undo);
    return next;
}

void Forget(int id) {
    std::lock_guard<std::mutex> hold(gUndoLock);
    Undos().erase(id);
}

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "skravel-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    chmod(tmpl.c_str(), 0755);
    path_ = tmpl;
    // Holds a copy of the path, not the object, as the step runs on the watchdog's thread.
    undo_ = AtTimeout([path = path_] {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    });
}

TempDir::~TempDir() {
    Forget(undo_);
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// True for folders as well; a link whose target is missing counts as absent.
bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Throws when the folder can't be opened. The iterator's order is unspecified, hence the sort.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string SourcePath(const std::string& relative) {
    const char* dir = std::getenv("SKRAVEL_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/" + relative;
}

std::string BinaryPath(const std::string& relative) {
    const char* dir = std::getenv("SKRAVEL_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/" + relative;
}

// The newline before the closing brace ends the last command, even one with a trailing # comment.
// Output is read to its end before pclose, or a command filling the pipe would never finish.
int RunCommand(const std::string& command, std::string* out) {
    // The group takes the error output of every command of the line, while a
    // redirection inside the line still wins.
    FILE* f = ::popen(("{ " + command + "\n} 2>&1").c_str(), "r");
    if (!f) return -1;
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    const int status = ::pclose(f);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Capture(const std::string& command) {
    std::string out;
    RunCommand(command, &out);
    return out;
}

// Matches don't overlap: "aa" occurs twice in "aaaa". `what` must not be empty, as the search
// moves on by its length.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The single quotes allow spaces in the path, but it must not contain a single quote.
int PdfText(const std::string& pdf, std::string* text) { return RunCommand("pdftotext -layout '" + pdf + "' -", text); }

int InChild(const std::function<int()>& body) {
    // Empties the stdio buffers before the fork, so the child holds no copy of pending output. The
    // child leaves through _exit, so body must flush what it prints itself.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by signal 9 gives 209.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

int InChildWithFileLimit(rlim_t limit, const std::function<int()>& body) {
    return InChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // Set inside the child, so the test's own process keeps its limit.
        const rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) return 120;
        return body();
    });
}

std::string TestData(const std::string& relative) {
    const std::string path = SourcePath(relative);
    if (!FileExists(path)) {
        std::fprintf(stderr, "test data %s not found\n", path.c_str());
        std::abort();
    }
    return ReadFile(path);
}

}  // namespace testutil
