// Start-up measurement: time from process start to the first painted main window,
// and the peak resident memory at that moment, without touching the measured
// program.
//
//   bench_startup [--runs N] [--term] [--dir DIR --template TDIR] -- PROGRAM [ARGS...]
//
// Runs under an X server ($DISPLAY, e.g. Xvfb). The tool listens for windows being
// created on the root window and attaches an X DAMAGE object to each one at its
// creation, before it can be mapped. The X server reports the first change of a
// mapped window's contents, i.e. the first time the program draws into it (Qt puts
// its back buffer on the window after the first paint). The time is taken from just
// before fork() to the arrival of that event; VmHWM is read from /proc at the same
// moment. The program is then ended: SIGTERM with --term (so it goes through its
// normal shutdown, waited for up to 20 s), otherwise SIGKILL.
//
// With --dir and --template, DIR is emptied and the files of TDIR copied into it
// before every run, and the program runs in DIR.
//
// Output: one line per run ("run N: paint_ms=... map_ms=... hwm_kb=...") and a
// final line "median paint_ms=... hwm_kb=... maxrss_kb=..." (maxrss from wait4,
// which also covers the shutdown).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

xcb_extension_t damageExtension = {"DAMAGE", 0};

struct DamageQueryVersionReq {
    std::uint8_t major, minor;
    std::uint16_t length;
    std::uint32_t majorVersion, minorVersion;
};
struct DamageCreateReq {
    std::uint8_t major, minor;
    std::uint16_t length;
    std::uint32_t damage, drawable;
    std::uint8_t level, pad[3];
};
struct DamageSubtractReq {
    std::uint8_t major, minor;
    std::uint16_t length;
    std::uint32_t damage, repair, parts;
};
struct DamageNotifyEvent {
    std::uint8_t type, level;
    std::uint16_t sequence;
    std::uint32_t drawable, damage;
};

unsigned SendRequest(xcb_connection_t* c, void* data, std::size_t size, std::uint8_t minor,
                     bool isVoid) {
    iovec parts[3];
    parts[2].iov_base = data;
    parts[2].iov_len = size;
    xcb_protocol_request_t req = {1, &damageExtension, minor, isVoid ? std::uint8_t{1} : std::uint8_t{0}};
    return xcb_send_request(c, isVoid ? 0 : XCB_REQUEST_CHECKED, parts + 2, &req);
}

double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

long ReadStatusKb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line)) {
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::strtol(line.c_str() + n + 1, nullptr, 10);
    }
    return -1;
}

struct RunResult {
    bool ok = false;
    double paintMs = 0, mapMs = 0;
    long hwmKb = 0, maxRssKb = 0;
};

void PrepareDir(const std::string& dir, const std::string& templ) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    if (!templ.empty()) {
        for (const auto& e : fs::directory_iterator(templ))
            fs::copy(e.path(), fs::path(dir) / e.path().filename(), fs::copy_options::recursive);
    }
}

