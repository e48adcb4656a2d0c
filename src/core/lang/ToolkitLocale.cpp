#include "ToolkitLocale.h"

#include "core/common/TextConv.h"

#include <string>

namespace ordinor {

namespace {

struct LanguageLocale {
    std::string_view Language;
    std::string_view Locale;
};

// The names are those of the shipped language files. The toolkit's Portuguese is Brazilian; it is
// still far closer to our users than English.
constexpr LanguageLocale Locales[] = {
    {"Italiano", "it"},
    {"Deutsch", "de"},
    {"Fran\xC3\xA7"
     "ais",
     "fr"},
    {"Espa\xC3\xB1ol", "es"},
    {"Portugu\xC3\xAAs", "pt_BR"},
    {"Polski", "pl"},
    {"Nederlands", "nl"},
};

} // namespace

std::optional<std::string_view> Toolkit_Locale(std::string_view language) {
    for (const LanguageLocale& entry : Locales) {
        if (Equal_Ignoring_Ascii_Case(entry.Language, language))
            return entry.Locale;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> Toolkit_Translation_File(const std::filesystem::path& language_folder,
                                                              std::string_view language) {
    const auto locale = Toolkit_Locale(language);
    if (!locale)
        return std::nullopt;
    return language_folder / std::string(Toolkit_Translation_Folder) /
           ("qtbase_" + std::string(*locale) + ".qm");
}

} // namespace ordinor
