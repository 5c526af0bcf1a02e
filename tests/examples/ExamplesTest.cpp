// Keeps the README, the guide (docs/guide.md) and the examples/ folder true
// to the program. The two pages state facts that these tests read from them
// and check by running the built program in a scratch copy of examples/:
//
// - the README's table of examples: one row per option file with its command
//   and the files it writes, e.g.
//   | `merge.txt` | ... | `../build/tintbrook -c merge.txt -a truck.pcx` | `recolor.txt` (3 tables), `truck_0.pcx` ... |
// - transcripts: a fenced block whose first line is "$ " and a command of
//   the program, followed by the exact console output of that command;
// - quoted files: a line ending in "`examples/NAME`:" followed by a fenced
//   block holding the whole content of that file;
// - recipes: a fenced block marked "bash", run with bash in a scratch copy of
//   examples/, with the built programs first on the PATH and the build's
//   palette folder in place of the installed one. It must succeed, print
//   the same when run again in the same folder (so re-runs are safe), and,
//   when the next block follows a line "It prints ...:", print exactly that
//   block.
//
// Every example row must also come out clean under tintbrook-check, and
// tintbrook-run must write the same files for it as the program, byte for
// byte, printing nothing. Every link of the pages (and of bench/README.md)
// must lead to a file of the source tree and, after a "#", to a heading of
// that page.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "support/ProgramRunner.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSourceDir = TINTBROOK_SOURCE_DIR;
const fs::path kExamplesDir = kSourceDir / "examples";
const fs::path kReadme = "README.md";
const std::vector<fs::path> kPages = {kReadme, fs::path("docs") / "guide.md"};
const std::vector<fs::path> kLinkedPages = {kReadme, fs::path("docs") / "guide.md", fs::path("bench") / "README.md"};
const std::set<std::string> kProgramWords = {"tintbrook", "./build/tintbrook", "../build/tintbrook"};
const std::set<std::string> kCheckerWords = {"tintbrook-check", "./build/tintbrook-check", "../build/tintbrook-check"};
const std::string kInstalledPalettes = "/usr/share/tintbrook/palettes";

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

std::vector<std::string> BacktickedTexts(const std::string& text)
{
    std::vector<std::string> texts;
    static const std::regex kBackticked("`([^`]*)`");
    for (std::sregex_iterator it(text.begin(), text.end(), kBackticked), end; it != end; ++it) {
        texts.push_back((*it)[1]);
    }
    return texts;
}

// The arguments of a command line quoted in the README; fails the test when
// the command does not start with the program.
std::vector<std::string> ProgramArguments(const std::string& command)
{
    std::vector<std::string> words = SplitWords(command);
    if (words.empty() || kProgramWords.count(words.front()) == 0) {
        ADD_FAILURE() << "not a command of the program: " << command;
        return {};
    }
    words.erase(words.begin());
    return words;
}

bool IsCheckerCommand(const std::string& command)
{
    const std::vector<std::string> words = SplitWords(command);
    return !words.empty() && kCheckerWords.count(words.front()) != 0;
}

/// One row of the README's table of examples.
struct ExampleRow {
    std::string optionFile;
    std::vector<std::string> args;
    std::string tableFile;
    int tableCount = -1;
    std::vector<std::string> images;
};

std::vector<std::string> TableCells(const std::string& line)
{
    std::vector<std::string> cells;
    std::istringstream stream(line.substr(1));
    for (std::string cell; std::getline(stream, cell, '|');) {
        cells.push_back(cell);
    }
    return cells;
}

