/*
 * Takes an flock on a lock file without waiting and keeps the open descriptor in fd_, where -1
 * means no lock is held.
 */
#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

RunLock::~RunLock() { Release(); }

RunLock::State RunLock::Take(const std::string& path) {
    // A lock already held is given up first, so after a failed Take none is held.
    Release();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    // A folder that cannot be written may still hold the file of an earlier run.
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return State::kUnavailable;
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r == 0) {
        fd_ = fd;
        return State::kHeld;
    }
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? State::kBusy : State::kUnavailable;
}

void RunLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}
