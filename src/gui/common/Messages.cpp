/*
 * Sends each message box either to a real modal QMessageBox or, while a MessageRecorder exists,
 * into that recorder without blocking. The recorder stores itself in a file-wide pointer when
 * built and clears it when destroyed. Every Show_ and Ask_ call checks that pointer first. Record
 * appends the kind, the text and the parent window's frame, and questions take their answers from
 * the front of the recorder's queue.
 */
#include "Messages.h"

#include <QMessageBox>
#include <QWidget>

namespace ordinor {

namespace {
MessageRecorder* active_recorder = nullptr;

// An empty title lets Qt show the program's own name.
int Show_Box(QWidget* parent, QMessageBox::Icon icon, const QString& text,
             QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, QString(), text, buttons, parent);
    return box.exec();
}
} // namespace

void Messages::Record(MessageKind kind, QWidget* parent, const QString& text) {
    // A null parent records an empty rectangle; otherwise the frame of the parent's top-level
    // window, not of the widget itself.
    const QRect frame = parent ? parent->window()->frameGeometry() : QRect();
    // Reached only after the caller found active_recorder set.
    active_recorder->shown_.push_back({kind, text, frame});
}

MessageRecorder::MessageRecorder() {
    active_recorder = this;
}
MessageRecorder::~MessageRecorder() {
    active_recorder = nullptr;
}

void Messages::Show_Error(QWidget* parent, const QString& text) {
    if (active_recorder) {
        Record(MessageKind::Error, parent, text);
        return;
    }
    Show_Box(parent, QMessageBox::Critical, text, QMessageBox::Ok);
}

void Messages::Show_Warning(QWidget* parent, const QString& text) {
    if (active_recorder) {
        Record(MessageKind::Warning, parent, text);
        return;
    }
    Show_Box(parent, QMessageBox::Warning, text, QMessageBox::Ok);
}

void Messages::Show_Information(QWidget* parent, const QString& text) {
    if (active_recorder) {
        Record(MessageKind::Information, parent, text);
        return;
    }
    Show_Box(parent, QMessageBox::Information, text, QMessageBox::Ok);
}

bool Messages::Ask_Yes_No(QWidget* parent, const QString& text) {
    if (active_recorder) {
        // Recorded before the answer is taken, so a question shows up in Shown whichever way it is
        // answered.
        Record(MessageKind::Question, parent, text);
        if (active_recorder->answers_.empty())
            return false;
        bool yes = active_recorder->answers_.front();
        active_recorder->answers_.pop_front();
        return yes;
    }
    // Any result other than Yes counts as No.
    return Show_Box(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

} // namespace ordinor
