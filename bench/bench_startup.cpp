// Start-up measurement: time from process start to the first painted main window,
// and the peak resident memory at that moment, without touching the measured
// program; optionally the time from a key press to the first paint of the window
// that key opens (the input dialog after F2).
//
//   bench_startup [--runs N] [--term] [--dir DIR --template TDIR] [--floor FLOOR
//                 [--floor-arg ARG]...] [--settle MS] [--key KEYSYM] -- PROGRAM [ARGS...]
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
// With --floor, every run is a pair: the floor program first, then PROGRAM, one
// after the other (floor, program, floor, program, ...), so that both see the same
// load of the machine; the ratios are taken per pair, and their median and spread
// (minimum, quartiles, maximum) are reported.
//
// With --key (an X keysym in hex, e.g. ffbf for F2), once the main window has
// painted and the program has been idle for a while, the window gets the input
// focus and the key is pressed and released through the XTEST extension, as a
// keyboard would; the time is taken from just before the press is sent to the first
// damage of a new top-level window mapped after it (the dialog's first paint).
//
// With --floor and --key, the floor gets the same key and the ratio of the two key
// times is taken per pair too; --floor-arg gives the floor program an argument.
//
// With --settle, VmHWM is read again MS milliseconds after the first paint (before
// the key, if any): the peak once the work done after the first paint (the lists'
// loading) is over; for the floor as well. With --key, VmHWM is also read at the
// first paint of the key's window.
//
// With --dir and --template, DIR is emptied and the files of TDIR copied into it
// before every run, and the program runs in DIR.
//
// Output: one line per run and a final line beginning with "median".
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
xcb_extension_t xtestExtension = {"XTEST", 0};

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
// XTEST FakeInput (minor 2): a key press or release as if typed.
struct FakeInputReq {
    std::uint8_t major, minor;
    std::uint16_t length;
    std::uint8_t type, detail, pad0[2];
    std::uint32_t time, root;
    std::uint8_t pad1[8];
    std::int16_t rootX, rootY;
    std::uint8_t pad2[7], deviceid;
};
static_assert(sizeof(FakeInputReq) == 36);

unsigned SendRequest(xcb_connection_t* c, xcb_extension_t* ext, void* data, std::size_t size, std::uint8_t minor,
                     bool isVoid) {
    iovec parts[3];
    parts[2].iov_base = data;
    parts[2].iov_len = size;
    xcb_protocol_request_t req = {1, ext, minor, isVoid ? std::uint8_t{1} : std::uint8_t{0}};
    return xcb_send_request(c, isVoid ? 0 : XCB_REQUEST_CHECKED, parts + 2, &req);
}

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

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
    double keyMs = 0;  // key press to the new window's first paint (--key)
    bool keyOk = false;
    long settledHwmKb = 0;  // VmHWM --settle ms after the first paint
    long keyHwmKb = 0;      // VmHWM at the key's window's first paint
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

// The top-level windows of one run: created (with a DAMAGE object), mapped, and
// the first mapped one to paint after a mark.
class Watch {
public:
    Watch(xcb_connection_t* c, xcb_window_t root) : c_(c), root_(root) {}

    // Handles the queued events; returns the window whose first paint after the last
    // Mark() arrived, or 0.
    xcb_window_t Poll() {
        xcb_window_t painted = 0;
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &damageExtension);
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
            const std::uint8_t type = ev->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                auto* e = reinterpret_cast<xcb_create_notify_event_t*>(ev);
                if (e->parent == root_) {
                    created_.insert(e->window);
                    DamageCreateReq req{};
                    req.damage = xcb_generate_id(c_);
                    req.drawable = e->window;
                    req.level = 3;  // report once while non-empty
                    SendRequest(c_, &damageExtension, &req, sizeof req, 1, true);
                    xcb_flush(c_);
                }
            } else if (type == XCB_MAP_NOTIFY) {
                auto* e = reinterpret_cast<xcb_map_notify_event_t*>(ev);
                if (created_.count(e->window) && mapped_.insert(e->window).second && mapMs_ < 0)
                    mapMs_ = MsSince(mark_);
            } else if (type == ext->first_event) {
                DamageNotifyEvent e;
                std::memcpy(&e, ev, sizeof e);
                if (mapped_.count(e.drawable) && !painted_.count(e.drawable) && !painted) {
                    painted_.insert(e.drawable);
                    painted = e.drawable;
                }
                // Ready for the next report of this window.
                DamageSubtractReq req{};
                req.damage = e.damage;
                SendRequest(c_, &damageExtension, &req, sizeof req, 3, true);
                xcb_flush(c_);
            }
            free(ev);
        }
        return painted;
    }
    void Mark(Clock::time_point t) {
        mark_ = t;
        mapMs_ = -1;
    }
    double MapMs() const { return mapMs_; }

