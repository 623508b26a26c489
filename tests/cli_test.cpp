// SPDX-License-Identifier: MIT
// The command-line demo as a user meets it: files in, grep-like lines or
// renamed text out, and a one-line error per file it cannot handle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "behaviour_cases.hpp"
#include "scoped_variable.hpp"

#if defined(_WIN32)
#  include "program_folder.hpp"
#else
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <sys/wait.h>
#  include <unistd.h>
#endif
#if defined(__linux__)
#  include <poll.h>
#  include <sys/inotify.h>

#  include <thread>
#endif

namespace {

namespace fs = std::filesystem;

// `out` and `err` as text: on Windows the program's text-mode streams write
// each LF as CR LF, turned back here. `raw_out` holds standard output byte for
// byte, for output the program writes unchanged (rename's text).
struct run_result {
    int status;
    std::string out;
    std::string err;
    std::string raw_out;
};

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() /
                  ("corvale-cli-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // `name` (UTF-8) may hold folders, which are made as needed. Returns the
    // path as UTF-8, as the program prints it.
    std::string write(const std::string& name, const std::string& bytes)
    {
        const fs::path path = (folder_ / utf8_path(name)).make_preferred();
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return utf8(path);
    }

    static fs::path utf8_path(const std::string& text)
    {
        return fs::path(std::u8string(text.begin(), text.end()));
    }
    static std::string utf8(const fs::path& path)
    {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }

    static std::string read(const fs::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

    // `shell_setup` runs in the same shell first, to set limits for the
    // program; `output` replaces the captured standard output (a device such
    // as /dev/full); `input`, when given, is the program's standard input.
    run_result run(const std::vector<std::string>& arguments, const std::string& shell_setup = "",
                   const std::string& output = "", const std::optional<std::string>& input = std::nullopt)
    {
        std::string command = shell_setup + cli_command();
        for (const std::string& argument : arguments) command += " \"" + argument + "\"";
        const fs::path out = folder_ / "stdout.txt";
        const fs::path err = folder_ / "stderr.txt";
        const fs::path in = folder_ / "stdin.txt";
        command += " >\"" + (output.empty() ? out.string() : output) + "\" 2>\"" + err.string() + "\"";
        if (input) {
            std::ofstream(in, std::ios::binary) << *input;
            command += " <\"" + in.string() + "\"";
        }
        // Output left from an earlier run must not pass for this one's.
        fs::remove(out);
        fs::remove(err);
#if defined(_WIN32)
        // cmd /c drops the first and the last quote of a line that starts
        // with one: an outer pair keeps the quoted program and paths intact.
        // Under Wine the command interpreter now and then fails to start, and
        // std::system gives -1, which the program itself never returns: that
        // run is tried again.
        // The command goes as UTF-16, so that no name is lost to the ANSI
        // code page on the way.
        const fs::path wide = utf8_path("\"" + command + "\"");
        int status = -1;
        for (int attempt = 0; attempt < 3 && status == -1; ++attempt) status = _wsystem(wide.c_str());
#else
        int status = std::system(command.c_str());
        status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
        const std::string raw_out = read(out);
        return {status, as_text(raw_out), as_text(read(err)), raw_out};
    }

    static std::string as_text(std::string bytes)
    {
#if defined(_WIN32)
        for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at))
            bytes.erase(at, 1);
#endif
        return bytes;
    }

    // The names in the folder other than the captured output.
    std::vector<std::string> folder_names() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
            const std::string name = utf8(entry.path().filename());
            if (name != "stdout.txt" && name != "stderr.txt" && name != "stdin.txt") names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The program, quoted, after the emulator that runs it when the tests do
    // not run natively (a 32-bit build on a 64-bit machine).
    static std::string cli_command()
    {
#if defined(_WIN32)
        return "\"" + (program_folder() / "corvale.exe").string() + "\"";
#else
        const std::string launcher = CORVALE_CLI_LAUNCHER;
        return (launcher.empty() ? "" : launcher + " ") + "\"" CORVALE_CLI_PATH "\"";
#endif
    }

    fs::path folder_;
};

const std::string module_text = "Attribute VB_Name = \"M\"\r\nPublic Sub Go()\r\nEnd Sub\r\n";

TEST_F(CommandLine, PrintsFileLineAndText)
{
    const std::string path = write("M.bas", module_text);
    const run_result result = run({"lines", path});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, path + ":2: Public Sub Go()\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(CommandLine, ReadsEveryEncodingTheSameWay)
{
    const std::string utf8 = write("plain.bas", "' \xC3\xA9t\xC3\xA9\nSub \xC3\x89t\xC3\xA9()\n");
    const std::string bom = write("bom.bas", "\xEF\xBB\xBF' \xC3\xA9t\xC3\xA9\nSub \xC3\x89t\xC3\xA9()\n");
    const std::string text16 = "' \xE9t\xE9\nSub \xC9t\xE9()\n";
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    for (const char c : text16) {
        le += c, le += '\0';
        be += '\0', be += c;
    }
    const std::string utf16le = write("le.bas", le);
    const std::string utf16be = write("be.bas", be);
    for (const std::string& path : {utf8, bom, utf16le, utf16be}) {
        SCOPED_TRACE(path);
        const run_result result = run({"lines", path});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, path + ":2: Sub \xC3\x89t\xC3\xA9()\n");
    }
}

TEST_F(CommandLine, LangOptionOverridesTheExtension)
{
    const std::string path = write("notes.txt", "Sub A()\n");
    EXPECT_EQ(run({"lines", path}).status, 1);
    const run_result result = run({"lines", "--lang", "vb", path});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, path + ":1: Sub A()\n");
}

TEST_F(CommandLine, ChoosesTheCFamilyScannerByExtension)
{
    // The Visual Basic scanner reports nothing here, the C-family one line 2.
    const std::string text = "// C\r\nint Main(void)\r\n{\r\n}\r\n";
    for (const char* extension :
         {".c", ".h", ".cc", ".cpp", ".cxx", ".c++", ".hpp", ".hh", ".hxx", ".inl", ".cs", ".CPP"}) {
        SCOPED_TRACE(extension);
        const std::string path = write(std::string("source") + extension, text);
        const run_result result = run({"lines", path});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, path + ":2: int Main(void)\n");
    }
    const std::string forced = write("source.txt", text);
    EXPECT_EQ(run({"lines", "--lang", "c", forced}).out, forced + ":2: int Main(void)\n");
    EXPECT_EQ(run({"lines", "--lang=vb", write("source.cs", text)}).out, "");
}

