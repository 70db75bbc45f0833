/*
 * Finds files by name on a file system that may tell upper from lower case. An exact name wins;
 * otherwise the folder is searched with ASCII case ignored.
 */
#include "platform/folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace {

bool SameIgnoringAsciiCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
    }
    // Both must end together, or a name would match its own prefix.
    return i == a.size() && b[i] == '\0';
}

}  // namespace

bool FileExists(const std::string& path) {
    struct stat st;
    // True for a folder or device as well as a regular file; a link counts by its target.
    return ::stat(path.c_str(), &st) == 0;
}

std::string FileInFolder(const std::string& dir, const char* name) {
    const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    const std::string exact = prefix + name;
    if (FileExists(exact)) return exact;
    std::vector<std::string> matches;
    if (DIR* d = ::opendir(dir.empty() ? "." : dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string entry = e->d_name;
            if (SameIgnoringAsciiCase(entry, name)) matches.push_back(entry);
        }
        ::closedir(d);
    }
    // With no match the exact path comes back, so the result need not exist.
    if (matches.empty()) return exact;
    // Picks the smallest name by bytes, since readdir gives no fixed order: of "A.INI" and "a.ini"
    // it takes "A.INI".
    return prefix + *std::min_element(matches.begin(), matches.end());
}
