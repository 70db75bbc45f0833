// The save facility on real files, for each kind of save (the facility itself, the
// settings and lists through the profile store, the act-file save): each rule of
// putting new content in place, the permission cases as an unprivileged user
// (setpriv), every stage failing, and the leftovers of killed saves.
#include "platform/save_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_util.h"
#include "platform/ini_text.h"
#include "platform/profile.h"

namespace {

using testutil::FileExists;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

constexpr uid_t kNobody = 65534;

// The kinds of save: the facility itself, the settings and lists through the
// profile store, and the act-file save. Each runs in a process of its own
// (tests/platform/save_step_main.cpp), as the superuser or, through setpriv, as the
// unprivileged user.
enum class Kind { kFile, kSettings, kAct };
constexpr Kind kKinds[] = {Kind::kFile, Kind::kSettings, Kind::kAct};

const char* KindName(Kind k) { return k == Kind::kFile ? "file" : k == Kind::kSettings ? "settings" : "act"; }

// An act file of the test data and its image without the trailer, readable by anyone.
struct ActImageFile {
    TempDir dir;
    std::string golden = testutil::TestData("tests/data/actfile/one_row.bin");
    std::string path = dir.file("image");
    ActImageFile() { WriteFile(path, golden.substr(0, golden.size() - 4)); }
};
const ActImageFile& ActImage() {
    static const ActImageFile image;
    return image;
}

// What the text argument of a save of that kind is.
std::string StepText(Kind k) { return k == Kind::kFile ? "new" : k == Kind::kSettings ? "101" : ActImage().path; }

// The bytes a save of that kind puts over a file that held old.
std::string Saved(Kind k, const std::string& old) {
    if (k == Kind::kFile) return "new";
    if (k == Kind::kAct) return ActImage().golden;
    IniText text;
    text.Load(old);
    text.Set("Common", "Nmb", "101");
    return text.Serialize();
}

// Runs the save; its exit status (0 or an errno value), or 1000 + the signal that
// ended it.
// text empty: StepText(kind); fault "fail" or "kill" at stage.
int RunStep(Kind kind, const std::string& path, bool asNobody = false, const std::string& textArg = "",
            const std::string& fault = "", const std::string& stage = "") {
    const std::string helper = testutil::BinaryPath("tests/save-step");
    const std::string text = textArg.empty() ? StepText(kind) : textArg;
    std::vector<std::string> args;
    if (asNobody) {
        args = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody),
                "--clear-groups"};
    }
    args.insert(args.end(), {helper, KindName(kind), path, text});
    if (!fault.empty()) args.insert(args.end(), {fault, stage});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(argv[0], argv.data());
        _exit(254);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using testutil::Entries;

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
        const char* content;  // the target afterwards: "new" saved, "old" as it was; null: not a regular file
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
    auto both = [](auto a, auto b) {
        return [=](const TempDir& d) {
            a(d);
            b(d);
        };
    };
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
         ENXIO, nullptr, false},
        {"socket", false, [](const TempDir& d) {
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             std::strncpy(a.sun_path, d.file("f.ini").c_str(), sizeof a.sun_path - 1);
             ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
             ::close(s);
         }, ENXIO, nullptr, false},
        {"link to a device", false, [](const TempDir& d) { ::symlink("/dev/null", d.file("f.ini").c_str()); },
         ENXIO, nullptr, false},
        {"dangling link", false, [](const TempDir& d) { ::symlink(d.file("none").c_str(), d.file("f.ini").c_str()); },
         ENOENT, nullptr, false},
        {"directory", false, [](const TempDir& d) { std::filesystem::create_directory(d.file("f.ini")); },
         EISDIR, nullptr, false},
    };
    // clang-format on
    for (Kind kind : kKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(KindName(kind)) + ": " + c.what);
            TempDir dir;
            c.prepare(dir);
            const std::string path = dir.file("f.ini");
            const std::vector<std::string> before = Entries(dir.path());
            const ino_t inode = Inode(path);
            struct stat was {};
            const bool wasRegular = ::lstat(path.c_str(), &was) == 0 && S_ISREG(was.st_mode);
            const std::string old = wasRegular ? ReadFile(path) : "";
            EXPECT_EQ(RunStep(kind, path, c.asNobody), c.error);
            ::chmod(dir.path().c_str(), 0755);
            struct stat st {};
            const bool regular = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
            EXPECT_EQ(regular, c.content != nullptr);
            if (c.content) {
                EXPECT_EQ(ReadFile(path), c.error ? old : Saved(kind, old));
            }
            if (c.content && c.sameInode) {
                EXPECT_EQ(st.st_ino, inode);
            }
            if (c.content && !c.sameInode && inode != 0) {
                EXPECT_NE(st.st_ino, inode) << "replaced, not rewritten";
            }
            std::vector<std::string> after = Entries(dir.path());
            if (c.error == 0 && before.empty())
                after.erase(std::remove(after.begin(), after.end(), "f.ini"), after.end());
            EXPECT_EQ(after, before) << "no temporary file left, nothing else created";
        }
    }
    EXPECT_EQ(ReadFile("/dev/null"), "");
}

