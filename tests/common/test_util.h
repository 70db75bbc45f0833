#pragma once
// Helpers shared by the tests: temporary directories, whole-file I/O, the source
// and build trees, shell commands.
#include <sys/resource.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace testutil {

// What a test leaves on the machine while it runs (a scratch folder, a private
// server's lock file and socket) is undone by the given step when the test runs
// out of time: with SKRAVEL_TEST_TIMEOUT (seconds, set by ctest from the test's
// limit) a watchdog ends the test a little before ctest would kill it, runs every
// step still held and exits with a failure. The id is for Forget.
int AtTimeout(std::function<void()> undo);
void Forget(int id);

// A fresh directory under the system's temporary folder, removed with its contents
// when the object goes. Mode 0755, so that helper processes of other users can reach it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    int undo_ = 0;
};

std::string ReadFile(const std::string& path);  // empty when missing
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// The names of a folder's entries, sorted.
std::vector<std::string> Entries(const std::string& dir);
// Source tree path (from SKRAVEL_SOURCE_DIR, set by ctest).
std::string SourcePath(const std::string& relative);
// Build tree path (from SKRAVEL_BINARY_DIR, set by ctest): the program, helpers,
// files kept for a person to look at.
std::string BinaryPath(const std::string& relative);
// Runs a command line through /bin/sh; its exit status (-1 when it did not end
// normally), its output and error output together in *out.
int RunCommand(const std::string& command, std::string* out = nullptr);
// The output of a command line.
std::string Capture(const std::string& command);
// How often `what` occurs in text.
std::size_t Count(const std::string& text, const std::string& what);
// The text of a PDF file, laid out as on its pages (pdftotext -layout), in *text;
// the exit status of pdftotext.
int PdfText(const std::string& pdf, std::string* text);
// Runs body in a forked child that ends with body's result as its exit status;
// that status, or 200 + the signal that ended the child.
int InChild(const std::function<int()>& body);
// The same with the child's files not growing beyond `limit` bytes (SIGXFSZ
// ignored, so writes fail with EFBIG); 120 when the limit could not be set.
int InChildWithFileLimit(rlim_t limit, const std::function<int()>& body);
// The bytes of a file of the source tree's test data; the run stops when it is
// missing, since every comparison with it would be meaningless.
std::string TestData(const std::string& relative);

}  // namespace testutil
