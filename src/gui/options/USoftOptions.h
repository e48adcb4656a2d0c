#pragma once
#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <string>

class QLabel;

namespace Ui {
class TFSoftOptions;
}

namespace ordinor {

struct SharedState;
class HttpClient;
class LinkOpener;

// The language, the internet use and update check, and the table options. Works on copies: the settings
// change only with OK, while a confirmed language re-texts every window at once.
class TFSoftOptions : public QDialog {
    Q_OBJECT
public:
    // `change_language` re-texts every window (the main window's Change_Language).
    TFSoftOptions(SharedState& state, HttpClient& http, LinkOpener& links,
                  std::function<void()> change_language, QWidget* parent = nullptr);
    ~TFSoftOptions() override;

    int Show_Page = 1;
    QStringList SL_Languages;
    QString Language_In_Use;

    void Set_Http_Client(HttpClient& http) { http_ = &http; }

    void Set_Lang();
    void FormShow();
    void Create_Lang_List();
    void Update_Lang_Page(int Num_Page);
    void Btn_NextClick(bool next);
    void LangClick(int slot); // 1 to 6
    void Update_CheckBox();
    void Btn_OKClick();
    bool Check_Version();
    void Btn_Check_UpdateClick();
    void LL_Check_UpdateLinkClick(const QString& link);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Write_Page_Texts(int Num_Page);

    std::unique_ptr<Ui::TFSoftOptions> ui;
    SharedState& state_;
    HttpClient* http_;
    LinkOpener& links_;
    std::function<void()> change_language_;
    // Why the last check could not be made at all; empty when it could.
    std::string client_unavailable_;
    std::array<QLabel*, 6> pictures_{};
    std::array<QLabel*, 6> names_{};
};

} // namespace ordinor