// A link to a regular file is followed: the file it names is replaced, the link stays.
TEST(SaveFile, LinkToARegularFile) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(KindName(kind));
        TempDir dir;
        std::filesystem::create_directory(dir.file("real"));
        const std::string real = dir.file("real/f.ini");
        WriteFile(real, "old");
        const std::string link = dir.file("f.ini");
        ASSERT_EQ(::symlink("real/f.ini", link.c_str()), 0);
        ASSERT_EQ(RunStep(kind, link), 0);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(ReadFile(real), Saved(kind, "old"));
        EXPECT_EQ(Entries(dir.file("real")), std::vector<std::string>{"f.ini"});
        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"f.ini", "real"}));
    }
}

// The replacement keeps the old file's mode and owner: by the superuser for any
// owner; by a user for its own file (a group change it may not make is skipped).
TEST(SaveFile, ModeAndOwnerKept) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(KindName(kind));
        TempDir dir;
        const std::string path = dir.file("f.ini");
        WriteFile(path, "old");
        ASSERT_EQ(::chown(path.c_str(), kNobody, 100), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        ASSERT_EQ(RunStep(kind, path), 0);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(st.st_uid, kNobody);
        EXPECT_EQ(st.st_gid, 100u);
        EXPECT_EQ(ReadFile(path), Saved(kind, "old"));

        WriteFile(path, "old");
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
        const ino_t inode = Inode(path);
        EXPECT_EQ(RunStep(kind, path, true), 0);
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_NE(st.st_ino, inode) << "replaced, not rewritten";
        EXPECT_EQ(st.st_mode & 07777, 0604u);
        EXPECT_EQ(st.st_uid, kNobody);
        EXPECT_EQ(ReadFile(path), Saved(kind, "old"));
    }
}

// The in-place rewrite (a folder closed to new files) truncates: an old content
// longer than the new one leaves no tail behind.
TEST(SaveFile, InPlaceRewriteOfALongerFile) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(KindName(kind));
        TempDir dir;
        const std::string path = dir.file("f.ini");
        const std::string old =
            kind == Kind::kSettings ? "[Common]\r\nNmb=" + std::string(3000, '7') + "\r\n" : std::string(3000, 'x');
        WriteFile(path, old);
        ::chmod(path.c_str(), 0666);
        ::chmod(dir.path().c_str(), 0555);
        const ino_t inode = Inode(path);
        EXPECT_EQ(RunStep(kind, path, true), 0);
        ::chmod(dir.path().c_str(), 0755);
        EXPECT_EQ(Inode(path), inode) << "rewritten in place";
        const std::string saved = Saved(kind, old);
        ASSERT_LT(saved.size(), old.size());
        EXPECT_EQ(ReadFile(path), saved);
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"f.ini"});
    }
}

