#include "FileDialogs.h"

#include <QFileDialog>

namespace ordinor {

namespace {
FileDialogRecorder* active_recorder = nullptr;
} // namespace

FileDialogRecorder::FileDialogRecorder() {
    active_recorder = this;
}
FileDialogRecorder::~FileDialogRecorder() {
    active_recorder = nullptr;
}

QString FileDialogRecorder::Answer() {
    ++asked_;
    if (paths_.empty())
        return {};
    QString path = paths_.front();
    paths_.pop_front();
    return path;
}

QString FileDialogs::Open_File(QWidget* parent, const QString& caption, const QString& folder,
                               const QString& filter) {
    if (active_recorder)
        return active_recorder->Answer();
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString FileDialogs::Save_File(QWidget* parent, const QString& caption, const QString& proposed,
                               const QString& filter) {
    if (active_recorder)
        return active_recorder->Answer();
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

} // namespace ordinor