// The bundled examples hold the usual shapes (constructors with initialiser
// lists, multi-line parameter lists, bodies in classes and namespaces) beside
// text that must be skipped; these are the lines a reader expects.
TEST_F(CommandLine, BundledExamples)
{
    for (const behaviour::example_file& example : behaviour::example_files) {
        SCOPED_TRACE(example.file);
        const std::string path = std::string(CORVALE_EXAMPLES_DIR "/") + example.file;
        const run_result result = run({"lines", path});
        EXPECT_EQ(result.status, 0) << result.err;
        std::vector<int32_t> lines;
        std::istringstream out(result.out);
        for (std::string line; std::getline(out, line);)
            lines.push_back(std::stoi(line.substr(path.size() + 1)));
        EXPECT_EQ(lines, example.lines) << result.out;
    }
}

TEST_F(CommandLine, ReportsEachBadFileAndGoesOn)
{
    const std::string good = write("Good.cls", "Function F()\n");
    const std::string unknown = write("readme.md", "Sub A()\n");
    // Neither UTF-8 nor in the code page asked for (UTF-8 again, the one
    // failure every platform's converter agrees on).
    const std::string invalid = write("Bad.bas", "Sub \xC3\x28()\n");
    // Not "Nul.bas": on Windows that name opens the NUL device.
    const std::string with_nul = write("WithNul.bas", std::string("Sub A()\n\0\n", 10));
    const std::string odd = write("Odd.bas", "\xFF\xFE\x41");
    const std::string missing = (folder_ / "Missing.bas").string();

    const run_result result = run({"lines", "--encoding", "utf-8", missing, unknown, invalid, good, with_nul, odd});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, good + ":1: Function F()\n");

    std::vector<std::string> errors;
    std::istringstream lines(result.err);
    for (std::string line; std::getline(lines, line);) errors.push_back(line);
    ASSERT_EQ(errors.size(), 5U) << result.err;
    EXPECT_NE(errors[0].find(missing), std::string::npos);
    EXPECT_NE(errors[1].find(unknown + ": unknown extension"), std::string::npos);
    EXPECT_NE(errors[2].find(invalid + ": neither UTF-8 nor utf-8"), std::string::npos);
    EXPECT_NE(errors[3].find(with_nul + ": contains a NUL"), std::string::npos);
    EXPECT_NE(errors[4].find(odd + ": UTF-16 text with an odd number"), std::string::npos);
}

// Each named path that cannot be scanned gets one line saying why: a path
// that is not there says so first, whatever its extension and with or
// without -r.
TEST_F(CommandLine, NamedPathsThatCannotBeScanned)
{
    write("readme.md", "Sub A()\n");
    write("folder/a.bas", "Sub A()\n");
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string path;
        std::string error;
    } cases[] = {
        {"missing, extension unknown", {}, "exampels", "No such file or directory"},
        {"missing, extension unknown, with -r", {"-r"}, "exampels", "No such file or directory"},
        {"missing, extension known", {}, "Missing.bas", "No such file or directory"},
        {"missing, with --lang", {"--lang", "c"}, "exampels", "No such file or directory"},
        {"missing below a folder", {"-r"}, "folder/nothing/x.bas", "No such file or directory"},
        {"there, extension unknown", {}, "readme.md", "unknown extension (use --lang vb or c)"},
        {"a folder without -r", {}, "folder", "is a folder (use -r to scan the files in it)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = utf8((folder_ / utf8_path(c.path)).make_preferred());
        std::vector<std::string> arguments = {"lines"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(path);
        const run_result result = run(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "corvale: " + path + ": " + c.error + "\n");
    }
}

TEST_F(CommandLine, UsageErrors)
{
    const std::string path = write("M.bas", module_text);
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"lines"},
        {"frobnicate", path},
        {"lines", "--lang", "cobol", path},
        {"lines", "--lang"},
        {"lines", "--verbose", path},
        {"lines", "--format", "xml", path},
        {"lines", "--format"},
        {"lines", "-r"},
        {"lines", "--recursive", "--format=json"},
        {"lines", "-"},
        {"lines", "--encoding", "no-such-code-page", path},
        {"lines", "--exclude"},
        {"lines", "-j", "0", path},
        {"lines", "-j", "257", path},
        {"lines", "-j", "40000", path},
        {"lines", "--jobs=many", path},
    };
    for (const auto& arguments : cases) {
        const run_result result = run(arguments);
        EXPECT_EQ(result.status, 2) << (arguments.empty() ? "(none)" : arguments.back());
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err, "");
    }
}

TEST_F(CommandLine, RenamePrintsTheTextWithWholeWordsReplaced)
{
    const std::string source = "int a = a1 + a;\r\nfoo_a a_foo A a\n";
    const std::string path = write("m.c", source);
    const run_result result = run({"rename", "a", "b", path});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.raw_out, "int b = a1 + b;\r\nfoo_a a_foo A b\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read(path), source);
}

std::string utf16(const std::u16string& text, bool big_endian)
{
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t u : text) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
    }
    return bytes;
}

