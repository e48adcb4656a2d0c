#pragma once
// Qt's own texts (the buttons of a question, the file choosers) in the language of our own texts.
#include <QByteArray>
#include <QString>
#include <filesystem>
#include <memory>
#include <string>

class QTranslator;

namespace ordinor {

class ToolkitTranslations {
public:
    ToolkitTranslations();
    ~ToolkitTranslations();
    ToolkitTranslations(const ToolkitTranslations&) = delete;
    ToolkitTranslations& operator=(const ToolkitTranslations&) = delete;

    // Puts Qt's translation for `language` from the language folder in place of the one in use. English,
    // a language without one, or a file that is missing or not a translation leave Qt's English texts;
    // nothing is reported, as with a language file that cannot be used.
    void Switch_To(const std::filesystem::path& language_folder, const std::string& language);

    // The locale of the language last switched to ("de", "pt_BR"; "en" for English and before any
    // switch), whether or not Qt's translation for it was found.
    static QString Program_Locale();

private:
    std::unique_ptr<QTranslator> translator_;
    // A translator reads from memory it does not own.
    QByteArray data_;
};

} // namespace ordinor