// The calls a save makes, as strace records them: the temporary is flushed before
// the rename, and the folder is opened and flushed after it.
TEST(SaveFile, TheFolderIsFlushedAfterTheRename) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(KindName(kind));
        TempDir dir;
        const std::string path = dir.file("f.ini");
        WriteFile(path, "old");
        TempDir logDir;
        const std::string log = logDir.file("calls");
        std::string out;
        // LeakSanitizer cannot run under ptrace: the traced save of a sanitizer build
        // goes without it (the untraced saves above keep it).
        const std::string command =
            "ASAN_OPTIONS=halt_on_error=1:detect_leaks=0 strace -qq -e trace=openat,fsync,"
            "rename,renameat,renameat2 -o '" +
            log + "' '" + testutil::BinaryPath("tests/save-step") + "' " + KindName(kind) + " '" + path + "' '" +
            StepText(kind) + "'";
        ASSERT_EQ(testutil::RunCommand(command, &out), 0) << out;
        std::vector<std::string> calls;
        {
            std::istringstream in(ReadFile(log));
            for (std::string line; std::getline(in, line);) calls.push_back(line);
        }
        EXPECT_EQ(ReadFile(path), Saved(kind, "old"));
        // The descriptor a call returned ("... = 3"), or -1.
        const auto returned = [](const std::string& call) {
            const std::size_t eq = call.rfind("= ");
            return eq == std::string::npos ? -1 : std::atoi(call.c_str() + eq + 2);
        };
        const auto find = [&](std::size_t from, const std::function<bool(const std::string&)>& pred) {
            for (std::size_t i = from; i < calls.size(); ++i)
                if (pred(calls[i])) return i;
            return calls.size();
        };
        const auto has = [](const std::string& s, const std::string& part) {
            return s.find(part) != std::string::npos;
        };
        const std::size_t temp = find(0, [&](const std::string& c) {
            return c.rfind("openat(", 0) == 0 && has(c, "/.f.ini.") && has(c, "O_CREAT") && returned(c) >= 0;
        });
        ASSERT_LT(temp, calls.size()) << testing::PrintToString(calls);
        const std::string tempFd = "fsync(" + std::to_string(returned(calls[temp])) + ")";
        const std::size_t rename = find(temp, [&](const std::string& c) {
            return c.rfind("rename", 0) == 0 && has(c, "\"" + path + "\")") && has(c, "= 0");
        });
        ASSERT_LT(rename, calls.size()) << testing::PrintToString(calls);
        const std::size_t tempSync =
            find(temp, [&](const std::string& c) { return c.rfind(tempFd, 0) == 0 && has(c, "= 0"); });
        EXPECT_LT(tempSync, rename) << testing::PrintToString(calls);
        const std::size_t folder = find(rename, [&](const std::string& c) {
            return c.rfind("openat(", 0) == 0 && has(c, "\"" + dir.path() + "\"") && has(c, "O_DIRECTORY") &&
                   returned(c) >= 0;
        });
        ASSERT_LT(folder, calls.size()) << testing::PrintToString(calls);
        const std::string folderFd = "fsync(" + std::to_string(returned(calls[folder])) + ")";
        EXPECT_LT(find(folder, [&](const std::string& c) { return c.rfind(folderFd, 0) == 0 && has(c, "= 0"); }),
                  calls.size())
            << "the folder is not flushed after the rename: " << testing::PrintToString(calls);
    }
}

// The stages of a save in their order, seen from the folder: the bytes go to a
// temporary beside the target and are flushed, the temporary is renamed over the
// target, then the folder is flushed.
TEST(SaveFile, StagesInOrder) {
    TempDir dir;
    const std::string path = dir.file("f.ini");
    WriteFile(path, "old");
    std::vector<SaveStage> seen;
    std::vector<std::vector<std::string>> folder;
    std::vector<std::string> target;
    const SaveFaultHook hook = [&](SaveStage s) {
        seen.push_back(s);
        folder.push_back(Entries(dir.path()));
        target.push_back(ReadFile(path));
        return 0;
    };
    ASSERT_EQ(SaveFile(path, "new", SaveOptions{true, &hook}), 0);
    ASSERT_EQ(seen, (std::vector<SaveStage>{SaveStage::kOpen, SaveStage::kWrite, SaveStage::kSync, SaveStage::kRename,
                                            SaveStage::kSyncFolder}));
    EXPECT_EQ(folder[0], std::vector<std::string>{"f.ini"});
    ASSERT_EQ(folder[2].size(), 2u) << "the temporary stands beside the target";
    const std::string temp = folder[2][0] == "f.ini" ? folder[2][1] : folder[2][0];
    EXPECT_EQ(temp.rfind(".f.ini.", 0), 0u) << temp;
    EXPECT_EQ(folder[3], folder[2]);
    EXPECT_EQ(target[3], "old") << "the target is old until the rename";
    EXPECT_EQ(folder[4], std::vector<std::string>{"f.ini"});
    EXPECT_EQ(target[4], "new") << "new in place before the folder is flushed";
}

