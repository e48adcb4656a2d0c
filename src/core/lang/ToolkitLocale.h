#pragma once
// The toolkit draws some texts itself (the buttons of a question, the file choosers). Its translations
// ship in the language folder, one file per locale, so they switch with our own language.
#include <filesystem>
#include <optional>
#include <string_view>

namespace ordinor {

// The subfolder of the language folder that holds the toolkit's translations.
inline constexpr std::string_view Toolkit_Translation_Folder = "qt";

// The locale of one of the shipped languages ("Deutsch" gives "de", "Português" "pt_BR"); nothing for
// English, whose texts the toolkit has built in, and for a language we do not know.
std::optional<std::string_view> Toolkit_Locale(std::string_view language);

// The toolkit's translation file for `language` in the language folder ("qt/qtbase_de.qm"), or nothing
// when the language needs none. Whether the file is there is for the caller to find out.
std::optional<std::filesystem::path> Toolkit_Translation_File(const std::filesystem::path& language_folder,
                                                              std::string_view language);

} // namespace ordinor