// Standard output is UTF-8, marked when the file was; in place, the file keeps
// its own encoding and mark. FIND and WITH arrive as UTF-8 arguments.
TEST_F(CommandLine, RenameKeepsTheEncodingOfTheFile)
{
    struct encoding_case {
        const char* name;
        std::string before;
        std::string printed;
        std::string after_in_place;
    };
    const std::string utf8_before = "Gr\xC3\xB6\xC3\x9F" "e = gr\xC3\xB6\xC3\x9F" "e;\n";
    const std::string utf8_after = "Gr\xC3\xB6\xC3\x9F" "e = \xC3\xA9t\xC3\xA9;\n";
    const std::u16string utf16_before = u"Gr\u00F6\u00DFe = gr\u00F6\u00DFe;\n";
    const std::u16string utf16_after = u"Gr\u00F6\u00DFe = \u00E9t\u00E9;\n";
    const std::string mark = "\xEF\xBB\xBF";
    // An unpaired surrogate survives in UTF-16 and becomes U+FFFD in UTF-8.
    const std::u16string lone_before = u"\xD800gr\u00F6\u00DFe";
    const std::u16string lone_after = u"\xD800\u00E9t\u00E9";
    const encoding_case cases[] = {
        {"UTF-8", utf8_before, utf8_after, utf8_after},
        {"UTF-8 with a mark", mark + utf8_before, mark + utf8_after, mark + utf8_after},
        {"UTF-16LE", utf16(utf16_before, false), mark + utf8_after, utf16(utf16_after, false)},
        {"UTF-16BE", utf16(utf16_before, true), mark + utf8_after, utf16(utf16_after, true)},
        {"UTF-16LE with an unpaired surrogate", utf16(lone_before, false),
         mark + "\xEF\xBF\xBD\xC3\xA9t\xC3\xA9", utf16(lone_after, false)},
    };
    for (const encoding_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write("text.txt", c.before);
        const run_result printed = run({"rename", "gr\xC3\xB6\xC3\x9F" "e", "\xC3\xA9t\xC3\xA9", path});
        EXPECT_EQ(printed.status, 0);
        EXPECT_EQ(printed.out, c.printed);
        EXPECT_EQ(read(path), c.before);

        const run_result in_place =
            run({"rename", "--in-place", "gr\xC3\xB6\xC3\x9F" "e", "\xC3\xA9t\xC3\xA9", path});
        EXPECT_EQ(in_place.status, 0);
        EXPECT_EQ(in_place.out, "");
        EXPECT_EQ(in_place.err, "");
        EXPECT_EQ(read(path), c.after_in_place);
        EXPECT_EQ(folder_names(), std::vector<std::string>{"text.txt"});
    }
}

TEST_F(CommandLine, RenameInPlaceLeavesAnUnchangedFileAlone)
{
    const std::string path = write("m.c", "int ab = 1;\n");
    const fs::file_time_type long_ago = fs::last_write_time(path) - std::chrono::hours(24);
    fs::last_write_time(path, long_ago);
    const run_result result = run({"rename", "--in-place", "a", "b", path});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read(path), "int ab = 1;\n");
    EXPECT_EQ(fs::last_write_time(path), long_ago);
}

#if !defined(_WIN32)
TEST_F(CommandLine, RenameInPlaceKeepsPermissionsAndFollowsALink)
{
    const std::string path = write("m.c", "int a;\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::path link = folder_ / "link.c";
    fs::create_symlink("m.c", link);

    const run_result result = run({"rename", "--in-place", "a", "b", link.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(path), "int b;\n");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"link.c", "m.c"}));
}

// A file-size limit of 512 bytes makes writing the longer new contents fail
// (the shell ignores the signal, so the write reports EFBIG); even run as
// root, the original must stay whole and the temporary file must go.
TEST_F(CommandLine, RenameInPlaceFailureKeepsTheOriginal)
{
    std::string source;
    for (int i = 0; i < 200; ++i) source += "x = x + 1;\n";
    const std::string path = write("big.c", source);
    const run_result result =
        run({"rename", "--in-place", "x", "longer_name", path}, "trap '' XFSZ; ulimit -f 1; ");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("corvale: " + path + ": cannot write"), std::string::npos) << result.err;
    EXPECT_EQ(read(path), source);
    EXPECT_EQ(folder_names(), std::vector<std::string>{"big.c"});
}
// Owner and group come back only when the process may give them: as root here.
TEST_F(CommandLine, RenameInPlaceKeepsModeOwnerAndGroup)
{
    const std::string path = write("m.c", "int a;\n");
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::others_read;
    fs::permissions(path, mode);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }

    // A umask that would narrow the new file's mode must not change the result.
    const run_result result = run({"rename", "--in-place", "a", "b", path}, "umask 077; ");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read(path), "int b;\n");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, mode);
    if (!root) GTEST_SKIP() << "owner and group: only root may give a file to another user";
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534U);
    EXPECT_EQ(status.st_gid, 65534U);
}

// Only a regular file is rewritten (after following a link): a FIFO is
// neither read nor replaced by a regular file. The test holds the FIFO open
// with data in it, so a program that read it would wait for the end of it
// until `timeout` ends it.
TEST_F(CommandLine, RenameInPlaceRefusesWhatIsNotARegularFile)
{
    const std::string fifo = utf8(folder_ / "p.bas");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int held = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(held, 0);
    const std::string data = "Sub foo()\n";
    ASSERT_EQ(::write(held, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    fs::create_symlink("p.bas", folder_ / "link.bas");
    fs::create_directory(folder_ / "folder.bas");
    const struct {
        const char* name;
        std::string path;
        std::string error;
    } cases[] = {
        {"a FIFO", fifo, "not a regular file"},
        {"a link to a FIFO", utf8(folder_ / "link.bas"), "not a regular file"},
        {"a folder", utf8(folder_ / "folder.bas"), "is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const run_result result = run({"rename", "--in-place", "foo", "bar", c.path}, "timeout 10 ");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "corvale: " + c.path + ": " + c.error + "\n");
        EXPECT_TRUE(fs::is_fifo(fifo));
        EXPECT_TRUE(fs::is_symlink(folder_ / "link.bas"));
        EXPECT_TRUE(fs::is_directory(folder_ / "folder.bas"));
    }
    std::string left(64, '\0');
    const long got = ::read(held, left.data(), left.size());
    close(held);
    EXPECT_EQ(left.substr(0, got < 0 ? 0 : static_cast<std::size_t>(got)), data);
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"folder.bas", "link.bas", "p.bas"}));
}