// A failure injected at a stage of either kind of save: before the rename the old
// content stays; a failed folder flush is reported with the new content in place.
// No temporary remains. The in-place rewrite passes the same stages but the rename's.
TEST(SaveFile, FaultHookReachesEveryStage) {
    // clang-format off
    const struct { const char* stage; bool replaced; } cases[] = {
        {"open", false}, {"write", false}, {"sync", false}, {"rename", false}, {"sync-folder", true},
    };
    // clang-format on
    for (Kind kind : kKinds) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(KindName(kind)) + " " + c.stage);
            TempDir dir;
            const std::string path = dir.file("f.ini");
            WriteFile(path, "old");
            EXPECT_EQ(RunStep(kind, path, false, "", "fail", c.stage), EIO);
            EXPECT_EQ(ReadFile(path), c.replaced ? Saved(kind, "old") : "old");
            EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"f.ini"});
        }
        for (const char* stage : {"open", "write", "sync"}) {
            SCOPED_TRACE(std::string(KindName(kind)) + " in place " + stage);
            TempDir dir;
            const std::string path = dir.file("f.ini");
            WriteFile(path, "old");
            ::chmod(path.c_str(), 0666);
            ::chmod(dir.path().c_str(), 0555);
            EXPECT_EQ(RunStep(kind, path, true, "", "fail", stage), EIO);
            ::chmod(dir.path().c_str(), 0755);
            EXPECT_EQ(ReadFile(path), std::string(stage) == "sync" ? Saved(kind, "old") : "old");
            EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"f.ini"});
        }
    }
}

// A save of either kind killed after its temporary was made leaves it; the next
// save of any kind in that folder removes it.
TEST(SaveFile, KilledSavesOfEitherKindAreClearedByTheNext) {
    for (Kind killed : kKinds) {
        for (Kind next : kKinds) {
            for (const char* stage : {"write", "sync", "rename"}) {
                SCOPED_TRACE(std::string(KindName(killed)) + " killed at " + stage + ", then " + KindName(next));
                TempDir dir;
                WriteFile(dir.file("a"), "old");
                EXPECT_EQ(RunStep(killed, dir.file("a"), false, "", "kill", stage), 1000 + SIGKILL);
                EXPECT_EQ(ReadFile(dir.file("a")), "old");
                ASSERT_EQ(Entries(dir.path()).size(), 2u) << "the killed save left its temporary";
                ASSERT_EQ(RunStep(next, dir.file("b")), 0);
                EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a", "b"}));
            }
        }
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
    EXPECT_EQ(RunStep(Kind::kSettings, path, true, "102"), 0);
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(ReadFile(path), "[Common]\r\nNmb=102\r\n");
    // A read-only settings file is refused, even to the superuser.
    ::chmod(path.c_str(), 0444);
    ProfileStore store;
    EXPECT_EQ(store.Write(path, "Common", "Nmb", "103"), EACCES);
    EXPECT_EQ(ReadFile(path), "[Common]\r\nNmb=102\r\n");
}

}  // namespace

// A document handed over in pieces: the pieces go to the temporary as they come (the
// target keeps its old content until the rename), and a producer's own failure, or a
// failed write of a piece, leaves the old content and no temporary.
TEST(SaveFile, PiecesFromAProducer) {
    TempDir dir;
    const std::string path = dir.file("out.csv");
    WriteFile(path, "old");
    int pieces = 0;
    const int ok = SaveFileFrom(path, [&](const SaveWriter& write) {
        for (int i = 0; i < 1000; ++i) {
            if (const int err = write("line " + std::to_string(i) + "\n")) return err;
            ++pieces;
            // Still the old file while the new one is written.
            if (i == 500 && ReadFile(path) != "old") return EINVAL;
        }
        return 0;
    });
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(pieces, 1000);
    std::string expected;
    for (int i = 0; i < 1000; ++i) expected += "line " + std::to_string(i) + "\n";
    EXPECT_EQ(ReadFile(path), expected);

    for (const int fault : {EIO, ENOSPC}) {
        SCOPED_TRACE(fault);
        WriteFile(path, "old");
        const SaveFaultHook hook = [fault](SaveStage stage) {
            return fault == ENOSPC && stage == SaveStage::kWrite ? ENOSPC : 0;
        };
        SaveOptions options;
        options.hook = &hook;
        const int err = SaveFileFrom(
            path, [&](const SaveWriter& write) { return write("new") != 0 ? ENOSPC
                                                        : fault == EIO    ? EIO
                                                                          : 0; },
            options);
        EXPECT_EQ(err, fault);
        EXPECT_EQ(ReadFile(path), "old");
        EXPECT_EQ(testutil::Entries(dir.path()), std::vector<std::string>{"out.csv"});
    }
}
