#include "platform/save_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;
// A temporary nobody holds locked and older than this is a leftover whatever its
// process number says (the number may have been given to another process since).
constexpr std::time_t kStaleSeconds = 24 * 60 * 60;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int Fault(const SaveOptions& options, SaveStage stage) {
    return options.hook && *options.hook ? (*options.hook)(stage) : 0;
}

int WriteAll(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, std::min(bytes.size() - done, kChunk));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Digits only, at most 9 of them (a process number).
bool Number(std::string_view s, long& value) {
    if (s.empty() || s.size() > 9) return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// The process number in a temporary's name: ".NAME.PID.N.tmp", or ".skravel-PID-N.tmp"
// as the act save of the first release named its temporaries.
bool TemporaryPid(std::string_view name, long& pid) {
    constexpr std::string_view kTmp = ".tmp";
    if (name.size() < 2 + kTmp.size() || name[0] != '.' || name.substr(name.size() - kTmp.size()) != kTmp) return false;
    const std::string_view rest = name.substr(1, name.size() - 1 - kTmp.size());
    long n = 0;
    constexpr std::string_view kOld = "skravel-";
    if (rest.substr(0, kOld.size()) == kOld) {
        const std::string_view nums = rest.substr(kOld.size());
        const std::size_t dash = nums.find('-');
        if (dash != std::string_view::npos && Number(nums.substr(0, dash), pid) && Number(nums.substr(dash + 1), n))
            return pid > 0;
    }
    const std::size_t last = rest.rfind('.');
    if (last == std::string_view::npos || last == 0 || !Number(rest.substr(last + 1), n)) return false;
    const std::size_t mid = rest.rfind('.', last - 1);
    if (mid == std::string_view::npos || mid == 0) return false;
    return Number(rest.substr(mid + 1, last - mid - 1), pid) && pid > 0;
}

bool ProcessGone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Creates a fresh temporary beside target and locks it; -1 with err set on failure.
int CreateTemporary(const std::string& folder, const std::string& base, std::string& temp, int& err) {
    for (int attempt = 0; attempt <= 100; ++attempt) {
        temp = folder + "/." + base + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".tmp";
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            err = errno;
            return -1;
        }
        // The lock tells a cleaner in another run that this save is alive. A cleaner
        // may have taken the name between the creation and the lock: then the name no
        // longer leads to this file, and the next name is tried. Where the file system
        // has no locks, the process number in the name protects the file.
        int locked = ::flock(fd, LOCK_EX | LOCK_NB);
        if (locked != 0 && errno == EWOULDBLOCK) locked = ::flock(fd, LOCK_EX);
        struct stat mine, named;
        if (::fstat(fd, &mine) == 0 && mine.st_nlink > 0 && ::lstat(temp.c_str(), &named) == 0 && SameFile(mine, named))
            return fd;
        ::close(fd);
    }
    err = EEXIST;
    return -1;
}

using Producer = std::function<int(const SaveWriter&)>;

int WriteProduced(int fd, const Producer& produce) {
    return produce([fd](std::string_view piece) { return WriteAll(fd, piece); });
}

int RewriteInPlace(const std::string& target, const struct stat& old, const Producer& produce,
                   const SaveOptions& options) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno;
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0) err = errno;
    else if (!S_ISREG(st.st_mode) || !SameFile(st, old)) err = EAGAIN;  // replaced meanwhile
    if (!err) err = Fault(options, SaveStage::kWrite);
    if (!err && ::ftruncate(fd, 0) != 0) err = errno;
    if (!err) err = WriteProduced(fd, produce);
    if (!err && options.durable) {
        err = Fault(options, SaveStage::kSync);
        if (!err && ::fsync(fd) != 0) err = errno;
    }
    if (::close(fd) != 0 && !err) err = errno;
    return err;
}

// Removes the leftover temporaries of killed saves from folder; done by every save.
void RemoveStaleTemporaries(const std::string& folder) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* e = ::readdir(d)) {
        long pid = 0;
        if (!TemporaryPid(e->d_name, pid)) continue;
        const std::string path = folder + "/" + e->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st, named;
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        // Held locked: a save in progress, here or on another machine.
        const bool held = regular && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        const bool old = now - st.st_mtime > kStaleSeconds;
        const bool orphan = old || (pid != ::getpid() && ProcessGone(pid));
        if (regular && !held && orphan && ::lstat(path.c_str(), &named) == 0 && SameFile(st, named))
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(d);
}

}  // namespace

int SaveFile(const std::string& path, std::string_view bytes, const SaveOptions& options) {
    return SaveFileFrom(
        path, [bytes](const SaveWriter& write) { return write(bytes); }, options);
}

int SaveFileFrom(const std::string& path, const Producer& produce, const SaveOptions& options) {
    // What is replaced: the file itself, or the regular file a symbolic link leads to.
    std::string target = path;
    struct stat old;
    bool exists = false;
    if (::lstat(path.c_str(), &old) == 0) {
        exists = true;
        if (S_ISLNK(old.st_mode)) {
            if (::stat(path.c_str(), &old) != 0) return errno;  // ENOENT: a link to nowhere
            char* real = ::realpath(path.c_str(), nullptr);
            if (!real) return errno;
            target = real;
            std::free(real);
        }
        if (S_ISDIR(old.st_mode)) return EISDIR;
        if (!S_ISREG(old.st_mode)) return ENXIO;  // a FIFO, socket or device: as open() says of them
        // A read-only file is refused as Windows refuses it, even to the superuser.
        if ((old.st_mode & 0222) == 0) return EACCES;
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    } else if (errno != ENOENT) {
        return errno;
    }
    const std::string folder = FolderOf(target);
    RemoveStaleTemporaries(folder);

    int err = Fault(options, SaveStage::kOpen);
    if (err) return err;
    std::string temp;
    const int fd = CreateTemporary(folder, BaseOf(target), temp, err);
    if (fd < 0) {
        // A folder closed to new files while the file itself may be written.
        if (exists && (err == EACCES || err == EPERM)) return RewriteInPlace(target, old, produce, options);
        return err;
    }
    if (exists) {
        // The owner first (changing it may clear mode bits), where the process may;
        // then the mode.
        [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);
        if (::fchmod(fd, old.st_mode & 07777) != 0) err = errno;
    }
    if (!err) err = Fault(options, SaveStage::kWrite);
    if (!err) err = WriteProduced(fd, produce);
    if (!err && options.durable) {
        err = Fault(options, SaveStage::kSync);
        if (!err && ::fsync(fd) != 0) err = errno;
    }
    if (!err) {
        err = Fault(options, SaveStage::kRename);
        if (!err && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    }
    if (err) {
        ::unlink(temp.c_str());
        ::close(fd);
        return err;
    }
    // Closed (and unlocked) only now that the name is gone.
    if (::close(fd) != 0) err = errno;
    if (!err && options.durable) {
        err = Fault(options, SaveStage::kSyncFolder);
        const int dir = err ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Some file systems cannot flush a folder (EINVAL); the rename stands either way.
        if (dir >= 0) {
            if (::fsync(dir) != 0 && errno != EINVAL) err = errno;
            ::close(dir);
        }
    }
    return err;
}