#if defined(__linux__)
// A line appended to the file while it is being rewritten must not be lost:
// the test appends it as soon as the new file appears beside the original
// (writing 8 MB and flushing it takes far longer than that), and the
// program must then leave the original, with the line, as it is.
TEST_F(CommandLine, RenameInPlaceLeavesAFileChangedMeanwhile)
{
    std::string source;
    while (source.size() < (8U << 20)) source += "foo = foo + 1\n";
    const std::string path = write("big.c", source);
    const int events = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(events, 0);
    ASSERT_GE(inotify_add_watch(events, folder_.c_str(), IN_CREATE), 0);

    run_result result{};
    std::thread rewrite([&] { result = run({"rename", "--in-place", "foo", "bar", path}); });
    // The first name created other than the captured output's.
    bool appended = false;
    alignas(inotify_event) char buffer[4096];
    while (!appended) {
        pollfd ready{events, POLLIN, 0};
        if (poll(&ready, 1, 60000) != 1) break;
        const long got = ::read(events, buffer, sizeof buffer);
        if (got <= 0) break;
        for (long at = 0; at < got && !appended;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const std::string name = event->len > 0 ? event->name : "";
            if (name != "stdout.txt" && name != "stderr.txt" && name != "stdin.txt") {
                std::ofstream(path, std::ios::binary | std::ios::app) << "appended meanwhile\n";
                appended = true;
            }
            at += static_cast<long>(sizeof(inotify_event) + event->len);
        }
    }
    rewrite.join();
    close(events);
    ASSERT_TRUE(appended);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "corvale: " + path + ": changed while it was being rewritten; left as it is\n");
    EXPECT_TRUE(read(path) == source + "appended meanwhile\n") << "the file is not the original with the line";
    EXPECT_EQ(folder_names(), std::vector<std::string>{"big.c"});
}
#endif

// A name as long as the system allows is rewritten as any other: the
// temporary file's name does not grow with it.
TEST_F(CommandLine, RenameInPlaceRewritesNamesOfAnyLength)
{
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"one letter", "m.c"},
        {"255 bytes, the most a name may have", std::string(251, 'n') + ".bas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.file, "Dim foo\n");
        const run_result result = run({"rename", "--in-place", "foo", "bar", path});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(read(path), "Dim bar\n");
        EXPECT_EQ(folder_names(), std::vector<std::string>{c.file});
        fs::remove(path);
    }
}

// When the system lets the program start only a few threads (a limit on the
// processes of its user: for root, who is not held to one, the run is made
// as nobody), the scan goes on with those it started, or on the calling
// thread alone, and says so once; every file is still scanned.
TEST_F(CommandLine, LinesGoesOnWithTheThreadsItCouldStart)
{
    if (!std::string(CORVALE_CLI_LAUNCHER).empty()) GTEST_SKIP() << "the emulator needs threads of its own";
    if (std::system("command -v bash >/dev/null && { [ \"$(id -u)\" != 0 ] || command -v setpriv >/dev/null; }") != 0)
        GTEST_SKIP() << "needs bash, and setpriv when run as root";
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        const std::string path = write("many/f" + std::to_string(100 + i) + ".bas", "Sub S()\n");
        expected += path + ":1: Sub S()\n";
    }
    const std::string as_user = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const run_result result = run({"lines", "-j", "200", "-r", utf8(folder_ / "many")},
                                  as_user + "bash -c 'ulimit -u 4; exec \"$0\" \"$@\"' ");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err.rfind("corvale: could start only ", 0), 0U) << result.err;
    EXPECT_NE(result.err.find(" of 200 threads; going on with "), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

// A full device: every command and format tells of it in one line, exit 1.
TEST_F(CommandLine, WriteErrorsOfStandardOutputFail)
{
    const std::string module = write("M.bas", module_text);
    const std::vector<std::vector<std::string>> cases = {
        {"lines", module},
        {"lines", "--format", "json", module},
        {"lines", "-r", "-j", "3", utf8(folder_)},
        {"rename", "Go", "Run", module},
        {"--help"},
        {"--version"},
        {"lines", "--help"},
        {"rename", "--help"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const run_result result = run(arguments, "", "/dev/full");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "corvale: standard output: write error: No space left on device\n");
    }
    EXPECT_EQ(read(module), module_text);
}

#endif

TEST_F(CommandLine, RenameReportsAFileItCannotRead)
{
    const std::string missing = (folder_ / "missing.c").string();
    const std::string invalid = write("bad.c", "int \xC3\x28;\n");
    for (const std::string& path : {missing, invalid}) {
        for (const bool in_place : {false, true}) {
            SCOPED_TRACE(path + (in_place ? " in place" : ""));
            std::vector<std::string> arguments = {"rename", "--encoding", "utf-8", "a", "b", path};
            if (in_place) arguments.insert(arguments.begin() + 1, "--in-place");
            const run_result result = run(arguments);
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err.rfind("corvale: " + path + ": ", 0), 0U) << result.err;
        }
    }
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(read(invalid), "int \xC3\x28;\n");
}

TEST_F(CommandLine, RenameUsageErrors)
{
    const std::string path = write("m.c", "int a;\n");
    // The first line of each error, where it says more than the usage.
    const struct {
        std::vector<std::string> arguments;
        std::string first_line;
    } cases[] = {
        {{"rename"}, "corvale: needs FIND, WITH and at least one FILE"},
        {{"rename", "a", "b"}, "corvale: needs FIND, WITH and at least one FILE"},
        {{"rename", "a", "b", path, path}, "corvale: needs FIND, WITH and one FILE (--in-place rewrites several files)"},
        {{"rename", "--in-place", "a", "b"}, "corvale: needs FIND, WITH and at least one FILE"},
        {{"rename", "--in-place", "a", "b", "-"}, "corvale: standard input (-) cannot be rewritten in place"},
        {{"rename", "--encoding", "no-such-code-page", "a", "b", path}, "corvale: unknown encoding 'no-such-code-page'"},
        {{"rename", "", "b", path}, "corvale: FIND must not be empty"},
#if !defined(_WIN32)
        // A Windows command line is UTF-16: it cannot carry bytes that are not UTF-8.
        {{"rename", "\xC3\x28", "b", path}, ""},
        {{"rename", "a", "\xFF", path}, ""},
#endif
        {{"rename", "--force", "a", "b", path}, "corvale: unknown option '--force'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const run_result result = run(c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("usage: corvale rename"), std::string::npos);
        if (!c.first_line.empty()) {
            EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.first_line);
        }
    }
    EXPECT_EQ(read(path), "int a;\n");
}

TEST_F(CommandLine, RenameTakesWordsThatLookLikeOptionsAfterDoubleDash)
{
    const std::string path = write("m.txt", "a --in-place b\n");
    const run_result result = run({"rename", "--", "--in-place", "-x", path});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "a -x b\n");
}

