// The save facility on real files: each rule of putting new content in place,
// the permission cases as an unprivileged user, every stage failing, and the
// leftovers of killed saves.
#include "platform/save_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/test_util.h"
#include "platform/profile.h"

namespace {

using testutil::FileExists;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

constexpr uid_t kNobody = 65534;

// Runs step in a child process as the unprivileged user; its result (an errno
// value or 0) comes back as the exit status.
int AsNobody(const std::function<int()>& step) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            _exit(255);
        _exit(step() & 0xff);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

ino_t Inode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

// The rules on what stands at the target: each case prepares the folder, runs the
// save (as root or as the unprivileged user) and checks the result and the disk.
TEST(SaveFile, TargetRules) {
    struct Case {
        const char* what;
        bool asNobody;
        std::function<void(const TempDir&)> prepare;  // the target is "f.ini"
        int error;
        const char* content;  // the target's bytes afterwards; null: not a regular file
        bool sameInode;       // rewritten in place
    };
    auto file = [](mode_t mode, uid_t owner) {
        return [=](const TempDir& d) {
            WriteFile(d.file("f.ini"), "old");
            ASSERT_EQ(::chown(d.file("f.ini").c_str(), owner, owner), 0);
            ASSERT_EQ(::chmod(d.file("f.ini").c_str(), mode), 0);
        };
    };
    auto folderMode = [](mode_t mode) { return [=](const TempDir& d) { ::chmod(d.path().c_str(), mode); }; };
    auto both = [](auto a, auto b) { return [=](const TempDir& d) { a(d); b(d); }; };
    // clang-format off
    const Case cases[] = {
        {"new file", false, [](const TempDir&) {}, 0, "new", false},
        {"replaced", false, file(0644, 0), 0, "new", false},
        {"read-only folder, writable file: in place", true, both(file(0666, 0), folderMode(0555)), 0, "new", true},
        {"read-only folder, new file", true, folderMode(0555), EACCES, nullptr, false},
        {"0444 file, superuser", false, file(0444, 0), EACCES, "old", true},
        {"0444 file of the user", true, both(file(0444, kNobody), folderMode(0777)), EACCES, "old", true},
        {"file the user may not write", true, both(file(0644, 0), folderMode(0777)), EACCES, "old", true},
        {"FIFO", false, [](const TempDir& d) { ASSERT_EQ(::mkfifo(d.file("f.ini").c_str(), 0666), 0); },
         EINVAL, nullptr, false},
        {"socket", false, [](const TempDir& d) {
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             std::strncpy(a.sun_path, d.file("f.ini").c_str(), sizeof a.sun_path - 1);
             ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
             ::close(s);
         }, EINVAL, nullptr, false},
        {"link to a device", false, [](const TempDir& d) { ::symlink("/dev/null", d.file("f.ini").c_str()); },
         EINVAL, nullptr, false},
        {"dangling link", false, [](const TempDir& d) { ::symlink(d.file("none").c_str(), d.file("f.ini").c_str()); },
         ENOENT, nullptr, false},
        {"directory", false, [](const TempDir& d) { std::filesystem::create_directory(d.file("f.ini")); },
         EISDIR, nullptr, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.prepare(dir);
        const std::string path = dir.file("f.ini");
        const std::vector<std::string> before = Entries(dir.path());
        const ino_t inode = Inode(path);
        auto save = [&] { return SaveFile(path, "new"); };
        EXPECT_EQ(c.asNobody ? AsNobody(save) : save(), c.error);
        ::chmod(dir.path().c_str(), 0755);
        struct stat st {};
        const bool regular = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        EXPECT_EQ(regular, c.content != nullptr);
        if (c.content) {
            EXPECT_EQ(ReadFile(path), c.content);
        }
        if (c.content && c.sameInode) {
            EXPECT_EQ(st.st_ino, inode);
        }
        if (c.content && !c.sameInode && inode != 0) {
            EXPECT_NE(st.st_ino, inode) << "replaced, not rewritten";
        }
        std::vector<std::string> after = Entries(dir.path());
        if (c.error == 0 && before.empty()) after.erase(std::remove(after.begin(), after.end(), "f.ini"), after.end());
        EXPECT_EQ(after, before) << "no temporary file left, nothing else created";
    }
    EXPECT_EQ(ReadFile("/dev/null"), "");
}

// A link to a regular file is followed: the file it names is replaced, the link stays.
TEST(SaveFile, LinkToARegularFile) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    const std::string real = dir.file("real/f.ini");
    WriteFile(real, "old");
    const std::string link = dir.file("f.ini");
    ASSERT_EQ(::symlink("real/f.ini", link.c_str()), 0);
    ASSERT_EQ(SaveFile(link, "new"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "new");
    EXPECT_EQ(Entries(dir.file("real")), std::vector<std::string>{"f.ini"});
}

// The replacement keeps the old file's mode and owner: by the superuser for any
// owner; by a user for its own file (a group change it may not make is skipped).
TEST(SaveFile, ModeAndOwnerKept) {
    TempDir dir;
    const std::string path = dir.file("f.ini");
    WriteFile(path, "old");
    ASSERT_EQ(::chown(path.c_str(), kNobody, 100), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(SaveFile(path, "new"), 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, 100u);
    EXPECT_EQ(ReadFile(path), "new");

    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    EXPECT_EQ(AsNobody([&] { return SaveFile(path, "user's"); }), 0);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(ReadFile(path), "user's");
}

// A failure injected at a stage: before the rename the old content stays; a failed
// folder flush is reported with the new content in place. No temporary remains.
TEST(SaveFile, FaultHookReachesEveryStage) {
    // clang-format off
    const struct { SaveStage stage; const char* content; } cases[] = {
        {SaveStage::kOpen, "old"}, {SaveStage::kWrite, "old"}, {SaveStage::kSync, "old"},
        {SaveStage::kRename, "old"}, {SaveStage::kSyncFolder, "new"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stage));
        TempDir dir;
        const std::string path = dir.file("f.ini");
        WriteFile(path, "old");
        std::vector<SaveStage> seen;
        const SaveFaultHook hook = [&](SaveStage s) {
            seen.push_back(s);
            return s == c.stage ? EIO : 0;
        };
        EXPECT_EQ(SaveFile(path, "new", SaveOptions{true, &hook}), EIO);
        EXPECT_EQ(seen.back(), c.stage);
        EXPECT_EQ(ReadFile(path), c.content);
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"f.ini"});
    }

