// The README and the pages of docs/ stay true: every ordinor-cli command they show runs, in-process, in
// a copy of the program folder (the offline commands for real, the network commands against in-memory
// clients), and every link between the pages and to the pictures leads somewhere.
//
// An example is an inline code span that starts with "ordinor-cli ", or a line of a fenced code block
// that does so from its first column; a block fenced as ```text shows what a command prints, not
// commands. An example must exit with 0, unless a code-block line ends in a comment that says otherwise:
//     ordinor-cli scan 192.168.0.0/16     # exits 2: wider than a /22
#include "cli/CliCommands.h"
#include "cli/CliRun.h"
#include "cli/FakeNetwork.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ordinor {
namespace {

namespace fs = std::filesystem;
using test::FakeConnect;
using test::FakeEcho;
using test::FakeNetwork;
using test::FakeServer;
using test::TempFolder;

const fs::path Source_Dir = ORDINOR_SOURCE_DIR;
constexpr std::string_view Program = "ordinor-cli ";

struct DocExample {
    int Line = 0;
    std::string Text;              // as the page writes it, without a comment
    std::vector<std::string> Args; // the words after the program's name
    int Exit_Code = 0;
};

struct Page {
    std::string Name; // relative to the source folder, as a failure names it
    std::string Text;
};

std::vector<std::string> Lines_Of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return "";
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

bool Is_Fence(const std::string& line) {
    const std::string trimmed = Trimmed(line);
    return trimmed.starts_with("```") || trimmed.starts_with("~~~");
}

// Words as a shell splits them: blanks part them, quotes group them.
std::vector<std::string> Words_Of(std::string_view command) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    char quote = 0;
    for (const char c : command) {
        if (quote != 0 && c == quote) {
            quote = 0;
        } else if (quote != 0) {
            word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            in_word = true;
        } else if (c == ' ' || c == '\t') {
            if (in_word)
                words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word)
        words.push_back(word);
    return words;
}

// The number after "exits" or "exits with" in a comment ("# exits 2: wider than a /22"), if any.
// (Written out rather than with std::regex, which GCC 12 warns about wrongly in sanitizer builds.)
std::optional<int> Exit_Code_Said(std::string_view comment) {
    for (std::size_t at = comment.find("exit"); at != std::string_view::npos;
         at = comment.find("exit", at + 1)) {
        if (at > 0 && std::isalnum(static_cast<unsigned char>(comment[at - 1])))
            continue;
        std::string_view rest = comment.substr(at + 4);
        if (rest.starts_with("s"))
            rest.remove_prefix(1);
        if (!rest.starts_with(" "))
            continue;
        rest.remove_prefix(1);
        if (rest.starts_with("with "))
            rest.remove_prefix(5);
        std::size_t digits = 0;
        while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])))
            ++digits;
        if (digits > 0 && (digits == rest.size() || !std::isalnum(static_cast<unsigned char>(rest[digits]))))
            return std::stoi(std::string(rest.substr(0, digits)));
    }
    return std::nullopt;
}

std::optional<DocExample> Example_Of(const std::string& text, int line, const std::string& comment) {
    if (!text.starts_with(Program))
        return std::nullopt;
    DocExample example;
    example.Line = line;
    example.Text = text;
    example.Args = Words_Of(std::string_view(text).substr(Program.size()));
    if (const auto code = Exit_Code_Said(comment))
        example.Exit_Code = *code;
    return example;
}