TEST_F(CommandLine, StandardInput)
{
    const run_result lines = run({"lines", "--lang", "vb", "-"}, "", "", module_text);
    EXPECT_EQ(lines.status, 0) << lines.err;
    EXPECT_EQ(lines.out, "-:2: Public Sub Go()\n");

    const run_result json = run({"lines", "--lang=c", "--format=json", "-"}, "", "", "int f()\n{\n}\n");
    EXPECT_EQ(json.out, "[\n{\"path\": \"-\", \"language\": \"c\", \"lines\": [{\"line\": 1, \"text\": \"int f()\"}]}\n]\n");

    const run_result renamed = run({"rename", "a", "b", "-"}, "", "", "int a = a1;\r\n");
    EXPECT_EQ(renamed.status, 0) << renamed.err;
    EXPECT_EQ(renamed.raw_out, "int b = a1;\r\n");

    const run_result binary = run({"lines", "--lang", "vb", "-"}, "", "", std::string("Sub A()\0", 8));
    EXPECT_EQ(binary.status, 1);
    EXPECT_NE(binary.err.find("corvale: -: contains a NUL"), std::string::npos) << binary.err;
}

// Without a byte-order mark and not UTF-8: the code page of --encoding,
// Windows-1252 by default, printed as UTF-8.
TEST_F(CommandLine, ReadsLegacyCodePages)
{
    const std::string western = write("Western.bas", "' caf\xE9\r\nSub Caf\xE9()\r\n");
    const run_result by_default = run({"lines", western});
    EXPECT_EQ(by_default.status, 0) << by_default.err;
    EXPECT_EQ(by_default.out, western + ":2: Sub Caf\xC3\xA9()\n");

    const std::string cyrillic = write("Cyrillic.bas", "' \xEF\xF0\xE8\nSub \xCF\xF0\xE8()\n");
    const run_result named = run({"lines", "--encoding", "windows-1251", cyrillic});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, cyrillic + ":2: Sub \xD0\x9F\xD1\x80\xD0\xB8()\n");

    // Valid UTF-8 stays UTF-8 whatever the code page.
    const std::string utf8_file = write("Utf8.bas", "Sub \xC3\x89t\xC3\xA9()\n");
    EXPECT_EQ(run({"lines", "--encoding", "windows-1251", utf8_file}).out,
              utf8_file + ":1: Sub \xC3\x89t\xC3\xA9()\n");
}

// In place, a code page file is written back in its code page, byte for byte
// outside the replacements; a WITH the code page cannot hold leaves it alone.
TEST_F(CommandLine, RenameKeepsTheCodePageOfTheFile)
{
    const std::string before = "Dim caf\xE9 ' \x80 \xFF\r\ncaf\xE9 = 1\r\n";
    const std::string path = write("Legacy.bas", before);

    const run_result printed = run({"rename", "caf\xC3\xA9", "th\xC3\xA9", path});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.raw_out, "Dim th\xC3\xA9 ' \xE2\x82\xAC \xC3\xBF\r\nth\xC3\xA9 = 1\r\n");

    const run_result unheld = run({"rename", "--in-place", "caf\xC3\xA9", "\xCE\xA9", path});
    EXPECT_EQ(unheld.status, 1);
    EXPECT_NE(unheld.err.find(path + ": WITH cannot be written in windows-1252"), std::string::npos) << unheld.err;
    EXPECT_EQ(read(path), before);

    const run_result in_place = run({"rename", "--in-place", "caf\xC3\xA9", "th\xC3\xA9", path});
    EXPECT_EQ(in_place.status, 0) << in_place.err;
    EXPECT_EQ(read(path), "Dim th\xE9 ' \x80 \xFF\r\nth\xE9 = 1\r\n");
    EXPECT_EQ(folder_names(), std::vector<std::string>{"Legacy.bas"});
}