    // The in-place rewrite passes the same stages but the rename's.
    for (SaveStage stage : {SaveStage::kOpen, SaveStage::kWrite, SaveStage::kSync}) {
        SCOPED_TRACE(static_cast<int>(stage));
        TempDir dir;
        const std::string path = dir.file("f.ini");
        WriteFile(path, "old");
        ::chmod(path.c_str(), 0666);
        ::chmod(dir.path().c_str(), 0555);
        const int r = AsNobody([&] {
            const SaveFaultHook hook = [&](SaveStage s) { return s == stage ? EIO : 0; };
            return SaveFile(path, "new", SaveOptions{true, &hook});
        });
        EXPECT_EQ(r, EIO);
        if (stage != SaveStage::kSync) {
            EXPECT_EQ(ReadFile(path), "old");
        }
        ::chmod(dir.path().c_str(), 0755);
    }
}

// A temporary named as a save names it, held by a live save, in another process.
class LiveSave {
public:
    explicit LiveSave(const std::string& path) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        child_ = ::fork();
        if (child_ == 0) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            ::flock(fd, LOCK_EX);
            [[maybe_unused]] const ssize_t w = ::write(ready[1], "x", 1);
            ::pause();
            _exit(0);
        }
        char c;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~LiveSave() {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }

private:
    pid_t child_ = -1;
};