RunResult RunOnce(xcb_connection_t* c, xcb_window_t root, char** argv, const std::string& dir,
                  bool term) {
    RunResult r;
    std::set<xcb_window_t> created, mapped;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) {
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execvp(argv[0], argv);
        _exit(127);
    }
    const int fd = xcb_get_file_descriptor(c);
    bool done = false, exited = false;
    int status = 0;
    rusage usage{};
    while (!done && MsSince(t0) < 30000) {
        pollfd p = {fd, POLLIN, 0};
        poll(&p, 1, 20);
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            const std::uint8_t type = ev->response_type & 0x7f;
            const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &damageExtension);
            if (type == XCB_CREATE_NOTIFY) {
                auto* e = reinterpret_cast<xcb_create_notify_event_t*>(ev);
                if (e->parent == root) {
                    created.insert(e->window);
                    DamageCreateReq req{};
                    req.damage = xcb_generate_id(c);
                    req.drawable = e->window;
                    req.level = 3;  // report once while non-empty
                    SendRequest(c, &req, sizeof req, 1, true);
                    xcb_flush(c);
                }
            } else if (type == XCB_MAP_NOTIFY) {
                auto* e = reinterpret_cast<xcb_map_notify_event_t*>(ev);
                if (created.count(e->window) && mapped.insert(e->window).second && r.mapMs == 0)
                    r.mapMs = MsSince(t0);
            } else if (type == ext->first_event) {
                DamageNotifyEvent e;
                std::memcpy(&e, ev, sizeof e);
                if (mapped.count(e.drawable) && !done) {
                    r.paintMs = MsSince(t0);
                    r.hwmKb = ReadStatusKb(pid, "VmHWM");
                    r.ok = true;
                    done = true;
                } else {
                    DamageSubtractReq req{};
                    req.damage = e.damage;
                    SendRequest(c, &req, sizeof req, 3, true);
                    xcb_flush(c);
                }
            }
            free(ev);
        }
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
    }
    if (!exited) {
        kill(pid, term ? SIGTERM : SIGKILL);
        const auto tk = std::chrono::steady_clock::now();
        while (wait4(pid, &status, WNOHANG, &usage) == 0) {
            if (MsSince(tk) > 20000) kill(pid, SIGKILL);
            usleep(2000);
        }
        r.maxRssKb = usage.ru_maxrss;
    } else {
        r.ok = false;
    }
    // Drain what the ended program left behind.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) free(ev);
    return r;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    bool term = false;
    std::string dir, templ;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
        else if (a == "--term") term = true;
        else if (a == "--dir" && i + 1 < argc) dir = argv[++i];
        else if (a == "--template" && i + 1 < argc) templ = argv[++i];
        else if (a == "--") { ++i; break; }
        else break;
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: bench_startup [--runs N] [--term] [--dir D --template T] -- PROGRAM\n");
        return 2;
    }
    char** program = argv + i;
    if (!dir.empty()) dir = std::filesystem::absolute(dir).string();
    if (program[0][0] != '/' && std::strchr(program[0], '/'))
        program[0] = strdup(std::filesystem::absolute(program[0]).c_str());

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "bench_startup: cannot open the X display\n");
        return 2;
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &damageExtension);
    if (!ext || !ext->present) {
        std::fprintf(stderr, "bench_startup: the X server has no DAMAGE extension\n");
        return 2;
    }
    DamageQueryVersionReq q{};
    q.majorVersion = 1;
    q.minorVersion = 1;
    const unsigned seq = SendRequest(c, &q, sizeof q, 0, false);
    xcb_generic_error_t* err = nullptr;
    free(xcb_wait_for_reply(c, seq, &err));
    if (err) {
        std::fprintf(stderr, "bench_startup: DAMAGE version query failed\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    std::vector<double> paint, hwm, maxrss;
    int failures = 0;
    for (int run = 1; run <= runs; ++run) {
        if (!dir.empty()) PrepareDir(dir, templ);
        const RunResult r = RunOnce(c, root, program, dir, term);
        if (!r.ok) {
            ++failures;
            std::printf("run %d: no paint seen\n", run);
            continue;
        }
        std::printf("run %d: paint_ms=%.1f map_ms=%.1f hwm_kb=%ld maxrss_kb=%ld\n", run, r.paintMs,
                    r.mapMs, r.hwmKb, r.maxRssKb);
        paint.push_back(r.paintMs);
        hwm.push_back(static_cast<double>(r.hwmKb));
        maxrss.push_back(static_cast<double>(r.maxRssKb));
    }
    std::printf("median paint_ms=%.1f hwm_kb=%.0f maxrss_kb=%.0f runs=%zu failed=%d\n", Median(paint),
                Median(hwm), Median(maxrss), paint.size(), failures);
    std::fflush(stdout);
    xcb_disconnect(c);
    return failures == 0 ? 0 : 1;
}
