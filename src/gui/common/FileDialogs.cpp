/*
 * Routes every open and save chooser through one place. Each call first decides whether the
 * desktop's chooser would speak the program's language. It then either hands the request to a
 * recorder a test installed, or opens Qt's static chooser, which is native only when the languages
 * match. The recorder stores itself in a file-wide pointer when built and clears it when
 * destroyed, so it answers every chooser in between from its queue of paths.
 */
#include "FileDialogs.h"

#include "ToolkitTranslations.h"

#include <QFileDialog>
#include <QLocale>

namespace ordinor {

namespace {
FileDialogRecorder* active_recorder = nullptr;

// The desktop's chooser speaks the language the user chose for the system; Qt's own speaks the program's,
// through Qt's translation.
bool Desktop_Speaks_Program_Language() {
    const QStringList system = QLocale::system().uiLanguages();
    // Only the first of the system's interface languages counts; an empty list falls back to "C".
    QLocale::Language language = QLocale(system.value(0, QStringLiteral("C"))).language();
    // The plain "C" locale of a bare system speaks English.
    if (language == QLocale::C)
        language = QLocale::English;
    // Compared by language alone, so a system in "pt_BR" and a program in "pt" count as the same.
    return language == QLocale(ToolkitTranslations::Program_Locale()).language();
}

QFileDialog::Options Chooser_Options(bool desktops) {
    // An empty option set lets Qt use the platform's own chooser.
    return desktops ? QFileDialog::Options() : QFileDialog::DontUseNativeDialog;
}
} // namespace

FileDialogRecorder::FileDialogRecorder() {
    active_recorder = this;
}
FileDialogRecorder::~FileDialogRecorder() {
    active_recorder = nullptr;
}

// The count and the chooser kind are noted even when nothing is queued, so a test can check that a
// cancelled chooser was asked for.
QString FileDialogRecorder::Answer(bool desktops) {
    ++asked_;
    last_was_desktops_ = desktops;
    if (paths_.empty())
        return {};
    QString path = paths_.front();
    paths_.pop_front();
    return path;
}

QString FileDialogs::Open_File(QWidget* parent, const QString& caption, const QString& folder,
                               const QString& filter) {
    // Decided before the recorder check, so a test still learns which chooser the program would
    // have shown.
    const bool desktops = Desktop_Speaks_Program_Language();
    if (active_recorder)
        return active_recorder->Answer(desktops);
    return QFileDialog::getOpenFileName(parent, caption, folder, filter, nullptr, Chooser_Options(desktops));
}

QString FileDialogs::Save_File(QWidget* parent, const QString& caption, const QString& proposed,
                               const QString& filter) {
    const bool desktops = Desktop_Speaks_Program_Language();
    if (active_recorder)
        return active_recorder->Answer(desktops);
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter, nullptr, Chooser_Options(desktops));
}

} // namespace ordinor