// The inline code spans of one paragraph (lines joined by '\n'), as Markdown reads them: a run of
// backticks opens a span closed by the next run of the same length; a span may go over a line break.
void Add_Span_Examples(const std::string& paragraph, int first_line, std::vector<DocExample>& examples) {
    const auto run_at = [&](std::size_t at) {
        return std::min(paragraph.find_first_not_of('`', at), paragraph.size()) - at;
    };
    std::size_t at = 0;
    while ((at = paragraph.find('`', at)) != std::string::npos) {
        const std::size_t run = run_at(at);
        std::size_t close = paragraph.find('`', at + run);
        while (close != std::string::npos && run_at(close) != run)
            close = paragraph.find('`', close + run_at(close));
        if (close == std::string::npos) {
            at += run; // a run without its like is text
            continue;
        }
        std::string span = paragraph.substr(at + run, close - at - run);
        std::replace(span.begin(), span.end(), '\n', ' ');
        const auto breaks =
            std::count(paragraph.begin(), paragraph.begin() + static_cast<std::ptrdiff_t>(at), '\n');
        if (auto example = Example_Of(Trimmed(span), first_line + static_cast<int>(breaks), ""))
            examples.push_back(*example);
        at = close + run;
    }
}

std::vector<DocExample> Examples_In(const std::string& page) {
    std::vector<DocExample> examples;
    const std::vector<std::string> lines = Lines_Of(page);
    bool in_block = false;
    bool output_block = false;
    std::string paragraph;
    int paragraph_line = 0;
    const auto end_paragraph = [&] {
        Add_Span_Examples(paragraph, paragraph_line, examples);
        paragraph.clear();
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const std::string& line = lines[i];
        if (Is_Fence(line)) {
            end_paragraph();
            in_block = !in_block;
            output_block = in_block && Trimmed(line).substr(3) == "text";
        } else if (in_block) {
            // A line that starts with the program's name, as a command is typed; an indented one is
            // something else (a folder listing, say). A comment starts at a "#" after a blank.
            if (output_block || !line.starts_with(Program))
                continue;
            const std::size_t hash = line.find(" #");
            const std::string command = Trimmed(line.substr(0, hash));
            const std::string comment = hash == std::string::npos ? "" : line.substr(hash);
            if (auto example = Example_Of(command, number, comment))
                examples.push_back(*example);
        } else if (Trimmed(line).empty()) {
            end_paragraph();
        } else {
            if (paragraph.empty())
                paragraph_line = number;
            else
                paragraph += '\n';
            paragraph += line;
        }
    }
    end_paragraph();
    return examples;
}

std::string Read_File(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// README.md, then the pages of docs/ by name.
std::vector<Page> Doc_Pages() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(Source_Dir / "docs"))
        if (entry.is_regular_file() && entry.path().extension() == ".md")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    files.insert(files.begin(), Source_Dir / "README.md");
    std::vector<Page> pages;
    for (const fs::path& file : files)
        pages.push_back({file.lexically_relative(Source_Dir).generic_string(), Read_File(file)});
    return pages;
}

using test::CliResult;
using test::Run_Command;

// The commands as the general help lists them: the leading lower-case words of each line
// ("compile", "modbus read").
std::vector<std::string> Listed_Commands() {
    std::vector<std::string> commands;
    bool listing = false;
    for (const std::string& line : Lines_Of(Run_Command({"--help"}).Out)) {
        if (line == "Commands:") {
            listing = true;
        } else if (listing && line.empty()) {
            break;
        } else if (listing && line.starts_with("  ") && line[2] != ' ') {
            std::string command;
            for (const std::string& word : Words_Of(line)) {
                if (!std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
                    break;
                command += (command.empty() ? "" : " ") + word;
            }
            commands.push_back(command);
        }
    }
    return commands;
}

bool Runs_Command(const DocExample& example, const std::string& command) {
    const std::vector<std::string> words = Words_Of(command);
    return example.Args.size() >= words.size() &&
           std::equal(words.begin(), words.end(), example.Args.begin());
}

// Where the changing directory is undone, even when an assertion leaves the test early.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) : before_(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() {
        std::error_code ignored;
        fs::current_path(before_, ignored);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path before_;
};

