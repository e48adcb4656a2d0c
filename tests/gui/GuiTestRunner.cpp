// All window tests in one program: `gui_tests TestName [QtTest options]` runs one of them.
#include "gui/GuiTestMain.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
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

} // namespace ordinor::test

int main(int argc, char* argv[]) {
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