// Rows look like: | `option file` | what it shows | `command` | `table file` (N tables), `image` ... |
std::vector<ExampleRow> ParseExampleRows(const std::string& readme)
{
    static const std::regex kRowStart(R"(^\| `[^`]+\.txt` \|.*)");
    static const std::regex kTableCount(R"(\((\d+) tables?\))");
    std::vector<ExampleRow> rows;
    for (const std::string& line : SplitLines(readme)) {
        if (!std::regex_match(line, kRowStart)) {
            continue;
        }
        const std::vector<std::string> cells = TableCells(line);
        if (cells.size() != 4) {
            ADD_FAILURE() << "an example row needs four cells: " << line;
            continue;
        }
        ExampleRow row;
        row.optionFile = BacktickedTexts(cells[0]).at(0);
        const std::vector<std::string> commands = BacktickedTexts(cells[2]);
        row.args = ProgramArguments(commands.empty() ? std::string() : commands[0]);
        const std::vector<std::string> written = BacktickedTexts(cells[3]);
        std::smatch count;
        if (written.empty() || !std::regex_search(cells[3], count, kTableCount)) {
            ADD_FAILURE() << "the written files need a table file and its table count: " << line;
            continue;
        }
        row.tableFile = written[0];
        row.tableCount = std::stoi(count[1]);
        row.images.assign(written.begin() + 1, written.end());
        rows.push_back(row);
    }
    return rows;
}

bool IsOutputImageName(const std::string& name)
{
    static const std::regex kOutputImage(R"(.*_[0-9]+\.pcx)");
    return std::regex_match(name, kOutputImage);
}

// The files a user finds in a fresh clone of examples/: everything but what
// running the examples writes there.
std::map<std::string, std::string> ExampleInputs(const std::set<std::string>& tableFiles)
{
    std::map<std::string, std::string> inputs;
    for (const auto& entry : fs::directory_iterator(kExamplesDir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && tableFiles.count(name) == 0 && !IsOutputImageName(name)) {
            inputs[name] = ReadFile(entry.path());
        }
    }
    return inputs;
}

std::set<std::string> TableFilesOf(const std::vector<ExampleRow>& rows)
{
    std::set<std::string> names;
    for (const ExampleRow& row : rows) {
        names.insert(row.tableFile);
    }
    return names;
}

/// A scratch copy of examples/ in which one command is run.
class ExamplesCopy {
public:
    explicit ExamplesCopy(const std::map<std::string, std::string>& inputs) : m_inputs(inputs)
    {
        for (const auto& [name, content] : inputs) {
            m_dir.Write(name, content);
        }
    }
    std::string Run(const std::vector<std::string>& args) const { return RunProgram(m_dir.Path(), args); }
    CommandResult RunChecker(const std::vector<std::string>& args) const { return ::RunChecker(m_dir.Path(), args); }
    CommandResult RunRunner(const std::vector<std::string>& args) const { return ::RunRunner(m_dir.Path(), args); }
    CommandResult RunBash(const std::string& script) const
    {
        return RunExecutable("/bin/bash", m_dir.Path(), {"-euo", "pipefail", "-c", script});
    }
    /// The files that the run created or changed.
    std::map<std::string, std::string> Written() const
    {
        std::map<std::string, std::string> written;
        for (const auto& [name, content] : m_dir.Files()) {
            const auto input = m_inputs.find(name);
            if (input == m_inputs.end() || input->second != content) {
                written[name] = content;
            }
        }
        return written;
    }

private:
    ScratchDir m_dir;
    std::map<std::string, std::string> m_inputs;
};

int CountRecordLines(const std::string& tableFile)
{
    int count = 0;
    for (const std::string& line : SplitLines(tableFile)) {
        count += line.rfind("-1 * 257 00 ", 0) == 0 ? 1 : 0;
    }
    return count;
}

// The input image of an output name such as truck_1.pcx.
std::string InputImageOf(const std::string& outputName)
{
    return std::regex_replace(outputName, std::regex(R"(_[0-9]+\.pcx$)"), ".pcx");
}