TEST(DocsExamples, FoundAsSpansAndCodeBlockLinesWithTheirExitCodes) {
    const std::string page =
        "Try `ordinor-cli check PROJECTS/Example`, not `ordinor-cli.exe compile X` or `ls`.\n"
        "A span over a line break: `ordinor-cli strings\n"
        "LANGUAGE/Deutsch.lng`; a lone ` is text.\n"
        "\n"
        "```\n"
        "ordinor-cli scan 192.168.0.0/16   # exits 2: wider than a /22\n"
        "  ordinor-cli      the command-line companion\n"
        "usage: ordinor-cli compile PROJECT_FOLDER\n"
        "ordinor-cli modbus read 192.168.0.5 --count 2  # exits with 1 there\n"
        "```\n"
        "```text\n"
        "ordinor-cli modbus read: 192.168.0.5:502: No answer in time\n"
        "```\n"
        "``ordinor-cli inspect 'a `b`.bin'`` and `` ` ``.\n";
    struct Expected {
        int Line;
        std::vector<std::string> Args;
        int Exit_Code;
    };
    const Expected expected[] = {
        {1, {"check", "PROJECTS/Example"}, 0}, {2, {"strings", "LANGUAGE/Deutsch.lng"}, 0},
        {6, {"scan", "192.168.0.0/16"}, 2},    {9, {"modbus", "read", "192.168.0.5", "--count", "2"}, 1},
        {14, {"inspect", "a `b`.bin"}, 0},
    };
    const std::vector<DocExample> found = Examples_In(page);
    ASSERT_EQ(found.size(), std::size(expected));
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(found[i].Text);
        EXPECT_EQ(found[i].Line, expected[i].Line);
        EXPECT_EQ(found[i].Args, expected[i].Args);
        EXPECT_EQ(found[i].Exit_Code, expected[i].Exit_Code);
    }
}

TEST(DocsExamples, EveryCommandShownRunsAsTheDocsSay) {
    // The program folder as the install rules lay it out, with the image Update Device makes of the
    // Example project, so the pages can inspect it, and a venue sheet beside it.
    TempFolder folder;
    const fs::path data = ORDINOR_DATA_DIR;
    fs::copy(data / "LANGUAGE", folder.Path() / "LANGUAGE", fs::copy_options::recursive);
    fs::create_directories(folder.Path() / "PROJECTS" / "Example" / "bin");
    fs::copy(data / "PROJECTS" / "Example", folder.Path() / "PROJECTS" / "Example",
             fs::copy_options::recursive);
    fs::create_directories(folder.Path() / "MASTER");
    // A sheet for the venue import examples to read.
    fs::copy(fs::path(ORDINOR_FIXTURES_DIR) / "cli" / "venue.csv", folder.Path() / "venue.csv");
    const InFolder in_program_folder(folder.Path());
    const CliResult compiled = Run_Command({"compile", "PROJECTS/Example"});
    ASSERT_EQ(compiled.Code, Cli_Success) << compiled.Err;

    // Two converters, at the addresses the pages use as placeholders, answering echo requests and
    // Modbus TCP on port 502; every register reads 0. Nothing leaves the process.
    FakeNetwork network;
    network.Echo = network.Modbus = {"192.168.0.5", "192.168.2.205"};
    network.Modbus_Port = 502;
    FakeServer registers;
    const NetworkServices services{[&] { return std::make_unique<FakeConnect>(network, registers); },
                                   [&] { return std::make_unique<FakeEcho>(network); }};

    std::vector<DocExample> succeeded;
    for (const Page& page : Doc_Pages()) {
        for (const DocExample& example : Examples_In(page.Text)) {
            const CliResult result = Run_Command(example.Args, services);
            EXPECT_EQ(result.Code, example.Exit_Code)
                << page.Name << ":" << example.Line << ": " << example.Text << "\n"
                << result.Err;
            if (result.Code == Cli_Success && example.Exit_Code == Cli_Success)
                succeeded.push_back(example);
        }
    }

    // Each command the program lists is shown succeeding at least once, so that a change of the
    // pages' form cannot leave this test with nothing to run.
    const std::vector<std::string> commands = Listed_Commands();
    ASSERT_GE(commands.size(), 7u) << "the general help lists fewer commands than compile, inspect, strings, "
                                      "check, modbus read, modbus write and scan";
    for (const std::string& command : commands) {
        EXPECT_TRUE(std::any_of(succeeded.begin(), succeeded.end(),
                                [&](const DocExample& example) { return Runs_Command(example, command); }))
            << "no page shows `ordinor-cli " << command << "` succeeding";
    }
}

