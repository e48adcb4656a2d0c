#pragma once
// A venue of 1000 projects for the venue benchmarks, made with core's own writers and checked to read
// as it was written, and the floor every reader of it is set against: pugixml alone parsing the same
// 2000 project files.
#include "core/editors/DmxDefaults.h"
#include "core/editors/ParGenSettings.h"
#include "core/image/ConfigImage.h"
#include "core/venue/VenueRules.h"
#include "core/venue/VenueSheet.h"
#include "support/TempFolder.h"

#include <chrono>
#include <cstdio>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace ordinor {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

constexpr int Project_Count = 1000;
constexpr int Dmx_Rows = 512;
// Every tenth project has never been compiled, so the check has warnings to report, as a real venue has.
constexpr int Uncompiled_Every = 10;

inline double Seconds_Since(Steady::time_point start) {
    return std::chrono::duration<double>(Steady::now() - start).count();
}

inline std::string Project_Name(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "Dimmer_%04d", index);
    return name;
}

// Distinct addresses in 10.1.0.0/16, none the gateway 10.1.0.1; directions and maps mixed.
inline ParGenSettings Bench_Settings(int index) {
    ParGenSettings settings = Default_ParGen_Settings();
    const std::string octets[] = {"10",
                                  "1",
                                  std::to_string(index / 200),
                                  std::to_string(index % 200 + 10),
                                  "255",
                                  "255",
                                  "0",
                                  "0",
                                  "10",
                                  "1",
                                  "0",
                                  "1"};
    for (std::size_t i = 0; i < std::size(octets); ++i)
        settings.Edits[static_cast<std::size_t>(ParGenEdit::IP1) + i] = octets[i];
    settings.EN_GAT = true;
    settings.DMX_DMX = index % 3 == 0 ? DMX_In : DMX_Out;
    settings.DMX_Map = index % 2 == 0;
    return settings;
}

inline std::vector<DmxRow> Bench_Rows(int index) {
    std::vector<DmxRow> rows(Dmx_Rows);
    for (int channel = 0; channel < Dmx_Rows; ++channel) {
        rows[static_cast<std::size_t>(channel)].Default_Value = std::to_string((channel * 37 + index) % 256);
        rows[static_cast<std::size_t>(channel)].Mnemonic = "Ch" + std::to_string(channel + 1);
    }
    return rows;
}

struct VenueFixture {
    test::TempFolder Folder;
    fs::path Projects;
    std::vector<fs::path> ParGen_Files;
    std::vector<fs::path> Dmx_Files;
    std::vector<fs::path> Floor_Files;
    std::string Floor_Bytes = std::string(Image_Size, '\x5a');

    VenueFixture() : Projects(Folder.Path() / "PROJECTS") {
        for (int i = 0; i < Project_Count; ++i) {
            const fs::path project = Projects / Project_Name(i);
            fs::create_directories(project / "bin");
            ParGen_Files.push_back(project / "ParGen.xml");
            Dmx_Files.push_back(project / "DMX_Default_Values.xml");
            // Beside where the image goes: a replacement looks through its folder for stale temporary
            // files, so one folder of 1000 floor files would cost the floor more than compiling.
            Floor_Files.push_back(project / "bin" / "floor.bin");
            Save_ParGen_Settings(ParGen_Files.back(), Bench_Settings(i), false);
            Save_Dmx_Defaults(Dmx_Files.back(), Bench_Rows(i), false);
            if (i % Uncompiled_Every != 0)
                Save_Bank(Bank_File(project), Compile_Bank(ParGen_Files.back(), Dmx_Files.back()));
        }
        Check_Reads_All();
    }

    // A reader that silently skipped projects or fell back to defaults would time far less work.
    void Check_Reads_All() const {
        const std::vector<VenueRow> rows = Read_Venue(Projects);
        int uncompiled = 0;
        for (const VenueRow& row : rows) {
            if (!row.Is_Readable() || !row.Configured || row.Values.Channels != 512 ||
                row.Values.Address.Octets[0] != 10)
                throw std::runtime_error("the bench venue does not read as it was written: " + row.Name +
                                         " " + row.Error);
            uncompiled += Image_State(row) == ImageState::Missing ? 1 : 0;
        }
        const std::vector<VenueProblem> problems = Check_Venue(rows);
        if (rows.size() != Project_Count || uncompiled != Project_Count / Uncompiled_Every ||
            Has_Errors(problems))
            throw std::runtime_error("the bench venue does not check as it was made");
    }
};

// Default options, as a plain reader of these files would parse them.
inline bool Parse_Project(const VenueFixture& fixture, std::size_t index) {
    pugi::xml_document pargen;
    pugi::xml_document dmx;
    return pargen.load_file(fixture.ParGen_Files[index].c_str()) &&
           dmx.load_file(fixture.Dmx_Files[index].c_str()) && pargen.first_child() && dmx.first_child();
}

inline bool Parse_All(const VenueFixture& fixture) {
    bool parsed = true;
    for (std::size_t i = 0; i < fixture.ParGen_Files.size(); ++i)
        parsed = Parse_Project(fixture, i) && parsed;
    return parsed;
}

} // namespace ordinor