private:
    xcb_connection_t* c_;
    xcb_window_t root_;
    std::set<xcb_window_t> created_, mapped_, painted_;
    Clock::time_point mark_{};
    double mapMs_ = -1;
};

// Waits (polling the X connection every few milliseconds) until pred() holds or
// the time runs out; false on timeout or when the child ended.
template <class Pred>
bool WaitFor(xcb_connection_t* c, pid_t pid, double timeoutMs, Pred pred, bool* exited) {
    const auto t0 = Clock::now();
    const int fd = xcb_get_file_descriptor(c);
    while (MsSince(t0) < timeoutMs) {
        if (pred()) return true;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            *exited = true;
            return false;
        }
        pollfd p = {fd, POLLIN, 0};
        poll(&p, 1, 2);
    }
    return pred();
}

void FakeKey(xcb_connection_t* c, xcb_window_t root, std::uint8_t keycode, bool press) {
    FakeInputReq req{};
    req.type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    req.detail = keycode;
    req.root = root;
    SendRequest(c, &xtestExtension, &req, sizeof req, 2, true);
}

std::uint8_t KeycodeOf(xcb_connection_t* c, std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const std::uint8_t first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    xcb_get_keyboard_mapping_reply_t* m = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, first, static_cast<std::uint8_t>(count)), nullptr);
    if (!m) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(m);
    const int per = m->keysyms_per_keycode;
    std::uint8_t found = 0;
    for (int k = 0; k < count && !found; ++k) {
        for (int j = 0; j < per; ++j) {
            if (syms[k * per + j] == keysym) {
                found = static_cast<std::uint8_t>(first + k);
                break;
            }
        }
    }
    free(m);
    return found;
}

