// All window tests in one program: `gui_tests TestName [QtTest options]` runs one of them.
#include "gui/GuiTestMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ordinor::test {

namespace {
std::map<std::string, GuiTestEntry>& Registered_Tests() {
    static std::map<std::string, GuiTestEntry> tests;
    return tests;
}
} // namespace

bool Register_Gui_Test(const char* name, GuiTestEntry entry) {
    Registered_Tests().emplace(name, entry);
    return true;
}

#ifdef _WIN32
// Wine hands no QT_* variable on to a Windows program; cmake/wine-run.sh passes them as
// ORDINOR_HOST_QT_*, and they take their own names again here, before Qt reads them.
void Take_Host_Qt_Variables() {
    constexpr std::string_view prefix = "ORDINOR_HOST_";
    std::vector<std::pair<std::string, std::string>> found;
    for (char** entry = _environ; *entry != nullptr; ++entry) {
        const std::string_view variable = *entry;
        const std::size_t equals = variable.find('=');
        if (variable.starts_with(prefix) && equals != std::string_view::npos)
            found.emplace_back(variable.substr(prefix.size(), equals - prefix.size()),
                               variable.substr(equals + 1));
    }
    for (const auto& [name, value] : found)
        _putenv_s(name.c_str(), value.c_str());
}
#endif

} // namespace ordinor::test

int main(int argc, char* argv[]) {
    // Windows buffers a redirected stdout whole: a test that crashes would take its report with it.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
#ifdef _WIN32
    ordinor::test::Take_Host_Qt_Variables();
#endif
    const auto& tests = ordinor::test::Registered_Tests();
    const auto test = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (test == tests.end()) {
        std::fprintf(stderr, "Usage: %s TEST [QtTest options]\nTests:", argv[0]);
        for (const auto& [name, entry] : tests)
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    // The test gets the program name and the options after its own name, as a program of its own would.
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    return test->second(argc - 1, arguments.data());
}
