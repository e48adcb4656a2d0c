#pragma once
// The one seam every file chooser goes through, like Messages for message boxes: the program shows the
// desktop's dialogs, or Qt's own when the program speaks another language than the desktop (the
// desktop's would speak the system's); tests install a recorder that answers from a queue without
// blocking.
#include <QString>
#include <deque>

class QWidget;

namespace ordinor {

class FileDialogRecorder {
public:
    FileDialogRecorder();
    ~FileDialogRecorder();
    FileDialogRecorder(const FileDialogRecorder&) = delete;
    FileDialogRecorder& operator=(const FileDialogRecorder&) = delete;

    // The path the next chooser returns; an empty text, or none queued, stands for Cancel.
    void Set_Next_Path(const QString& path) { paths_.push_back(path); }
    int Asked() const { return asked_; }
    // Whether the last chooser asked for would have been the desktop's own.
    bool Last_Was_Desktops() const { return last_was_desktops_; }
    // What the chooser answers now.
    QString Answer(bool desktops);

private:
    std::deque<QString> paths_;
    int asked_ = 0;
    bool last_was_desktops_ = false;
};

class FileDialogs {
public:
    // The chosen file, or an empty text when the user cancelled.
    static QString Open_File(QWidget* parent, const QString& caption, const QString& folder,
                             const QString& filter);
    static QString Save_File(QWidget* parent, const QString& caption, const QString& proposed,
                             const QString& filter);
};

} // namespace ordinor