// Given --encoding, a file without a mark that holds only ASCII is in that
// code page too, as its neighbours are: a WITH beyond ASCII is written in the
// code page, not as UTF-8. Without --encoding, or with a mark, or when the
// file is UTF-8 beyond ASCII, it stays UTF-8.
TEST_F(CommandLine, RenameWritesAnAsciiFileInTheEncodingGiven)
{
    const std::string mark = "\xEF\xBB\xBF";
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string before;
        std::string after;
    } cases[] = {
        {"ASCII, --encoding given", {"--encoding", "windows-1252"}, "Dim foo\r\n", "Dim Gr\xF6\xDF" "e\r\n"},
        {"ASCII, --encoding=", {"--encoding=windows-1252"}, "Dim foo\r\n", "Dim Gr\xF6\xDF" "e\r\n"},
        {"ASCII, no --encoding", {}, "Dim foo\r\n", "Dim Gr\xC3\xB6\xC3\x9F" "e\r\n"},
        {"code page beyond ASCII", {"--encoding", "windows-1252"}, "Dim foo ' caf\xE9\r\n",
         "Dim Gr\xF6\xDF" "e ' caf\xE9\r\n"},
        {"UTF-8 beyond ASCII, --encoding given", {"--encoding", "windows-1252"}, "Dim foo ' caf\xC3\xA9\r\n",
         "Dim Gr\xC3\xB6\xC3\x9F" "e ' caf\xC3\xA9\r\n"},
        {"ASCII after a UTF-8 mark, --encoding given", {"--encoding", "windows-1252"}, mark + "Dim foo\r\n",
         mark + "Dim Gr\xC3\xB6\xC3\x9F" "e\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write("Module.bas", c.before);
        std::vector<std::string> arguments = {"rename", "--in-place"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {"foo", "Gr\xC3\xB6\xC3\x9F" "e", path});
        const run_result result = run(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(read(path), c.after);
    }
}

// Many files: each is rewritten or reported on its own; --verbose counts the
// occurrences replaced, whether WITH is as long as FIND or not.
TEST_F(CommandLine, RenameInPlaceRewritesManyFiles)
{
    const std::string first = write("one.c", "int a = a + a1;\n");
    const std::string second = write("two.c", "a_b a\n");
    const std::string untouched = write("three.c", "int b;\n");
    const std::string missing = utf8(folder_ / "missing.c");
    struct count_case {
        const char* name;
        std::string find, with;
        std::string first_after, second_after;
    };
    const count_case cases[] = {
        {"longer", "a", "xyz", "int xyz = xyz + a1;\n", "a_b xyz\n"},
        {"same length", "xyz", "qrs", "int qrs = qrs + a1;\n", "a_b qrs\n"},
        {"shorter", "qrs", "", "int  =  + a1;\n", "a_b \n"},
    };
    for (const count_case& c : cases) {
        SCOPED_TRACE(c.name);
        const run_result result =
            run({"rename", "--in-place", "--verbose", c.find, c.with, first, missing, second, untouched});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(read(first), c.first_after);
        EXPECT_EQ(read(second), c.second_after);
        std::istringstream err(result.err);
        std::vector<std::string> lines;
        for (std::string line; std::getline(err, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), 4U) << result.err;
        EXPECT_EQ(lines[0], first + ": 2 replaced");
        EXPECT_EQ(lines[1].rfind("corvale: " + missing + ": ", 0), 0U) << lines[1];
        EXPECT_EQ(lines[2], second + ": 1 replaced");
        EXPECT_EQ(lines[3], untouched + ": 0 replaced");
    }
    EXPECT_EQ(read(untouched), "int b;\n");
}

// Under -r: --exclude skips names (GLOB/ only folders), and a binary file is
// skipped with a note, while a binary file named on its own still fails.
TEST_F(CommandLine, RecursiveWalkExcludesAndSkipsBinaryFiles)
{
    write("tree/a.bas", "Sub A()\n");
    write("tree/build/b.bas", "Sub B()\n");
    write("tree/keep/build.bas", "Sub K()\n");
    write("tree/gen.g.bas", "Sub G()\n");
    const std::string binary = write("tree/z.bas", std::string("Sub Z()\n\0\x01", 10));
    // A program's start, as in a copy of /bin/ls: its NUL bytes tell it is
    // binary before 0x81, which Windows-1252 lacks, could stop the decoding.
    const std::string program = write("tree/ls.cpp", std::string("\x7F" "ELF\x02\x01\x01\0\0\0\x81\x8D", 12));
    const fs::path tree = folder_ / "tree";
    const auto at = [&](const std::string& relative) { return utf8((tree / utf8_path(relative)).make_preferred()); };

    const run_result result =
        run({"lines", "-r", "--exclude", "build/", "--exclude=*.g.bas", utf8(tree)});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, at("a.bas") + ":1: Sub A()\n" + at("keep/build.bas") + ":1: Sub K()\n");
    EXPECT_EQ(result.err, "corvale: " + program + ": skipped: holds NUL characters (a binary file)\n"
                          "corvale: " + binary + ": skipped: holds NUL characters (a binary file)\n");

    const run_result files_too = run({"lines", "-r", "--exclude", "build*", utf8(tree)});
    EXPECT_EQ(files_too.out, at("a.bas") + ":1: Sub A()\n" + at("gen.g.bas") + ":1: Sub G()\n");

    const run_result named = run({"lines", binary});
    EXPECT_EQ(named.status, 1);
    EXPECT_NE(named.err.find(binary + ": contains a NUL"), std::string::npos) << named.err;
}

// --exclude: a pattern without "/" matches a name at any depth, one holding
// "/" the path below the folder walked (a "*" within one component, "**"
// across any number), a trailing "/" folders only. Names are matched as the
// system holds them, a byte that is not UTF-8 being a character of its own.
TEST_F(CommandLine, ExcludePatterns)
{
    std::vector<std::string> files = {"a.bas", "build/b.bas", "gen.g.bas", "keep/build/c.bas", "keep/build.bas",
                                      "vb6/Kr00l/k.bas", "vb6/other/o.bas"};
#if !defined(_WIN32)
    files.push_back("x\x80y.bas");
#endif
    const fs::path tree = folder_ / "tree";
    for (const std::string& file : files) write("tree/" + file, "Sub S()\n");
    const struct {
        const char* name;
        std::vector<std::string> excluded;
        std::vector<std::string> skipped;
    } cases[] = {
        {"a name, files and folders", {"build*"}, {"build/b.bas", "keep/build/c.bas", "keep/build.bas"}},
        {"a name, folders only", {"build/"}, {"build/b.bas", "keep/build/c.bas"}},
        {"a path below the folder walked", {"vb6/Kr00l"}, {"vb6/Kr00l/k.bas"}},
        {"a path of a file", {"vb6/other/o.bas"}, {"vb6/other/o.bas"}},
        {"a path starts at the folder walked", {"Kr00l/k.bas"}, {}},
        {"a leading slash holds a name to the folder walked", {"/build"}, {"build/b.bas"}},
        {"a star stays within its component", {"*/build"}, {"keep/build/c.bas"}},
        {"two stars span folders", {"**/k.bas", "vb6/**"}, {"vb6/Kr00l/k.bas", "vb6/other/o.bas"}},
        {"a path, folders only", {"keep/build*/"}, {"keep/build/c.bas"}},
#if !defined(_WIN32)
        {"a name that is not UTF-8", {"x*"}, {"x\x80y.bas"}},
        {"a stray byte is one character", {"x?y.bas"}, {"x\x80y.bas"}},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"lines", "-r"};
        for (const std::string& pattern : c.excluded) arguments.insert(arguments.end(), {"--exclude", pattern});
        arguments.push_back(utf8(tree));
        std::string expected;
        for (const std::string& file : files)
            if (std::find(c.skipped.begin(), c.skipped.end(), file) == c.skipped.end())
                expected += utf8((tree / utf8_path(file)).make_preferred()) + ":1: Sub S()\n";
        const run_result result = run(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, expected);
    }
}

// Output keeps the files' order whatever the number of workers.
TEST_F(CommandLine, OutputOrderDoesNotDependOnWorkers)
{
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "many/f" + std::to_string(100 + i) + ".bas";
        std::string text;
        for (int k = 0; k <= i; ++k) text += "Sub S" + std::to_string(k) + "()\n";
        const std::string path = write(name, text);
        for (int k = 0; k <= i; ++k) expected += path + ":" + std::to_string(k + 1) + ": Sub S" + std::to_string(k) + "()\n";
    }
    for (const char* workers : {"1", "2", "7", "64"}) {
        SCOPED_TRACE(workers);
        const run_result result = run({"lines", "-j", workers, "-r", utf8(folder_ / "many")});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, expected);
    }
}