TEST(DocsExamples, TheCommandLinePageHasASectionForEveryCommand) {
    const std::string page = Read_File(Source_Dir / "docs" / "command-line.md");
    std::set<std::string> headings;
    for (const std::string& line : Lines_Of(page)) {
        if (line.starts_with("#") && line.find_first_not_of('#') != std::string::npos) {
            std::string text = line;
            std::erase(text, '`');
            headings.insert(Trimmed(text.substr(text.find_first_not_of('#'))));
        }
    }
    for (const std::string& command : Listed_Commands())
        EXPECT_TRUE(headings.count(command)) << "docs/command-line.md has no heading \"" << command << "\"";
}

// GitHub's anchor of a heading: lower case, punctuation dropped, blanks as hyphens.
std::string Anchor_Of(const std::string& heading) {
    std::string anchor;
    for (const char c : heading) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '_' || byte >= 0x80)
            anchor += static_cast<char>(std::tolower(byte));
        else if (c == ' ')
            anchor += '-';
    }
    return anchor;
}

std::set<std::string> Anchors_Of(const std::string& page) {
    std::set<std::string> anchors;
    std::map<std::string, int> seen;
    bool in_block = false;
    for (const std::string& line : Lines_Of(page)) {
        if (Is_Fence(line))
            in_block = !in_block;
        if (in_block || !line.starts_with("#") || line.find_first_not_of('#') == std::string::npos)
            continue;
        const std::string anchor = Anchor_Of(Trimmed(line.substr(line.find_first_not_of('#'))));
        const int count = seen[anchor]++;
        anchors.insert(count == 0 ? anchor : anchor + "-" + std::to_string(count));
    }
    return anchors;
}

// The targets of the links and pictures of one line: "](target)", the target without blanks.
std::vector<std::string> Link_Targets(const std::string& line) {
    std::vector<std::string> targets;
    for (std::size_t at = line.find("]("); at != std::string::npos; at = line.find("](", at + 2)) {
        const std::size_t close = line.find(')', at + 2);
        if (close == std::string::npos)
            break;
        const std::string target = line.substr(at + 2, close - at - 2);
        if (!target.empty() && target.find_first_of(" \t") == std::string::npos)
            targets.push_back(target);
    }
    return targets;
}

TEST(DocsLinks, EveryLinkAndPictureLeadsSomewhere) {
    std::map<std::string, std::set<std::string>> anchors; // by the page's path relative to the source
    for (const Page& page : Doc_Pages())
        anchors[page.Name] = Anchors_Of(page.Text);

    int checked = 0;
    for (const Page& page : Doc_Pages()) {
        const std::vector<std::string> lines = Lines_Of(page.Text);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            for (const std::string& target : Link_Targets(lines[i])) {
                if (target.starts_with("http://") || target.starts_with("https://"))
                    continue;
                const std::size_t hash = target.find('#');
                const std::string file = target.substr(0, hash);
                const fs::path resolved = file.empty()
                                              ? fs::path(page.Name)
                                              : (fs::path(page.Name).parent_path() / file).lexically_normal();
                const std::string where = page.Name + ":" + std::to_string(i + 1) + ": " + target;
                ++checked;
                if (!fs::exists(Source_Dir / resolved)) {
                    ADD_FAILURE() << where << ": no such file";
                } else if (hash != std::string::npos) {
                    const auto known = anchors.find(resolved.generic_string());
                    EXPECT_TRUE(known != anchors.end() && known->second.count(target.substr(hash + 1)))
                        << where << ": no such heading";
                }
            }
        }
    }
    EXPECT_GE(checked, 10) << "the pages link to too little for this test to mean anything";
}

} // namespace
} // namespace ordinor
