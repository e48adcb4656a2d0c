/*
 * Swaps the translator Qt uses for its own texts. Switch_To removes any installed translator and
 * its bytes, records the chosen language's locale in a file-wide string that Program_Locale
 * returns, then reads the language folder's catalogue into memory and installs a new translator
 * over it. The bytes stay in data_ beside the translator, which reads them. The destructor removes
 * the translator from the application before either goes.
 */
#include "ToolkitTranslations.h"

#include "core/lang/ToolkitLocale.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTranslator>

namespace ordinor {

namespace {
// Qt's own catalogues are a few hundred kilobytes; anything far larger is not one.
constexpr qint64 Max_Translation_Bytes = 8 * 1024 * 1024;

// Only a regular file of sensible size is read, and never through a link in the program's folders.
QByteArray Read_Translation(const std::filesystem::path& file) {
    // Converted through UTF-16, so every letter of the path is kept.
    const QFileInfo info(QString::fromStdU16String(file.u16string()));
    // isSymLink looks at the path itself, so a link is refused even when it leads to a regular
    // file.
    if (info.isSymLink() || !info.isFile() || info.size() > Max_Translation_Bytes)
        return {};
    QFile in(info.filePath());
    if (!in.open(QIODevice::ReadOnly))
        return {};
    // Reads one byte past the limit, so a file that grew after the size check reaches the caller
    // as too large.
    return in.read(Max_Translation_Bytes + 1);
}

// English until a switch names another language.
QString program_locale = QStringLiteral("en");
} // namespace

QString ToolkitTranslations::Program_Locale() {
    return program_locale;
}

ToolkitTranslations::ToolkitTranslations() = default;

ToolkitTranslations::~ToolkitTranslations() {
    if (translator_)
        QCoreApplication::removeTranslator(translator_.get());
}

void ToolkitTranslations::Switch_To(const std::filesystem::path& language_folder,
                                    const std::string& language) {
    if (translator_) {
        // Removed from Qt before its bytes are cleared, because the translator reads that memory.
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
        data_.clear();
    }
    const auto locale = Toolkit_Locale(language);
    // Set before the file lookup, so the program's locale follows the language even when no
    // catalogue loads.
    program_locale = locale ? QString::fromUtf8(locale->data(), static_cast<qsizetype>(locale->size()))
                            : QStringLiteral("en");
    const auto file = Toolkit_Translation_File(language_folder, language);
    if (!file)
        return;
    QByteArray data = Read_Translation(*file);
    // An empty or overlong read leaves Qt's English texts, the old translator being already gone.
    if (data.isEmpty() || data.size() > Max_Translation_Bytes)
        return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(reinterpret_cast<const uchar*>(data.constData()), static_cast<int>(data.size())))
        return;
    // Kept only once load succeeded; a failed load drops both the bytes and the translator.
    data_ = std::move(data);
    translator_ = std::move(translator);
    QCoreApplication::installTranslator(translator_.get());
}

} // namespace ordinor