void CheckExampleRow(const ExampleRow& row, const std::map<std::string, std::string>& inputs)
{
    SCOPED_TRACE(row.optionFile);
    ExamplesCopy copy(inputs);
    const std::string output = copy.Run(row.args);
    EXPECT_EQ(output.find("Error: "), std::string::npos) << output;
    EXPECT_NE(output.find("\nCreating " + std::to_string(row.images.size()) + " images.\n"), std::string::npos)
        << output;

    std::set<std::string> expectedNames(row.images.begin(), row.images.end());
    expectedNames.insert(row.tableFile);
    const std::map<std::string, std::string> written = copy.Written();
    std::set<std::string> writtenNames;
    for (const auto& [name, content] : written) {
        writtenNames.insert(name);
    }
    EXPECT_EQ(writtenNames, expectedNames);
    if (written.count(row.tableFile) != 0) {
        EXPECT_EQ(CountRecordLines(written.at(row.tableFile)), row.tableCount);
    }
    for (const std::string& image : row.images) {
        const std::string input = inputs.count(InputImageOf(image)) ? inputs.at(InputImageOf(image)) : "";
        if (written.count(image) != 0 && input.size() >= 128) {
            EXPECT_EQ(written.at(image).substr(0, 128), input.substr(0, 128)) << "header of " << image;
        }
    }
}

/// A fenced block of the README, its info string ("bash" after the opening
/// fence) and the line just before it.
struct FencedBlock {
    std::string lineBefore;
    std::string info;
    std::vector<std::string> lines;
};

std::vector<FencedBlock> FencedBlocks(const std::string& readme)
{
    std::vector<FencedBlock> blocks;
    std::string lastText;
    bool inBlock = false;
    for (const std::string& line : SplitLines(readme)) {
        if (line.rfind("```", 0) == 0) {
            if (!inBlock) {
                blocks.push_back({lastText, line.substr(3), {}});
            }
            inBlock = !inBlock;
        } else if (inBlock) {
            blocks.back().lines.push_back(line);
        } else if (!line.empty()) {
            lastText = line;
        }
    }
    return blocks;
}

std::string JoinLines(std::vector<std::string>::const_iterator first, std::vector<std::string>::const_iterator last)
{
    std::string text;
    for (; first != last; ++first) {
        text += *first + "\n";
    }
    return text;
}

/// A page of the documentation, by its path in the source tree.
struct Page {
    fs::path path;
    std::string text;
};

std::vector<Page> ReadPages()
{
    std::vector<Page> pages;
    for (const fs::path& path : kPages) {
        pages.push_back({path, ReadFile(kSourceDir / path)});
    }
    return pages;
}

class ReadmeExamplesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const Page& page : m_pages) {
            ASSERT_FALSE(page.text.empty()) << page.path << " is missing or empty";
        }
    }
    const std::vector<Page> m_pages = ReadPages();
    const std::vector<ExampleRow> m_rows = ParseExampleRows(ReadFile(kSourceDir / kReadme));
    const std::map<std::string, std::string> m_inputs = ExampleInputs(TableFilesOf(m_rows));
};

TEST_F(ReadmeExamplesTest, EveryOptionFileRunsAndWritesWhatTheReadmeSays)
{
    ASSERT_FALSE(m_rows.empty()) << "README.md has no table of examples";
    std::set<std::string> listed;
    for (const ExampleRow& row : m_rows) {
        listed.insert(row.optionFile);
        CheckExampleRow(row, m_inputs);
    }
    for (const auto& [name, content] : m_inputs) {
        if (fs::path(name).extension() == ".txt") {
            EXPECT_EQ(listed.count(name), 1u) << "examples/" << name << " has no row in the README's table";
        }
    }
}

