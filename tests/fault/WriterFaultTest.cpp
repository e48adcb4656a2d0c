// Every file writer of the configurator under faults the user's machine can produce: a folder it may not
// write to, a folder standing where the file should be, a full disk, and the program killed mid-save.
// Each must leave the old file whole and report the system's reason for the failure.
#include "core/app/SettingsFile.h"
#include "core/common/FileError.h"
#include "core/common/WholeFile.h"
#include "core/editors/DmxCsv.h"
#include "core/editors/DmxDefaults.h"
#include "core/editors/ParGenSettings.h"
#include "core/image/ConfigImage.h"
#include "core/update/UpdateParameters.h"
#include "core/venue/VenueChanges.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <iostream>
#include <random>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ordinor {
namespace {

namespace fs = std::filesystem;

// One writer of the table. Version 0 is the old content, version 1 the new one; the kill test
// alternates them.
struct Writer {
    std::string Name;
    std::string File_Name;
    std::function<void(const fs::path& file, int version)> Save;
    std::function<std::string(int version)> Content;
};

// Failure messages name the writer rather than dumping its bytes.
void PrintTo(const Writer& writer, std::ostream* out) {
    *out << writer.Name;
}

std::vector<DmxRow> Rows(int version) {
    std::vector<DmxRow> rows(16);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = {std::to_string((i * 7 + static_cast<std::size_t>(version) * 100) % 256),
                   version == 0 ? "old" : "new, \"quoted\""};
    return rows;
}

ParGenSettings Par_Gen(int version) {
    ParGenSettings settings = Default_ParGen_Settings();
    settings.Edit(ParGenEdit::IP4) = version == 0 ? "5" : "77";
    settings.EN_GAT = version == 1;
    return settings;
}

BankImage Bank(int version) {
    CompiledBank bank;
    bank.Dmx_Default_Bytes.fill(version == 0 ? 0xA0 : 0xB1);
    return Serialise_Bank(bank);
}

std::string Bank_Bytes(int version) {
    BankImage image = Bank(version);
    return std::string(reinterpret_cast<const char*>(image.data()), image.size());
}

AppSettings Settings(int version) {
    AppSettings settings;
    settings.IP_Address = version == 0 ? "192.168.2.205" : "10.0.0.2";
    settings.Language = version == 0 ? "English" : "Italiano";
    settings.Enable_Internet = version == 1;
    return settings;
}

std::string Project_Name(int version) {
    return version == 0 ? "Stage A" : "Stage B";
}

// The settings writer has no text function of its own: what it writes to a healthy folder is the
// reference (its format is checked by the core tests).
std::string Settings_Text(int version) {
    test::TempFolder scratch;
    Write_Settings_File(scratch.Path() / "settings.xml", Settings(version), Project_Name(version));
    return scratch.Read("settings.xml");
}

UpdateParameters Update(int version) {
    UpdateParameters parameters;
    parameters.Address_Boxes = {"10", "0", "0", version == 0 ? "8" : "9"};
    parameters.Option = version == 0 ? Firmware_And_Configuration : Configuration_Only;
    parameters.Read_Back = version == 0;
    parameters.Master_Folder = "/opt/ordinor/MASTER";
    parameters.Project_Folder = "/opt/ordinor/PROJECTS/Example";
    return parameters;
}

std::vector<Writer> Writers() {
    return {
        {"Settings", "settings.xml",
         [](const fs::path& file, int version) {
             Write_Settings_File(file, Settings(version), Project_Name(version));
         },
         Settings_Text},
        {"ParGen", "ParGen.xml",
         [](const fs::path& file, int version) { Save_ParGen_Settings(file, Par_Gen(version), false); },
         [](int version) { return ParGen_Xml_Text(Par_Gen(version)); }},
        {"Dmx_Defaults", "DMX_Default_Values.xml",
         [](const fs::path& file, int version) { Save_Dmx_Defaults(file, Rows(version), false); },
         [](int version) { return Dmx_Defaults_Xml_Text(Rows(version)); }},
        {"Bank", "bank.bin", [](const fs::path& file, int version) { Save_Bank(file, Bank(version)); },
         Bank_Bytes},
        {"Update_Parameters", "Ethernet_Update.xml",
         [](const fs::path& file, int version) { Compile_XML_Parameter(file, Update(version)); },
         [](int version) { return Ethernet_Update_Xml(Update(version)); }},
        {"Csv_Export", "DMX_Default_Values.csv",
         [](const fs::path& file, int version) {
             Replace_File_Atomically(file, Dmx_Rows_To_Csv(Rows(version)));
         },
         [](int version) { return Dmx_Rows_To_Csv(Rows(version)); }},
    };
}

std::vector<std::string> Names_In(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The name mkstemp gives the writer's temporary file: "." + the file's name + "." + six letters/digits.
bool Is_Own_Temporary(const std::string& name, const std::string& file_name) {
    std::string prefix = "." + file_name + ".";
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::string System_Reason(int error) {
    return std::strerror(error);
}

// What a check run in a child process found; the parent makes the assertions on it.
struct Outcome {
    std::string Skip;  // why the system does not permit the setup; empty when the check ran
    std::string Error; // a setup step that failed, or the child ended abnormally
    std::string Note;
    bool Threw = false;
    std::string What;
    std::string Reason;
    bool File_Exists = false;
    std::string File_After;
    std::vector<std::string> Entries; // the folder's names after the save, sorted
    // The kill test only.
    std::vector<std::string> Problems;
    int Seen_Old = 0;
    int Seen_New = 0;
    std::vector<std::string> Strays;
    std::vector<std::string> Left_After_Cleanup;
};

// Length-prefixed fields, so any bytes (the binary bank image too) cross the pipe unchanged.
class Message {
public:
    Message() = default;
    explicit Message(std::string bytes) : bytes_(std::move(bytes)) {}

    void Put(const std::string& text) { bytes_ += std::to_string(text.size()) + ":" + text; }
    void Put(int number) { Put(std::to_string(number)); }
    void Put(const std::vector<std::string>& list) {
        Put(static_cast<int>(list.size()));
        for (const auto& text : list)
            Put(text);
    }
    void Take(std::string& text) {
        std::size_t colon = bytes_.find(':', position_);
        std::size_t size = std::stoul(bytes_.substr(position_, colon - position_));
        text = bytes_.substr(colon + 1, size);
        position_ = colon + 1 + size;
    }
    void Take(int& number) {
        std::string text;
        Take(text);
        number = std::stoi(text);
    }
    void Take(bool& flag) {
        int number = 0;
        Take(number);
        flag = number != 0;
    }
    void Take(std::vector<std::string>& list) {
        int size = 0;
        Take(size);
        list.resize(static_cast<std::size_t>(size));
        for (auto& text : list)
            Take(text);
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

template <typename Visit> void Each_Field(Outcome& outcome, Visit visit) {
    visit(outcome.Skip);
    visit(outcome.Error);
    visit(outcome.Note);
    visit(outcome.Threw);
    visit(outcome.What);
    visit(outcome.Reason);
    visit(outcome.File_Exists);
    visit(outcome.File_After);
    visit(outcome.Entries);
    visit(outcome.Problems);
    visit(outcome.Seen_Old);
    visit(outcome.Seen_New);
    visit(outcome.Strays);
    visit(outcome.Left_After_Cleanup);
}

std::string Encode(Outcome outcome) {
    Message message;
    Each_Field(outcome, [&](auto& field) {
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, bool>)
            message.Put(field ? 1 : 0);
        else
            message.Put(field);
    });
    return message.Bytes();
}

Outcome Decode(std::string bytes) {
    Message message(std::move(bytes));
    Outcome outcome;
    Each_Field(outcome, [&](auto& field) { message.Take(field); });
    return outcome;
}

Outcome Failed(std::string error) {
    Outcome outcome;
    outcome.Error = std::move(error);
    return outcome;
}

// Runs `check` in a forked child, so it may change its mount namespace or user without touching the
// test process or the host; the child's findings come back through a pipe.
Outcome Run_In_Child(const std::function<Outcome()>& check) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0)
        return Failed("pipe: " + System_Reason(errno));
    std::cout.flush();
    pid_t child = ::fork();
    if (child < 0)
        return Failed("fork: " + System_Reason(errno));
    if (child == 0) {
        ::close(pipe_ends[0]);
        Outcome outcome;
        try {
            outcome = check();
        } catch (const std::exception& error) {
            outcome.Error = error.what();
        } catch (...) {
            outcome.Error = "an exception of unknown type";
        }
        std::string bytes = Encode(outcome);
        std::string_view rest = bytes;
        while (!rest.empty()) {
            ssize_t written = ::write(pipe_ends[1], rest.data(), rest.size());
            if (written <= 0)
                ::_exit(2);
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        // No exit handlers: the child must not run the parent's test teardown or leak checks twice.
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string bytes;
    char buffer[4096];
    for (;;) {
        ssize_t count = ::read(pipe_ends[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Failed("the child process ended with status " + std::to_string(status));
    return Decode(std::move(bytes));
}

// Gives the calling child a mount namespace of its own (so the mount vanishes with it and never reaches
// the host) and mounts a tmpfs of `size` on `folder`. Returns why not where the system does not permit it.
std::string Mount_Private_Tmpfs(const fs::path& folder, const std::string& size) {
    if (::unshare(CLONE_NEWNS) != 0)
        return "mounting is not permitted here (unshare(CLONE_NEWNS): " + System_Reason(errno) + ")";
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "mounting is not permitted here (making / private: " + System_Reason(errno) + ")";
    std::string options = "size=" + size + ",mode=0755";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return "mounting is not permitted here (mount tmpfs: " + System_Reason(errno) + ")";
    return {};
}

void Observe(Outcome& outcome, const fs::path& file) {
    std::error_code error;
    outcome.File_Exists = fs::is_regular_file(file, error);
    if (outcome.File_Exists)
        outcome.File_After = Read_Regular_File(file, Dmx_Defaults_File_Limit);
    outcome.Entries = Names_In(file.parent_path());
}

// Saves the new version where it must fail; other exception types escape to Outcome::Error.
void Save_Expecting_Failure(Outcome& outcome, const Writer& writer, const fs::path& file) {
    try {
        writer.Save(file, 1);
    } catch (const FileError& error) {
        outcome.Threw = true;
        outcome.What = error.what();
        outcome.Reason = error.Reason();
    }
    Observe(outcome, file);
}

// The save was refused with the system's text for `error`, naming the file, and left the folder as it
// was: the old file whole, no temporary file left behind.
void Expect_Refused(const Outcome& outcome, const Writer& writer, const fs::path& file, int error,
                    std::vector<std::string> entries) {
    EXPECT_TRUE(outcome.Threw) << "the save did not raise FileError";
    EXPECT_EQ(outcome.What, file.string() + ": " + System_Reason(error));
    EXPECT_EQ(outcome.Reason, System_Reason(error));
    EXPECT_TRUE(outcome.File_Exists) << "the old file is gone";
    EXPECT_TRUE(outcome.File_After == writer.Content(0)) << "the old file changed";
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(outcome.Entries, entries);
}

class WriterFault : public testing::TestWithParam<Writer> {};

TEST_P(WriterFault, Writes_Old_Then_New_In_A_Healthy_Folder) {
    const Writer& writer = GetParam();
    test::TempFolder folder;
    fs::path file = folder.Path() / writer.File_Name;
    ASSERT_NE(writer.Content(0), writer.Content(1)) << "the two versions must differ to tell them apart";
    writer.Save(file, 0);
    EXPECT_EQ(folder.Read(writer.File_Name), writer.Content(0));
    writer.Save(file, 1);
    EXPECT_EQ(folder.Read(writer.File_Name), writer.Content(1));
    EXPECT_EQ(Names_In(folder.Path()), std::vector<std::string>{writer.File_Name});
}

TEST_P(WriterFault, Read_Only_Mount_Keeps_The_Old_File) {
    const Writer& writer = GetParam();
    test::TempFolder temp;
    fs::path folder = temp.Path() / "disk";
    fs::create_directory(folder);
    fs::path file = folder / writer.File_Name;
    Outcome outcome = Run_In_Child([&] {
        Outcome found;
        found.Skip = Mount_Private_Tmpfs(folder, "1m");
        if (!found.Skip.empty())
            return found;
        writer.Save(file, 0);
        // Read-only binds root as well, unlike permission bits.
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            found.Skip = "remounting read-only is not permitted here: " + System_Reason(errno);
            return found;
        }
        Save_Expecting_Failure(found, writer, file);
        return found;
    });
    if (!outcome.Skip.empty())
        GTEST_SKIP() << outcome.Skip;
    ASSERT_EQ(outcome.Error, "");
    Expect_Refused(outcome, writer, file, EROFS, {writer.File_Name});
}

TEST_P(WriterFault, Folder_Without_Write_Permission_Keeps_The_Old_File) {
    const Writer& writer = GetParam();
    test::TempFolder temp;
    fs::path folder = temp.Path() / "folder";
    fs::create_directory(folder);
    fs::path file = folder / writer.File_Name;
    writer.Save(file, 0);
    // Readable by the unprivileged user the child becomes when the tests run as root.
    fs::permissions(temp.Path(), fs::perms(0755));
    fs::permissions(file, fs::perms(0644));
    fs::permissions(folder, fs::perms(0555));
    Outcome outcome = Run_In_Child([&] {
        Outcome found;
        // Root ignores permission bits; user nobody is bound by them.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            found.Skip = "cannot become user nobody to be bound by permissions: " + System_Reason(errno);
            return found;
        }
        Save_Expecting_Failure(found, writer, file);
        return found;
    });
    fs::permissions(folder, fs::perms(0755));
    if (!outcome.Skip.empty())
        GTEST_SKIP() << outcome.Skip;
    ASSERT_EQ(outcome.Error, "");
    Expect_Refused(outcome, writer, file, EACCES, {writer.File_Name});
}

TEST_P(WriterFault, Folder_In_Place_Of_The_File_Is_Left_Alone) {
    const Writer& writer = GetParam();
    test::TempFolder folder;
    fs::path file = folder.Path() / writer.File_Name;
    writer.Save(file, 0);
    fs::remove(file);
    folder.Write(fs::path(writer.File_Name) / "inside.txt", "kept");
    try {
        writer.Save(file, 1);
        ADD_FAILURE() << "the save did not raise FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), file.string() + ": " + System_Reason(EISDIR));
        EXPECT_EQ(error.Reason(), System_Reason(EISDIR));
    }
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(Names_In(file), std::vector<std::string>{"inside.txt"});
    EXPECT_EQ(folder.Read(fs::path(writer.File_Name) / "inside.txt"), "kept");
    EXPECT_EQ(Names_In(folder.Path()), std::vector<std::string>{writer.File_Name});
}

TEST_P(WriterFault, Full_Disk_Keeps_The_Old_File) {
    const Writer& writer = GetParam();
    test::TempFolder temp;
    fs::path folder = temp.Path() / "disk";
    fs::create_directory(folder);
    fs::path file = folder / writer.File_Name;
    Outcome outcome = Run_In_Child([&] {
        Outcome found;
        found.Skip = Mount_Private_Tmpfs(folder, "64k");
        if (!found.Skip.empty())
            return found;
        writer.Save(file, 0);
        // Big blocks, then single bytes, until the disk refuses even one more byte.
        int filler = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (filler < 0) {
            found.Error = "filler: " + System_Reason(errno);
            return found;
        }
        std::string block(4096, 'f');
        for (std::size_t size : {block.size(), std::size_t{1}}) {
            while (::write(filler, block.data(), size) > 0) {
            }
            if (errno != ENOSPC) {
                found.Error = "filling the disk: " + System_Reason(errno);
                ::close(filler);
                return found;
            }
        }
        ::close(filler);
        Save_Expecting_Failure(found, writer, file);
        return found;
    });
    if (!outcome.Skip.empty())
        GTEST_SKIP() << outcome.Skip;
    ASSERT_EQ(outcome.Error, "");
    Expect_Refused(outcome, writer, file, ENOSPC, {writer.File_Name, "filler"});
}

// Many projects written at once: the disk fills after the first project's file, and no project may be
// left with the new settings while the others keep the old.
TEST(VenueWriteFault, Full_Disk_Half_Way_Leaves_Every_Project_As_It_Was) {
    test::TempFolder temp;
    const fs::path projects = temp.Path() / "PROJECTS";
    fs::create_directory(projects);
    Outcome outcome = Run_In_Child([&] {
        Outcome found;
        found.Skip = Mount_Private_Tmpfs(projects, "64k");
        if (!found.Skip.empty())
            return found;
        for (const char* name : {"A", "B"}) {
            fs::create_directories(projects / name / "bin");
            Save_ParGen_Settings(projects / name / "ParGen.xml", Par_Gen(0), false);
        }
        // Room for one page only: one project's staged file fits, the next does not.
        Replace_File_Atomically(projects / "room", std::string(4096, 'r'));
        int filler = ::open((projects / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        std::string block(4096, 'f');
        for (std::size_t size : {block.size(), std::size_t{1}})
            while (::write(filler, block.data(), size) > 0) {
            }
        ::close(filler);
        fs::remove(projects / "room");

        VenuePlan plan;
        plan.Writes.push_back({"A", false, Par_Gen(1), std::nullopt});
        plan.Writes.push_back({"New", true, Par_Gen(1), Rows(1)});
        plan.Writes.push_back({"B", false, Par_Gen(1), Rows(1)});
        try {
            Write_Venue_Plan(projects, plan);
        } catch (const FileError& error) {
            found.Threw = true;
            found.Reason = error.Reason();
            found.What = error.File().parent_path().filename().string();
        }
        found.File_After = Read_Regular_File(projects / "A" / "ParGen.xml", ParGen_File_Limit) + "|" +
                           Read_Regular_File(projects / "B" / "ParGen.xml", ParGen_File_Limit);
        for (const char* name : {"A", "B"})
            for (const std::string& entry : Names_In(projects / name))
                found.Entries.push_back(std::string(name) + "/" + entry);
        for (const std::string& entry : Names_In(projects))
            found.Entries.push_back(entry);
        return found;
    });
    if (!outcome.Skip.empty())
        GTEST_SKIP() << outcome.Skip;
    ASSERT_EQ(outcome.Error, "");
    EXPECT_TRUE(outcome.Threw);
    EXPECT_EQ(outcome.Reason, System_Reason(ENOSPC));
    EXPECT_NE(outcome.What, "A") << "the disk was full before the first project: nothing was half-way";
    EXPECT_EQ(outcome.File_After, ParGen_Xml_Text(Par_Gen(0)) + "|" + ParGen_Xml_Text(Par_Gen(0)));
    std::vector<std::string> entries = outcome.Entries;
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"A", "A/ParGen.xml", "A/bin", "B", "B/ParGen.xml", "B/bin",
                                                 "filler"}));
}

constexpr int Kill_Count = 200;
constexpr int Max_Kill_Delay_Us = 3000;

TEST_P(WriterFault, Killed_Mid_Save_Leaves_Old_Or_New_Whole) {
    const Writer& writer = GetParam();
    test::TempFolder temp;
    fs::path folder = temp.Path() / "disk";
    fs::create_directory(folder);
    fs::path file = folder / writer.File_Name;
    const std::string old_content = writer.Content(0);
    const std::string new_content = writer.Content(1);
    Outcome outcome = Run_In_Child([&] {
        Outcome found;
        // On tmpfs a save takes microseconds, so many complete within the kill window; on a disk the two
        // fsyncs take milliseconds and most kills land before the rename.
        std::string no_mount = Mount_Private_Tmpfs(folder, "4m");
        found.Note = no_mount.empty() ? "on a private tmpfs" : "on the disk: " + no_mount;
        writer.Save(file, 0);
        std::mt19937 random(20240613); // fixed: a failure can be replayed
        std::uniform_int_distribution<int> delay_us(0, Max_Kill_Delay_Us);
        for (int kill_number = 1; kill_number <= Kill_Count; ++kill_number) {
            pid_t saver = ::fork();
            if (saver < 0) {
                found.Error = "fork: " + System_Reason(errno);
                return found;
            }
            if (saver == 0) {
                try {
                    for (int version = 1;; version ^= 1)
                        writer.Save(file, version);
                } catch (...) {
                }
                ::_exit(1);
            }
            ::usleep(static_cast<useconds_t>(delay_us(random)));
            ::kill(saver, SIGKILL);
            int status = 0;
            ::waitpid(saver, &status, 0);
            std::string at = "kill " + std::to_string(kill_number) + ": ";
            if (!WIFSIGNALED(status))
                found.Problems.push_back(at + "the saving process stopped by itself");
            std::error_code error;
            if (!fs::is_regular_file(file, error)) {
                found.Problems.push_back(at + "the file is missing");
                continue;
            }
            std::string content = Read_Regular_File(file, Dmx_Defaults_File_Limit);
            if (content == old_content)
                ++found.Seen_Old;
            else if (content == new_content)
                ++found.Seen_New;
            else
                found.Problems.push_back(at + "torn file of " + std::to_string(content.size()) + " bytes");
        }
        for (const auto& name : Names_In(folder))
            if (name != writer.File_Name)
                found.Strays.push_back(name);
        // Leftovers an hour old or more are removed by the next save of the same file.
        struct timespec two_hours_ago[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
        for (const auto& name : found.Strays)
            ::utimensat(AT_FDCWD, (folder / name).c_str(), two_hours_ago, AT_SYMLINK_NOFOLLOW);
        writer.Save(file, 0);
        for (const auto& name : Names_In(folder))
            if (name != writer.File_Name)
                found.Left_After_Cleanup.push_back(name);
        return found;
    });
    ASSERT_EQ(outcome.Error, "");
    std::cout << "[ kills    ] " << writer.Name << " " << outcome.Note << ": " << Kill_Count << " kills, old "
              << outcome.Seen_Old << ", new " << outcome.Seen_New << ", stray temporaries "
              << outcome.Strays.size() << ", left after the next save " << outcome.Left_After_Cleanup.size()
              << "\n";
    RecordProperty("stray_temporaries", static_cast<int>(outcome.Strays.size()));
    EXPECT_EQ(outcome.Problems, std::vector<std::string>{});
    EXPECT_EQ(outcome.Seen_Old + outcome.Seen_New, Kill_Count);
    for (const auto& name : outcome.Strays)
        EXPECT_TRUE(Is_Own_Temporary(name, writer.File_Name)) << "not the writer's temporary file: " << name;
    EXPECT_EQ(outcome.Left_After_Cleanup, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, WriterFault, testing::ValuesIn(Writers()),
                         [](const testing::TestParamInfo<Writer>& info) { return info.param.Name; });

// A save removes only leftovers of its own: regular files named by its pattern for the same file, and
// only old ones, since a fresh one may belong to a save still running in another process.
TEST(StaleTemporaries, Only_Old_Leftovers_Of_The_Same_File_Are_Removed) {
    enum Kind { Regular, Folder, Link };
    struct Case {
        std::string Name;
        Kind Kind_Of;
        bool Old;
        bool Removed;
    };
    const std::vector<Case> cases = {
        {".bank.bin.Ab3xZ9", Regular, true, true},  {".bank.bin.Ab3xZ8", Regular, false, false},
        {".bank.bin.Ab3xZ", Regular, true, false},  {".bank.bin.Ab3xZ99", Regular, true, false},
        {".bank.bin.Ab3x-9", Regular, true, false}, {"bank.bin.Ab3xZ9", Regular, true, false},
        {".bank.binAb3xZ9", Regular, true, false},  {".other.bin.Ab3xZ9", Regular, true, false},
        {".bank.bin.Ab3xZ7", Folder, true, false},  {".bank.bin.Ab3xZ6", Link, true, false},
        {".bank.bin.bad", Regular, true, false},
    };
    test::TempFolder folder;
    folder.Write("victim.txt", "the link points here");
    struct timespec two_hours_ago[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
    for (const auto& c : cases) {
        fs::path path = folder.Path() / c.Name;
        if (c.Kind_Of == Regular)
            folder.Write(c.Name, "leftover");
        else if (c.Kind_Of == Folder)
            fs::create_directory(path);
        else
            fs::create_symlink(folder.Path() / "victim.txt", path);
        if (c.Old) {
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), two_hours_ago, AT_SYMLINK_NOFOLLOW), 0);
        }
    }
    Replace_File_Atomically(folder.Path() / "bank.bin", "image");
    for (const auto& c : cases)
        EXPECT_EQ(fs::symlink_status(folder.Path() / c.Name).type() == fs::file_type::not_found, c.Removed)
            << c.Name;
    EXPECT_EQ(folder.Read("victim.txt"), "the link points here");
    EXPECT_EQ(folder.Read("bank.bin"), "image");
}

} // namespace
} // namespace ordinor
