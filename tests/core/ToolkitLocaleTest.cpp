/*
 * Tests the mapping from a language name to the Qt translation file for the toolkit's own texts.
 * Toolkit_Locale gives a locale for every language but the fallback. Toolkit_Translation_File
 * builds the path of the matching qtbase .qm file in a qt subfolder of the given language folder.
 * The first test walks the language files in the data folder the build names, checking the mapping
 * against what is actually shipped.
 */
#include "core/lang/ToolkitLocale.h"
#include "core/lang/LanguageFile.h"

#include <gtest/gtest.h>

namespace ordinor {
namespace {

namespace fs = std::filesystem;

TEST(ToolkitLocale, EveryShippedLanguageButEnglishHasOne) {
    int languages = 0;
    // ORDINOR_DATA_DIR and ORDINOR_QT_TRANSLATIONS_DIR come from the build; only files with
    // Language_File_Extension count, and each stem is taken as a language name.
    for (const auto& entry : fs::directory_iterator(fs::path(ORDINOR_DATA_DIR) / "LANGUAGE")) {
        if (entry.path().extension() != Language_File_Extension)
            continue;
        ++languages;
        const std::string name = entry.path().stem().string();
        EXPECT_EQ(Toolkit_Locale(name).has_value(), name != Fallback_Language) << name;
        // The build ships exactly the files the mapping names.
        if (const auto file = Toolkit_Translation_File("/any", name)) {
            EXPECT_TRUE(fs::is_regular_file(fs::path(ORDINOR_QT_TRANSLATIONS_DIR) / file->filename()))
                << *file;
        }
    }
    EXPECT_EQ(languages, 8);
}

TEST(ToolkitLocale, FileInTheLanguageFolder) {
    struct Case {
        std::string Language;
        std::optional<fs::path> File;
    };
    const fs::path folder = "/opt/Ordinor/LANGUAGE";
    // The lower-case "italiano" still maps to a file, while English, an unknown name and the empty
    // name give none.
    const Case cases[] = {
        {"Deutsch", folder / "qt" / "qtbase_de.qm"},
        {"Polski", folder / "qt" / "qtbase_pl.qm"},
        {"Portugu\xC3\xAAs", folder / "qt" / "qtbase_pt_BR.qm"},
        {"Fran\xC3\xA7"
         "ais",
         folder / "qt" / "qtbase_fr.qm"},
        {"italiano", folder / "qt" / "qtbase_it.qm"},
        {"English", std::nullopt},
        {"Klingon", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Toolkit_Translation_File(folder, c.Language), c.File) << c.Language;
}

} // namespace
} // namespace ordinor
