#pragma once
// A stand-in for a print server that stops answering or goes away: a unix socket that
// passes its first connections through to a real server and then either accepts
// connections and never answers them, or drops each one at once (the server is gone).
#include <atomic>
#include <string>
#include <thread>
#include <vector>

class SilentServer {
public:
    enum class Then { Silent, Gone };

    // Listens at `path`; the first `passed` connections go through to `upstream` (a
    // unix socket path), later ones get `then`. false when it cannot listen.
    bool Start(const std::string& path, const std::string& upstream = "", int passed = 0, Then then = Then::Silent);
    void Stop();
    ~SilentServer() { Stop(); }

    int Accepted() const { return accepted_; }

private:
    void Run();

    std::string path_, upstream_;
    int passed_ = 0;
    Then then_ = Then::Silent;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<int> accepted_{0};
    std::thread thread_;
};
