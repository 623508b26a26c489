// The command-line demo as a user meets it: files in, grep-like lines out,
// and a one-line error per file it cannot scan.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#  include <sys/wait.h>
#endif

namespace {

namespace fs = std::filesystem;

struct run_result {
    int status;
    std::string out;
    std::string err;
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

    std::string write(const std::string& name, const std::string& bytes)
    {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    static std::string read(const fs::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

    run_result run(const std::vector<std::string>& arguments)
    {
        std::string command = "\"" CORVALE_CLI_PATH "\"";
        for (const std::string& argument : arguments) command += " \"" + argument + "\"";
        const fs::path out = folder_ / "stdout.txt";
        const fs::path err = folder_ / "stderr.txt";
        command += " >\"" + out.string() + "\" 2>\"" + err.string() + "\"";
        int status = std::system(command.c_str());
#if !defined(_WIN32)
        status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
        return {status, read(out), read(err)};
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
TEST_F(CommandLine, BundledCFamilyExamples)
{
    const struct {
        const char* file;
        std::vector<int> lines;
    } examples[] = {
        {"RingBuffer.cpp", {19, 23, 30, 56, 66}},
        {"OrderService.cs", {20, 25, 34, 41}},
    };
    for (const auto& example : examples) {
        SCOPED_TRACE(example.file);
        const std::string path = std::string(CORVALE_EXAMPLES_DIR "/") + example.file;
        const run_result result = run({"lines", path});
        EXPECT_EQ(result.status, 0) << result.err;
        std::vector<int> lines;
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
    const std::string invalid = write("Bad.bas", "Sub \xC3\x28()\n");
    const std::string with_nul = write("Nul.bas", std::string("Sub A()\n\0\n", 10));
    const std::string odd = write("Odd.bas", "\xFF\xFE\x41");
    const std::string missing = (folder_ / "Missing.bas").string();

    const run_result result = run({"lines", missing, unknown, invalid, good, with_nul, odd});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, good + ":1: Function F()\n");

    std::vector<std::string> errors;
    std::istringstream lines(result.err);
    for (std::string line; std::getline(lines, line);) errors.push_back(line);
    ASSERT_EQ(errors.size(), 5U) << result.err;
    EXPECT_NE(errors[0].find(missing), std::string::npos);
    EXPECT_NE(errors[1].find(unknown + ": unknown extension"), std::string::npos);
    EXPECT_NE(errors[2].find(invalid + ": not valid UTF-8"), std::string::npos);
    EXPECT_NE(errors[3].find(with_nul + ": contains a NUL"), std::string::npos);
    EXPECT_NE(errors[4].find(odd + ": UTF-16 text with an odd number"), std::string::npos);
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
    };
    for (const auto& arguments : cases) {
        const run_result result = run(arguments);
        EXPECT_EQ(result.status, 2) << (arguments.empty() ? "(none)" : arguments.back());
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err, "");
    }
}

}  // namespace