RunResult RunOnce(xcb_connection_t* c, xcb_window_t root, char** argv, const std::string& dir, bool term,
                  std::uint8_t keycode, int settleMs) {
    RunResult r;
    Watch watch(c, root);
    const auto t0 = Clock::now();
    watch.Mark(t0);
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
    bool exited = false;
    xcb_window_t main = 0;
    if (WaitFor(
            c, pid, 30000, [&] { return (main = watch.Poll()) != 0; }, &exited)) {
        r.paintMs = MsSince(t0);
        r.hwmKb = ReadStatusKb(pid, "VmHWM");
        r.mapMs = watch.MapMs();
        r.ok = true;
    }
    if (r.ok && settleMs > 0) {
        WaitFor(
            c, pid, settleMs,
            [&] {
                watch.Poll();
                return false;
            },
            &exited);
        r.settledHwmKb = ReadStatusKb(pid, "VmHWM");
    }
    if (r.ok && keycode) {
        // Let the start-up finish what it does after the first paint, give the
        // window the focus, then press the key.
        WaitFor(
            c, pid, settleMs >= 400 ? 0 : 400 - settleMs,
            [&] {
                watch.Poll();
                return false;
            },
            &exited);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, main, XCB_CURRENT_TIME);
        xcb_flush(c);
        WaitFor(
            c, pid, 150,
            [&] {
                watch.Poll();
                return false;
            },
            &exited);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        watch.Poll();
        const auto tk = Clock::now();
        watch.Mark(tk);
        FakeKey(c, root, keycode, true);
        FakeKey(c, root, keycode, false);
        xcb_flush(c);
        xcb_window_t w = 0;
        if (WaitFor(
                c, pid, 30000, [&] { return (w = watch.Poll()) != 0; }, &exited)) {
            r.keyMs = MsSince(tk);
            r.keyHwmKb = ReadStatusKb(pid, "VmHWM");
            r.keyOk = w != main;
        }
    }
    if (!exited) {
        int status = 0;
        rusage usage{};
        kill(pid, term ? SIGTERM : SIGKILL);
        const auto tk = Clock::now();
        bool killed = !term;
        while (wait4(pid, &status, WNOHANG, &usage) == 0) {
            if (!killed && MsSince(tk) > 20000) {
                kill(pid, SIGKILL);
                killed = true;
            }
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

// Quantile by linear interpolation between the sorted values (q in [0, 1]).
double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double pos = q * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(pos);
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}

// "name=median name_min=... name_q1=... name_q3=... name_max=..."
std::string Spread(const char* name, const std::vector<double>& v, const char* format) {
    std::string out;
    char buf[64];
    const struct {
        const char* suffix;
        double q;
    } parts[] = {{"", 0.5}, {"_min", 0}, {"_q1", 0.25}, {"_q3", 0.75}, {"_max", 1}};
    for (const auto& p : parts) {
        std::snprintf(buf, sizeof buf, format, Quantile(v, p.q));
        out += std::string(out.empty() ? "" : " ") + name + p.suffix + "=" + buf;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    bool term = false;
    std::string dir, templ, floor;
    std::vector<std::string> floorArgs;
    int settleMs = 0;
    std::uint32_t keysym = 0;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
        else if (a == "--term") term = true;
        else if (a == "--dir" && i + 1 < argc) dir = argv[++i];
        else if (a == "--template" && i + 1 < argc) templ = argv[++i];
        else if (a == "--floor" && i + 1 < argc) floor = argv[++i];
        else if (a == "--floor-arg" && i + 1 < argc) floorArgs.push_back(argv[++i]);
        else if (a == "--settle" && i + 1 < argc) settleMs = std::atoi(argv[++i]);
        else if (a == "--key" && i + 1 < argc)
            keysym = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 16));
        else if (a == "--") {
            ++i;
            break;
        } else break;
    }
    if (i >= argc) {
        std::fprintf(stderr,
                     "usage: bench_startup [--runs N] [--term] [--dir D --template T] [--floor F] "
                     "[--floor-arg A]... [--settle MS] [--key KEYSYM] -- PROGRAM\n");
        return 2;
    }
    char** program = argv + i;
    if (!dir.empty()) dir = std::filesystem::absolute(dir).string();
    if (program[0][0] != '/' && std::strchr(program[0], '/'))
        program[0] = strdup(std::filesystem::absolute(program[0]).c_str());
    if (!floor.empty()) floor = std::filesystem::absolute(floor).string();
    std::vector<char*> floorArgv = {floor.data()};
    for (std::string& a : floorArgs) floorArgv.push_back(a.data());
    floorArgv.push_back(nullptr);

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
    const unsigned seq = SendRequest(c, &damageExtension, &q, sizeof q, 0, false);
    xcb_generic_error_t* err = nullptr;
    free(xcb_wait_for_reply(c, seq, &err));
    if (err) {
        std::fprintf(stderr, "bench_startup: DAMAGE version query failed\n");
        return 2;
    }
    std::uint8_t keycode = 0;
    if (keysym) {
        const xcb_query_extension_reply_t* xt = xcb_get_extension_data(c, &xtestExtension);
        if (!xt || !xt->present || (keycode = KeycodeOf(c, keysym)) == 0) {
            std::fprintf(stderr, "bench_startup: no XTEST extension or no key for keysym %x\n", keysym);
            return 2;
        }
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    std::vector<double> paint, hwm, maxrss, keyMs, floorPaint, floorHwm, ratio, hwmRatio;
    std::vector<double> settledHwm, settledRatio, keyHwm, floorKeyMs, keyRatio, keyHwmRatio;
    int failures = 0;
    for (int run = 1; run <= runs; ++run) {
        RunResult f;
        if (!floor.empty()) {
            f = RunOnce(c, root, floorArgv.data(), std::string(), false, keycode, settleMs);
            if (!f.ok || (keycode && !f.keyOk)) {
                ++failures;
                std::printf("run %d: floor: no paint seen\n", run);
                continue;
            }
        }
        if (!dir.empty()) PrepareDir(dir, templ);
        const RunResult r = RunOnce(c, root, program, dir, term, keycode, settleMs);
        if (!r.ok || (keycode && !r.keyOk)) {
            ++failures;
            std::printf("run %d: %s\n", run, r.ok ? "no window painted after the key" : "no paint seen");
            continue;
        }
        std::printf("run %d: paint_ms=%.1f map_ms=%.1f hwm_kb=%ld maxrss_kb=%ld", run, r.paintMs, r.mapMs, r.hwmKb,
                    r.maxRssKb);
        paint.push_back(r.paintMs);
        hwm.push_back(static_cast<double>(r.hwmKb));
        maxrss.push_back(static_cast<double>(r.maxRssKb));
        if (keycode) {
            std::printf(" key_ms=%.1f key_hwm_kb=%ld", r.keyMs, r.keyHwmKb);
            keyMs.push_back(r.keyMs);
            keyHwm.push_back(static_cast<double>(r.keyHwmKb));
        }
        if (settleMs > 0) {
            std::printf(" settled_hwm_kb=%ld", r.settledHwmKb);
            settledHwm.push_back(static_cast<double>(r.settledHwmKb));
        }
        if (!floor.empty()) {
            std::printf(" floor_paint_ms=%.1f floor_hwm_kb=%ld ratio=%.3f", f.paintMs, f.hwmKb, r.paintMs / f.paintMs);
            floorPaint.push_back(f.paintMs);
            floorHwm.push_back(static_cast<double>(f.hwmKb));
            ratio.push_back(r.paintMs / f.paintMs);
            hwmRatio.push_back(static_cast<double>(r.hwmKb) / static_cast<double>(f.hwmKb));
            if (settleMs > 0) {
                std::printf(" floor_settled_hwm_kb=%ld", f.settledHwmKb);
                settledRatio.push_back(static_cast<double>(r.settledHwmKb) / static_cast<double>(f.settledHwmKb));
            }
            if (keycode) {
                std::printf(" floor_key_ms=%.1f floor_key_hwm_kb=%ld", f.keyMs, f.keyHwmKb);
                floorKeyMs.push_back(f.keyMs);
                keyRatio.push_back(r.keyMs / f.keyMs);
                keyHwmRatio.push_back(static_cast<double>(r.keyHwmKb) / static_cast<double>(f.keyHwmKb));
            }
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("median paint_ms=%.1f hwm_kb=%.0f maxrss_kb=%.0f runs=%zu failed=%d", Quantile(paint, 0.5),
                Quantile(hwm, 0.5), Quantile(maxrss, 0.5), paint.size(), failures);
    if (!floor.empty()) {
        std::printf(" floor_paint_ms=%.1f floor_hwm_kb=%.0f %s %s", Quantile(floorPaint, 0.5), Quantile(floorHwm, 0.5),
                    Spread("ratio", ratio, "%.3f").c_str(), Spread("hwm_ratio", hwmRatio, "%.3f").c_str());
    }
    if (keycode) {
        std::printf(" %s key_hwm_kb=%.0f", Spread("key_ms", keyMs, "%.1f").c_str(), Quantile(keyHwm, 0.5));
        if (!floor.empty())
            std::printf(" floor_key_ms=%.1f %s %s", Quantile(floorKeyMs, 0.5), Spread("key_ratio", keyRatio, "%.3f").c_str(),
                        Spread("key_hwm_ratio", keyHwmRatio, "%.3f").c_str());
    }
    if (settleMs > 0) {
        std::printf(" settled_hwm_kb=%.0f", Quantile(settledHwm, 0.5));
        if (!floor.empty()) std::printf(" %s", Spread("settled_hwm_ratio", settledRatio, "%.3f").c_str());
    }
    std::printf("\n");
    std::fflush(stdout);
    xcb_disconnect(c);
    return failures == 0 ? 0 : 1;
}