TEST_F(CommandLine, HelpAndVersion)
{
    struct help_case {
        const char* name;
        std::vector<std::string> arguments;
        std::string must_hold;
    };
    const help_case cases[] = {
        {"program --help", {"--help"}, "\nCommands:\n  lines "},
        {"program -h", {"-h"}, "'corvale COMMAND --help'"},
        {"lines --help", {"lines", "--help"}, "--format text|json"},
        {"lines -h after a path", {"lines", "M.bas", "-h"}, "-r, --recursive"},
        {"lines help lists every extension", {"lines", "--help"}, ".bas .cls"},
        {"rename --help", {"rename", "--help"}, "--in-place"},
        {"lines help tells the ASCII rule", {"lines", "--help"}, "holds no byte from 0x80 up"},
        {"lines help tells how --exclude matches paths", {"lines", "--help"}, "a GLOB holding /"},
        {"rename help tells the ASCII rule", {"rename", "--help"}, "holds no byte from 0x80 up"},
        {"rename help tells what is refused", {"rename", "--help"}, "not a regular file"},
        {"rename help tells of files changed meanwhile", {"rename", "--help"}, "changed while"},
    };
    for (const help_case& c : cases) {
        SCOPED_TRACE(c.name);
        const run_result result = run(c.arguments);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find(c.must_hold), std::string::npos) << result.out;
        for (const char* status : {"Exit status:\n  0  ", "\n  1  ", "\n  2  "})
            EXPECT_NE(result.out.find(status), std::string::npos) << status;
    }

    const run_result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("corvale " CORVALE_EXPECTED_VERSION "\ninstruction set: ", 0), 0) << version.out;
    EXPECT_EQ(version.err, "");
}

// --version names the walk in use, as the library chooses it, and warns when
// CORVALE_INSTRUCTION_SET names no set (the library then runs the portable
// walk and has no way to say so).
TEST_F(CommandLine, VersionNamesTheInstructionSetInUse)
{
    const struct {
        const char* name;
        const char* value;
        const char* walk;  // null: whatever the processor has
        bool warns;
    } cases[] = {
        {"unset", nullptr, nullptr, false},
        {"portable", "portable", "portable", false},
        {"an obvious spelling", "Port_able", "portable", false},
        {"unknown", "bogus", "portable", true},
        {"an AVX2 spelling not known", "avx2_bmi", "portable", true},
    };
    const scoped_variable variable("CORVALE_INSTRUCTION_SET");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        variable.set(c.value);
        const run_result result = run({"--version"});
        EXPECT_EQ(result.status, 0);
        const std::string prefix = "corvale " CORVALE_EXPECTED_VERSION "\ninstruction set: ";
        ASSERT_EQ(result.out.rfind(prefix, 0), 0U) << result.out;
        if (c.walk != nullptr) {
            EXPECT_EQ(result.out, prefix + c.walk + "\n");
        }
        if (c.warns) {
            EXPECT_NE(result.err.find("warning: CORVALE_INSTRUCTION_SET='" + std::string(c.value) + "'"),
                      std::string::npos)
                << result.err;
        } else {
            EXPECT_EQ(result.err, "");
        }
    }
}

// The manual page documents every command and every option that a --help
// lists, and the rules the help tells in words.
TEST_F(CommandLine, ManualPageDocumentsEveryOption)
{
    std::string page = read(CORVALE_MANUAL_PAGE);
    ASSERT_FALSE(page.empty()) << CORVALE_MANUAL_PAGE;
    // troff writes a hyphen as \- and changes fonts with \fB and \fR.
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    page = std::regex_replace(page, std::regex(R"(\\f[BIRP])"), "");
    const std::regex option(R"((^|[\s\[(,|])(--?[a-z][a-z-]*))");
    for (const std::vector<std::string>& help : {std::vector<std::string>{"--help"},
                                                  std::vector<std::string>{"lines", "--help"},
                                                  std::vector<std::string>{"rename", "--help"}}) {
        const run_result result = run(help);
        ASSERT_EQ(result.status, 0);
        std::size_t found = 0;
        for (std::sregex_iterator it(result.out.begin(), result.out.end(), option), end; it != end; ++it, ++found) {
            const std::string name = (*it)[2];
            EXPECT_NE(page.find(name), std::string::npos) << name << ", from corvale " << help.front();
        }
        EXPECT_GT(found, 2U) << result.out;
    }
    for (const char* words : {"COMMAND: lines", "COMMAND: rename", "EXIT STATUS", "not a regular file",
                              "changed while it was being rewritten", "holds no byte from 0x80 up",
                              ".corvale-NNNNNN.tmp", "No such file or directory", "from 1 to 256"})
        EXPECT_NE(page.find(words), std::string::npos) << words;
}

TEST_F(CommandLine, RecursiveWalkScansKnownExtensionsInNameOrder)
{
    write("tree/b.bas", "Sub B()\n");
    write("tree/a.txt", "Sub A()\n");
    write("tree/sub/c.c", "void c() {\n}\n");
    write("tree/sub/D.CLS", "\nFunction D()\n");
    write("tree/sub/notes", "Sub N()\n");
    write("tree/sub/inner/e.cs", "class E {\n  void M()\n  {\n  }\n}\n");
    write("tree/z.vb", "Sub Z()\n");
    const fs::path tree = folder_ / "tree";
#if !defined(_WIN32)
    // A link back up the tree would make the walk endless if it were followed.
    fs::create_directory_symlink(tree, tree / "sub" / "loop");
#endif
    const auto at = [&](const fs::path& relative) { return (tree / relative).string(); };

    const run_result walked = run({"lines", "-r", tree.string()});
    EXPECT_EQ(walked.status, 0);
    EXPECT_EQ(walked.err, "");
    EXPECT_EQ(walked.out, at("b.bas") + ":1: Sub B()\n" +
                              at(fs::path("sub") / "D.CLS") + ":2: Function D()\n" +
                              at(fs::path("sub") / "c.c") + ":1: void c() {\n" +
                              at(fs::path("sub") / "inner" / "e.cs") + ":2:   void M()\n" +
                              at("z.vb") + ":1: Sub Z()\n");

    const run_result only_c = run({"lines", "--recursive", "--lang", "c", tree.string()});
    EXPECT_EQ(only_c.status, 0);
    EXPECT_EQ(only_c.out, at(fs::path("sub") / "c.c") + ":1: void c() {\n" +
                              at(fs::path("sub") / "inner" / "e.cs") + ":2:   void M()\n");

    // Named on its own, a file of unknown extension is still an error; a
    // folder named without -r is one too.
    const run_result named = run({"lines", "-r", at("a.txt"), at("z.vb")});
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.out, at("z.vb") + ":1: Sub Z()\n");
    EXPECT_NE(named.err.find(at("a.txt") + ": unknown extension"), std::string::npos) << named.err;

    const run_result not_recursive = run({"lines", tree.string()});
    EXPECT_EQ(not_recursive.status, 1);
    EXPECT_EQ(not_recursive.out, "");
    EXPECT_NE(not_recursive.err.find(tree.string() + ": is a folder (use -r"), std::string::npos)
        << not_recursive.err;
}

