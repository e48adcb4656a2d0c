// Stands in for the update utility in the tests: writes down how it was started (its arguments, its
// signal state and the parameter file beside it) to the file FAKE_UTILITY_MARKER names, then stays
// FAKE_UTILITY_SLEEP_MS milliseconds before it ends.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    if (const char* marker = std::getenv("FAKE_UTILITY_MARKER"); marker != nullptr && *marker != '\0') {
        std::ostringstream text;
        text << "pid=" << ::getpid() << '\n' << "arguments=" << argc - 1 << '\n';
        for (int i = 1; i < argc; ++i)
            text << "argument=" << argv[i] << '\n';
        struct sigaction pipe_action {};
        sigaction(SIGPIPE, nullptr, &pipe_action);
        text << "sigpipe_ignored=" << (pipe_action.sa_handler == SIG_IGN ? 1 : 0) << '\n';
        sigset_t blocked;
        sigprocmask(SIG_BLOCK, nullptr, &blocked);
        text << "sigusr1_blocked=" << sigismember(&blocked, SIGUSR1) << '\n';
        // Like the real utility, read the parameter file from the program's own folder.
        std::error_code error;
        const auto folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
        if (std::ifstream xml(folder / "Ethernet_Update.xml", std::ios::binary); !error && xml)
            text << "parameters=" << std::string(std::istreambuf_iterator<char>(xml), {});
        // Written aside and renamed, so a reader never sees half of it.
        const std::string aside = std::string(marker) + ".new";
        {
            std::ofstream out(aside, std::ios::binary | std::ios::trunc);
            out << text.str();
        }
        std::rename(aside.c_str(), marker);
    }
    if (const char* sleep = std::getenv("FAKE_UTILITY_SLEEP_MS"); sleep != nullptr)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(sleep)));
    return 0;
}
