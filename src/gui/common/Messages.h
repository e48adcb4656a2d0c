#pragma once
// The one seam every message box goes through. The program shows real modal message boxes; tests
// install a recorder that keeps what would have been shown and answers from a queue, without blocking.
#include <QRect>
#include <QString>
#include <deque>
#include <vector>

class QWidget;

namespace ordinor {

enum class MessageKind { Error, Warning, Information, Question };

struct ShownMessage {
    MessageKind Kind;
    QString Text;
    // Where the box's parent window stood when it was shown: a real box opens centred over it.
    QRect Parent_Frame;
};

class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // The answer to the next question; questions without a queued answer are answered No.
    void Set_Next_Answer(bool yes) { answers_.push_back(yes); }
    const std::vector<ShownMessage>& Shown() const { return shown_; }
    void Clear() { shown_.clear(); }

private:
    friend class Messages;
    std::vector<ShownMessage> shown_;
    std::deque<bool> answers_;
};

class Messages {
public:
    // Error icon, one OK button.
    static void Show_Error(QWidget* parent, const QString& text);
    // Warning icon, one OK button.
    static void Show_Warning(QWidget* parent, const QString& text);
    static void Show_Information(QWidget* parent, const QString& text);
    // Yes and No buttons; true for Yes.
    static bool Ask_Yes_No(QWidget* parent, const QString& text);

private:
    static void Record(MessageKind kind, QWidget* parent, const QString& text);
};

} // namespace ordinor
