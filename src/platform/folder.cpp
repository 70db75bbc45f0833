/*
 * Looks names up in a folder without regard to ASCII letter case, and tells whether a path would
 * land on a listed name there. Each call asks the file system afresh and keeps nothing, so an
 * answer holds only for that moment. An empty folder string means the current directory.
 */
#include "platform/folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "resources/ini_names.h"

namespace {

bool SameIgnoringAsciiCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        // Only A-Z are folded, whatever the locale; bytes above 0x7F must match exactly.
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
    }
    // Both must end together: "skravel.db" against "skravel.db-wal" stops at i = 10, where b still
    // has '-'.
    return i == a.size() && b[i] == '\0';
}

// The program's files in its folder, lower case.
const char* const kProgramFiles[] = {
    kSettingsFileName, kListsFileName,   kLockFileName,        "skravel.db",
    "skravel.db-wal",  "skravel.db-shm", "skravel.db-journal",
};

bool IsProgramFileName(const std::string& name) {
    return std::any_of(std::begin(kProgramFiles), std::end(kProgramFiles),
                       [&](const char* own) { return SameIgnoringAsciiCase(name, own); });
}

// Inode numbers are unique only within one device, so both are compared.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

bool FileExists(const std::string& path) {
    struct stat st;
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
    if (matches.empty()) return exact;
    // readdir gives no fixed order; taking the smallest keeps the choice stable.
    return prefix + *std::min_element(matches.begin(), matches.end());
}

bool IsProgramFile(const std::string& dir, const std::string& path) {
    const std::string folder = dir.empty() ? "." : dir;
    struct stat target, own, folderStat, parent;
    const bool exists = ::stat(path.c_str(), &target) == 0;
    if (exists) {
        if (DIR* d = ::opendir(folder.c_str())) {
            bool same = false;
            while (const dirent* e = ::readdir(d)) {
                // stat follows links, so a target reached through a symbolic or hard link still
                // matches.
                if (IsProgramFileName(e->d_name) && ::stat((folder + "/" + e->d_name).c_str(), &own) == 0 &&
                    SameFile(own, target))
                    same = true;
            }
            ::closedir(d);
            if (same) return true;
        }
    }
    // A name of theirs in that folder, there or not yet (a journal file comes and goes).
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // "/skravel.db" has its slash at 0, where substr would give an empty path, hence "/".
    const std::string in = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    // Both stat calls must succeed before SameFile reads their results.
    return IsProgramFileName(name) && ::stat(folder.c_str(), &folderStat) == 0 && ::stat(in.c_str(), &parent) == 0 &&
           SameFile(folderStat, parent);
}