// What JSON needs escaped in a string: quotation mark and backslash.
std::string json_escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// Names outside any ANSI code page, in arguments, in a walk and in output
// (UTF-8 everywhere), and a WITH outside it too.
TEST_F(CommandLine, UnicodePathsAndArguments)
{
    const std::string name = "sp ace/\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE6\x97\xA5\xE6\x9C\xAC/M\xC3\xB3" "dulo 1.bas";
    const std::string path = write(name, module_text);
    const run_result named = run({"lines", path});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, path + ":2: Public Sub Go()\n");

    const run_result walked = run({"lines", "-r", "--format", "json", utf8(folder_ / "sp ace")});
    EXPECT_EQ(walked.status, 0) << walked.err;
    EXPECT_NE(walked.out.find("{\"path\": \"" + json_escaped(path) + "\", \"language\": \"vb\""),
              std::string::npos) << walked.out;

    const run_result renamed = run({"rename", "--in-place", "Go", "\xCE\xA9\xE6\x97\xA5", path});
    EXPECT_EQ(renamed.status, 0) << renamed.err;
    EXPECT_EQ(read(utf8_path(path)), "Attribute VB_Name = \"M\"\r\nPublic Sub \xCE\xA9\xE6\x97\xA5()\r\nEnd Sub\r\n");
}

#if defined(_WIN32)
// Windows shells pass wildcards on: the program expands them in the last
// component, in name order, and names a pattern that matches nothing.
TEST_F(CommandLine, ExpandsWildcards)
{
    const std::string a2 = write("w/a2.bas", "Sub A2()\n");
    const std::string a1 = write("w/a1.bas", "Sub A1()\n");
    const std::string b = write("w/b.bas", "Sub B()\n");
    write("w/a3.basic", "Sub A3()\n");  // its short name A3~1.BAS matches *.bas too
    const std::string folder = utf8(folder_ / "w") + "\\";

    const run_result question = run({"lines", folder + "a?.bas"});
    EXPECT_EQ(question.status, 0) << question.err;
    EXPECT_EQ(question.out, a1 + ":1: Sub A1()\n" + a2 + ":1: Sub A2()\n");

    const run_result star = run({"lines", folder + "*.bas", folder + "*.xyz"});
    EXPECT_EQ(star.status, 1);
    EXPECT_EQ(star.out, a1 + ":1: Sub A1()\n" + a2 + ":1: Sub A2()\n" + b + ":1: Sub B()\n");
    EXPECT_EQ(star.err, "corvale: " + folder + "*.xyz: no file matches\n");

    const run_result renamed = run({"rename", "--in-place", "Sub", "Function", folder + "a*.bas"});
    EXPECT_EQ(renamed.status, 0) << renamed.err;
    EXPECT_EQ(read(utf8_path(a1)), "Function A1()\n");
    EXPECT_EQ(read(utf8_path(b)), "Sub B()\n");
    EXPECT_EQ(read(utf8_path(folder + "a3.basic")), "Sub A3()\n");
}
#endif

TEST_F(CommandLine, JsonFormatHasAnObjectPerFile)
{
    write("json/ok.bas", "Sub A()\r\nEnd Sub\nSub \"B\"\\()\n");
    write("json/none.c", "int x;\n");
    write("json/bad.cls", "\xFF\xFE\x41");
#if !defined(_WIN32)
    // Names a POSIX file system allows: JSON escapes and a byte that is not UTF-8.
    write("json/q\"b\\s\tt\x01.vb", "Sub Q()\n");
    write("json/\xFF.bas", "Sub F()\n");
#endif
    write("empty/notes.txt", "Sub A()\n");
    const std::string json = json_escaped(utf8(folder_ / "json") + std::string(1, fs::path::preferred_separator));

    // Each line's number and text, without its CR; the text escaped like the path.
    std::string expected = "[\n"
                           "{\"path\": \"" + json + "bad.cls\", \"error\": \"UTF-16 text with an odd number of bytes\"},\n"
                           "{\"path\": \"" + json + "none.c\", \"language\": \"c\", \"lines\": []},\n"
                           "{\"path\": \"" + json + "ok.bas\", \"language\": \"vb\", \"lines\": ["
                           "{\"line\": 1, \"text\": \"Sub A()\"}, {\"line\": 3, \"text\": \"Sub \\\"B\\\"\\\\()\"}]}";
#if !defined(_WIN32)
    expected += ",\n{\"path\": \"" + json + "q\\\"b\\\\s\\tt\\u0001.vb\", \"language\": \"vb\", \"lines\": ["
                "{\"line\": 1, \"text\": \"Sub Q()\"}]},\n"
                "{\"path\": \"" + json + "\xEF\xBF\xBD.bas\", \"language\": \"vb\", \"lines\": ["
                "{\"line\": 1, \"text\": \"Sub F()\"}]}";
#endif
    expected += "\n]\n";

    const run_result result =
        run({"lines", "--format", "json", "-r", utf8(folder_ / "json")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, expected);
    EXPECT_NE(result.err.find("bad.cls: UTF-16 text with an odd"), std::string::npos) << result.err;

    const run_result nothing = run({"lines", "--format=json", "-r", utf8(folder_ / "empty")});
    EXPECT_EQ(nothing.status, 0);
    EXPECT_EQ(nothing.out, "[]\n");
}

}  // namespace
