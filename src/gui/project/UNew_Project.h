#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFNew_Project;
}

namespace ordinor {

struct SharedState;

// Asks for the name of a new project, creates its folder and makes it the active project.
class TFNew_Project : public QDialog {
    Q_OBJECT
public:
    TFNew_Project(SharedState& state, QWidget* parent = nullptr);
    ~TFNew_Project() override;

    void FormShow();
    void Btn_OKClick();
    void Set_Lang();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TFNew_Project> ui;
    SharedState& state_;
};

} // namespace ordinor
