#include "CreateProcessRunner.h"

#include "core/common/windows/WinText.h"

#include <windows.h>

namespace ordinor {

namespace {

class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
    ~Handle() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

// The system's reason in the same words on every way a start can fail.
std::string Start_Failure(DWORD error) {
    return System_Message(error);
}

} // namespace

std::wstring Quoted_Argument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count double only in front of a quote.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // ...and in front of the closing quote.
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

CreateProcessRunner::CreateProcessRunner() : clock_(own_clock_) {}

CreateProcessRunner::CreateProcessRunner(Clock& clock) : clock_(clock) {}

ProgramEnd CreateProcessRunner::Start_Program(const std::filesystem::path& program,
                                              const std::string& parameters, int tipo,
                                              const std::function<void()>& keep_alive, std::string& reason,
                                              int wait_ms) {
    reason.clear();
    // A folder or nothing at all is refused with the system's words before CreateProcessW guesses.
    const DWORD attributes =
        program.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(program.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        reason = Start_Failure(program.empty() ? ERROR_FILE_NOT_FOUND : ::GetLastError());
        return ProgramEnd::Not_Started;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        reason = Start_Failure(ERROR_ACCESS_DENIED);
        return ProgramEnd::Not_Started;
    }

    std::wstring command_line = Quoted_Argument(program.wstring());
    if (!parameters.empty())
        command_line += L" " + Quoted_Argument(Wide_Text(parameters));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = tipo == 0 ? SW_SHOWNORMAL : SW_HIDE;
    PROCESS_INFORMATION process{};
    // The program's full name goes first, so nothing is searched along PATH; handles are not inherited.
    if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                          CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup, &process)) {
        reason = Start_Failure(::GetLastError());
        return ProgramEnd::Not_Started;
    }
    const Handle process_handle(process.hProcess);
    const Handle thread_handle(process.hThread);

    const std::int64_t start = clock_.Tick_Ms();
    for (;;) {
        // The handle is signalled once the process has ended; unlike the exit code, that cannot be
        // mistaken for a program that ends with code 259 (STILL_ACTIVE).
        if (::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0)
            return ProgramEnd::Ended;
        if (clock_.Tick_Ms() - start >= wait_ms)
            return ProgramEnd::Still_Running;
        clock_.Sleep_Ms(Program_Poll_Ms);
        if (keep_alive)
            keep_alive();
    }
}

} // namespace ordinor