TEST_F(ReadmeExamplesTest, TranscriptsShowWhatTheProgramPrints)
{
    int transcripts = 0;
    for (const Page& page : m_pages) {
        for (const FencedBlock& block : FencedBlocks(page.text)) {
            if (block.lines.empty() || block.lines.front().rfind("$ ", 0) != 0) {
                continue;
            }
            const std::string command = block.lines.front().substr(2);
            SCOPED_TRACE(page.path.string() + ": " + command);
            ExamplesCopy copy(m_inputs);
            const std::string expected = JoinLines(block.lines.begin() + 1, block.lines.end());
            if (IsCheckerCommand(command)) {
                std::vector<std::string> args = SplitWords(command);
                args.erase(args.begin());
                EXPECT_EQ(copy.RunChecker(args).output, expected);
            } else {
                EXPECT_EQ(copy.Run(ProgramArguments(command)), expected);
            }
            ++transcripts;
        }
    }
    EXPECT_GT(transcripts, 0);
}

TEST_F(ReadmeExamplesTest, QuotedFilesMatchTheFolder)
{
    static const std::regex kFileLine(R"(`examples/([^`]+)`:$)");
    int quoted = 0;
    for (const Page& page : m_pages) {
        for (const FencedBlock& block : FencedBlocks(page.text)) {
            std::smatch name;
            if (std::regex_search(block.lineBefore, name, kFileLine)) {
                EXPECT_EQ(JoinLines(block.lines.begin(), block.lines.end()), ReadFile(kExamplesDir / name[1].str()))
                    << page.path << " quotes examples/" << name[1];
                ++quoted;
            }
        }
    }
    EXPECT_GT(quoted, 0);
}

// Words quoted for bash, joined by spaces.
std::string ShellWords(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words) {
        line += (line.empty() ? "'" : " '") + std::regex_replace(word, std::regex("'"), "'\\''") + "'";
    }
    return line;
}

// Where the programs run through an emulator, a recipe's bare program names
// are bash functions that start them through it.
std::string EmulatedProgramFunctions(const std::string& buildDir)
{
    std::string functions;
    for (const std::string name : {"tintbrook", "tintbrook-check"}) {
        const std::vector<std::string> command = TargetCommand(buildDir + "/" + name);
        if (command.size() > 1) {
            functions += name + "() { " + ShellWords(command) + " \"$@\"; }\n";
        }
    }
    return functions;
}

// A recipe as the tests run it: the installed palette folder replaced by the
// build's, the built programs and then the system's first on the PATH.
std::string RecipeScript(const std::vector<std::string>& lines)
{
    std::string script = JoinLines(lines.begin(), lines.end());
    for (std::size_t at = script.find(kInstalledPalettes); at != std::string::npos;
         at = script.find(kInstalledPalettes, at)) {
        script.replace(at, kInstalledPalettes.size(), TINTBROOK_PALETTE_DIR);
    }
    const std::string buildDir = fs::path(TINTBROOK_EXE).parent_path().string();
    return "export PATH='" + buildDir + "':/usr/bin:/bin\n" + EmulatedProgramFunctions(buildDir) + script;
}

// Runs a recipe twice in one scratch copy: it must succeed, print the same
// again, and print what the next block shows when that block follows a line
// "It prints ...:".
void CheckRecipe(const FencedBlock& recipe, const FencedBlock* next, const std::map<std::string, std::string>& inputs)
{
    ExamplesCopy copy(inputs);
    const std::string script = RecipeScript(recipe.lines);
    const CommandResult first = copy.RunBash(script);
    EXPECT_EQ(first.status, 0) << first.output;
    const CommandResult again = copy.RunBash(script);
    EXPECT_EQ(again.output, first.output) << "a second run in the same folder prints something else";
    if (next != nullptr && next->lineBefore.rfind("It prints", 0) == 0 && next->lineBefore.back() == ':') {
        EXPECT_EQ(first.output, JoinLines(next->lines.begin(), next->lines.end()));
    }
}

