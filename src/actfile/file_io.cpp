#include "actfile/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "actfile/actfile_check.h"

ReadResult ReadSmallFile(const std::string& path, unsigned char* buffer, std::size_t capacity, std::size_t* size) {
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

bool ReadActFile(const std::string& path, ActImage& image) {
    unsigned char bytes[kActImageSize] = {};
    std::size_t size = 0;
    if (ReadSmallFile(path, bytes, sizeof bytes, &size) != ReadResult::Ok ||
        CheckActFile(bytes, size) != ActFileCheck::Ok)
        return false;
    std::memcpy(image.bytes, bytes, sizeof bytes);
    return true;
}
