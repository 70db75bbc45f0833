#include "actfile/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// The file that is really replaced: the target of a symbolic link, else path.
std::string ResolveTarget(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string target(real);
            std::free(real);
            return target;
        }
    }
    return path;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

int WriteAll(int fd, const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

int ReplaceFileContents(const std::string& path, const unsigned char* bytes, std::size_t size) {
    const std::string target = ResolveTarget(path);
    const std::string folder = FolderOf(target);

    // A fresh name in the target's folder; created with mode 0666 less the umask,
    // as a new file would be.
    std::string temp;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "/.skravel-%ld-%u.tmp", static_cast<long>(::getpid()), attempt);
        temp = folder + name;
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && (errno != EEXIST || attempt >= 100)) return errno;
    }

    int err = 0;
    struct stat old;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (::fchmod(fd, old.st_mode & 07777) != 0) err = errno;
    }
    if (err == 0) err = WriteAll(fd, bytes, size);
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        return err;
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

ReadResult ReadSmallFile(const std::string& path, unsigned char* buffer, std::size_t capacity,
                         std::size_t* size) {
    *size = 0;
    // The type is looked at before anything is opened: opening a FIFO or a device
    // could block or have effects.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadResult::NotRegular;
    if (static_cast<unsigned long long>(st.st_size) > capacity) return ReadResult::TooLarge;

    // O_NONBLOCK: should the name have been replaced by a FIFO meanwhile, the open
    // does not wait; the type is checked again on what was opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return ReadResult::Failed;
    ReadResult result = ReadResult::Ok;
    if (::fstat(fd, &st) != 0) {
        result = ReadResult::Failed;
    } else if (!S_ISREG(st.st_mode)) {
        result = ReadResult::NotRegular;
    } else if (static_cast<unsigned long long>(st.st_size) > capacity) {
        result = ReadResult::TooLarge;
    } else {
        const std::size_t want = static_cast<std::size_t>(st.st_size);
        std::size_t got = 0;
        while (got < want) {
            const ssize_t n = ::read(fd, buffer + got, want - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got != want) result = ReadResult::Failed;
        *size = got;
    }
    ::close(fd);
    return result;
}