TEST_F(ReadmeExamplesTest, RecipesRunAsWritten)
{
#ifdef _WIN32
    GTEST_SKIP() << "the recipes are bash scripts for Linux (Pillow, netpbm, ImageMagick); "
                    "the Windows build runs the examples table instead";
#endif
    int recipes = 0;
    for (const Page& page : m_pages) {
        const std::vector<FencedBlock> blocks = FencedBlocks(page.text);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (blocks[i].info != "bash") {
                continue;
            }
            SCOPED_TRACE(page.path.string() + ": " + (blocks[i].lines.empty() ? std::string() : blocks[i].lines.front()));
            CheckRecipe(blocks[i], i + 1 < blocks.size() ? &blocks[i + 1] : nullptr, m_inputs);
            ++recipes;
        }
    }
    EXPECT_GT(recipes, 0);
}

TEST_F(ReadmeExamplesTest, EveryExampleIsCleanUnderTheChecker)
{
    for (const ExampleRow& row : m_rows) {
        SCOPED_TRACE(row.optionFile);
        ExamplesCopy copy(m_inputs);
        const CommandResult result = copy.RunChecker(row.args);
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_NE(result.output.find("\nNo findings.\n"), std::string::npos) << result.output;
    }
}

TEST_F(ReadmeExamplesTest, EveryExampleWritesTheProgramsFilesUnderRun)
{
    for (const ExampleRow& row : m_rows) {
        SCOPED_TRACE(row.optionFile);
        ExamplesCopy program(m_inputs);
        program.Run(row.args);
        ExamplesCopy run(m_inputs);
        const CommandResult result = run.RunRunner(row.args);
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.errors, "");
        EXPECT_TRUE(run.Written() == program.Written()) << "tintbrook-run wrote other files than tintbrook";
        EXPECT_FALSE(program.Written().empty());
    }
}

// The anchor that a Markdown renderer gives a heading: lower case, spaces as
// hyphens, punctuation dropped ("What `cmake --install` puts where" becomes
// "what-cmake---install-puts-where").
std::string HeadingAnchor(const std::string& heading)
{
    std::string anchor;
    for (const char c : heading) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '-' || c == '_' || byte >= 0x80) {
            anchor += static_cast<char>(std::tolower(byte));
        } else if (c == ' ') {
            anchor += '-';
        }
    }
    return anchor;
}

std::set<std::string> HeadingAnchors(const std::string& page)
{
    std::set<std::string> anchors;
    bool inBlock = false;
    for (const std::string& line : SplitLines(page)) {
        if (line.rfind("```", 0) == 0) {
            inBlock = !inBlock;
        } else if (!inBlock && line.rfind("#", 0) == 0) {
            const std::size_t text = line.find_first_not_of('#');
            if (text != std::string::npos && line[text] == ' ') {
                anchors.insert(HeadingAnchor(line.substr(text + 1)));
            }
        }
    }
    return anchors;
}

TEST(DocumentationLinksTest, EveryLinkLeadsToAFileAndHeading)
{
    static const std::regex kLink(R"(\]\(([^)\s]+)\))");
    for (const fs::path& path : kLinkedPages) {
        const std::string text = ReadFile(kSourceDir / path);
        ASSERT_FALSE(text.empty()) << path << " is missing or empty";
        for (std::sregex_iterator it(text.begin(), text.end(), kLink), end; it != end; ++it) {
            const std::string link = (*it)[1];
            if (link.rfind("http://", 0) == 0 || link.rfind("https://", 0) == 0) {
                continue;
            }
            SCOPED_TRACE(path.string() + ": " + link);
            const std::size_t hash = link.find('#');
            const fs::path target = hash == 0 ? kSourceDir / path
                                              : (kSourceDir / path).parent_path() / link.substr(0, hash);
            ASSERT_TRUE(fs::is_regular_file(target)) << "no file " << target;
            if (hash != std::string::npos) {
                EXPECT_EQ(HeadingAnchors(ReadFile(target)).count(link.substr(hash + 1)), 1u) << "no such heading";
            }
        }
    }
}

}  // namespace
