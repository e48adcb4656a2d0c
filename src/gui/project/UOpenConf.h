#pragma once
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TFOpenConf;
}

namespace ordinor {

struct SharedState;

// Lists the project folders and returns the chosen name in Name_Conf; it changes nothing itself.
class TFOpenConf : public QDialog {
    Q_OBJECT
public:
    TFOpenConf(const SharedState& state, QWidget* parent = nullptr);
    ~TFOpenConf() override;

    void FormShow();
    void Load_Existing_Configuration();
    void ListBox1Click();
    void Set_Lang();

    std::vector<std::string> SL; // the names found at the last showing, in listing order
    std::string Name_Conf;       // the result, read by the main window after OK

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TFOpenConf> ui;
    const SharedState& state_;
};

} // namespace ordinor