// Leftovers of killed saves of any file of the folder go at the next save there;
// a live save's temporary (locked, even when its number is of no process here, as
// for a save from another machine), names of other patterns and other files stay.
TEST(SaveFile, LeftoversOfKilledSaves) {
    TempDir dir;
    // Saves stopped before their rename, both at once (a save clears the leftovers
    // of the other), then killed: their temporaries are written, not yet renamed.
    std::vector<pid_t> stopped;
    for (const char* name : {"akt57._am", "skravel.prm"}) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            const SaveFaultHook hook = [&](SaveStage s) {
                if (s == SaveStage::kRename) {
                    [[maybe_unused]] const ssize_t w = ::write(ready[1], "x", 1);
                    ::pause();
                }
                return 0;
            };
            SaveFile(dir.file(name), "half", SaveOptions{true, &hook});
            _exit(0);
        }
        char c;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        stopped.push_back(child);
    }
    for (pid_t child : stopped) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    const std::string legacy = dir.file(".skravel-999999999-0.tmp");  // the first release's act save
    WriteFile(legacy, "half");
    const std::string keep[] = {dir.file(".skravel.prm.x.0.tmp"), dir.file("skravel.prm.999999999.0.tmp"),
                                dir.file(".tmp"), dir.file("..999999999.0.tmp"), dir.file(".a.999999999.tmp")};
    for (const std::string& f : keep) WriteFile(f, "other");
    std::vector<std::string> leftovers;
    for (const std::string& e : Entries(dir.path())) {
        if (e.find(".akt57._am.") == 0 || e.find(".skravel.prm.") == 0) leftovers.push_back(e);
    }
    ASSERT_EQ(leftovers.size(), 3u);  // two killed saves and the one of another pattern
    {
        LiveSave live(dir.file(".skravel.l.999999999.0.tmp"));
        ASSERT_EQ(SaveFile(dir.file("other.ini"), "x"), 0);
        EXPECT_TRUE(FileExists(dir.file(".skravel.l.999999999.0.tmp"))) << "a live save's temporary stays";
    }
    for (const std::string& e : leftovers) {
        if (e != ".skravel.prm.x.0.tmp") {
            EXPECT_FALSE(FileExists(dir.file(e))) << e;
        }
    }
    EXPECT_FALSE(FileExists(legacy));
    for (const std::string& f : keep) EXPECT_TRUE(FileExists(f)) << f;
    // Its holder gone, the live save's temporary is a leftover too.
    ASSERT_EQ(SaveFile(dir.file("other.ini"), "y"), 0);
    EXPECT_FALSE(FileExists(dir.file(".skravel.l.999999999.0.tmp")));
}

// The profile store saves through the facility: a killed INI save's leftover goes at
// the next save in the folder, and the folder rules hold for the settings file.
TEST(SaveFile, ProfileStoreSavesByTheSameRules) {
    TempDir dir;
    const std::string path = dir.file("skravel.prm");
    WriteFile(path, "[Common]\r\nNmb=100\r\n");
    const pid_t child = ::fork();
    if (child == 0) {
        ProfileStore store;
        store.SetFaultHook([](SaveStage s) {
            if (s == SaveStage::kSync) ::raise(SIGKILL);
            return 0;
        });
        store.Write(path, "Common", "Nmb", "101");
        _exit(0);
    }
    ::waitpid(child, nullptr, 0);
    ASSERT_EQ(Entries(dir.path()).size(), 2u) << "the killed save left its temporary";
    EXPECT_EQ(SaveFile(dir.file("akt101._am"), "act"), 0);
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"akt101._am", "skravel.prm"}));

    // A shared folder closed to new files: the number is still kept, in place.
    ::chmod(path.c_str(), 0666);
    ::chmod(dir.path().c_str(), 0555);
    EXPECT_EQ(AsNobody([&] {
                  ProfileStore store;
                  return store.Write(path, "Common", "Nmb", "102");
              }),
              0);
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(ReadFile(path), "[Common]\r\nNmb=102\r\n");
    // A read-only settings file is refused, even to the superuser.
    ::chmod(path.c_str(), 0444);
    ProfileStore store;
    EXPECT_EQ(store.Write(path, "Common", "Nmb", "103"), EACCES);
    EXPECT_EQ(ReadFile(path), "[Common]\r\nNmb=102\r\n");
}

}  // namespace
