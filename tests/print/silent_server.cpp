/*
 * Stands between a client and a real server on Unix sockets and fails after a set number of
 * connections. Start binds the socket and launches a thread in Run, a poll loop that relays bytes
 * for the first passed_ connections and then, as then_ says, holds later ones open or closes them
 * at once. Stop wakes that loop through the pipe wake_ and joins the thread before closing the
 * descriptors the loop uses.
 */
#include "print/silent_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

sockaddr_un Address(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    return addr;
}

}  // namespace

bool SilentServer::Start(const std::string& path, const std::string& upstream, int passed, Then then) {
    path_ = path;
    upstream_ = upstream;
    passed_ = passed;
    then_ = then;
    listen_ = socket(AF_UNIX, SOCK_STREAM, 0);
    if (listen_ < 0) return false;
    const sockaddr_un addr = Address(path);
    // A socket file left at this path would make bind fail.
    unlink(path.c_str());
    if (bind(listen_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_, 16) != 0 ||
        pipe(wake_) != 0) {
        close(listen_);
        listen_ = -1;
        return false;
    }
    thread_ = std::thread([this] { Run(); });
    return true;
}

void SilentServer::Stop() {
    // A repeated call ends here, so no descriptor is closed twice.
    if (!thread_.joinable()) return;
    // The poll in Run has no timeout; without this byte an idle loop would never end and join
    // would block.
    [[maybe_unused]] const ssize_t n = write(wake_[1], "x", 1);
    thread_.join();
    close(wake_[0]);
    close(wake_[1]);
    close(listen_);
    unlink(path_.c_str());
    listen_ = -1;
}

void SilentServer::Run() {
    // Pairs of (client, upstream) passed through; clients held without an answer.
    std::vector<std::pair<int, int>> pairs;
    std::vector<int> held;
    for (;;) {
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
        // Pair i takes slots 2 + 2i (client) and 3 + 2i (upstream), so pair 1 is at 4 and 5; the
        // relay below indexes by this order.
        for (const auto& [a, b] : pairs) {
            fds.push_back({a, POLLIN, 0});
            fds.push_back({b, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) break;
        const std::size_t polled = pairs.size();  // a pair accepted below waits for the next poll
        if (fds[1].revents & POLLIN) {
            const int client = accept(listen_, nullptr, nullptr);
            if (client >= 0) {
                // The value before the increment is compared: with passed_ at 2, counts 0 and 1
                // are relayed and 2 is the first to fail.
                const int n = accepted_++;
                if (n < passed_ && !upstream_.empty()) {
                    const int up = socket(AF_UNIX, SOCK_STREAM, 0);
                    const sockaddr_un addr = Address(upstream_);
                    if (up >= 0 && connect(up, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
                        pairs.emplace_back(client, up);
                    } else {
                        if (up >= 0) close(up);
                        close(client);
                    }
                } else if (then_ == Then::Silent) {
                    // Neither read nor polled again: the client stays connected and waits until it
                    // gives up itself.
                    held.push_back(client);
                } else {
                    close(client);
                }
            }
        }
        // Bytes both ways; a side that ends ends its pair.
        std::vector<std::pair<int, int>> kept;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (i >= polled) {
                kept.push_back(pairs[i]);
                continue;
            }
            bool open = true;
            for (int side = 0; side < 2 && open; ++side) {
                const pollfd& f = fds[2 + 2 * i + static_cast<std::size_t>(side)];
                // A hang-up or error counts too: read then returns what is left, or 0 or less,
                // which ends the pair.
                if (!f.revents) continue;
                const int from = side == 0 ? pairs[i].first : pairs[i].second;
                const int to = side == 0 ? pairs[i].second : pairs[i].first;
                char buf[65536];
                const ssize_t n = read(from, buf, sizeof buf);
                if (n <= 0) {
                    open = false;
                    break;
                }
                for (ssize_t done = 0; done < n;) {
                    // May take only part of the buffer, hence the loop; MSG_NOSIGNAL makes a
                    // vanished peer an error here instead of a SIGPIPE.
                    const ssize_t w = send(to, buf + done, static_cast<std::size_t>(n - done), MSG_NOSIGNAL);
                    if (w <= 0) {
                        open = false;
                        break;
                    }
                    done += w;
                }
            }
            if (open) {
                kept.push_back(pairs[i]);
            } else {
                close(pairs[i].first);
                close(pairs[i].second);
            }
        }
        pairs = std::move(kept);
    }
    for (const auto& [a, b] : pairs) {
        close(a);
        close(b);
    }
    for (int fd : held) close(fd);
}
