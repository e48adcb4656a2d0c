#pragma once
#include "core/app/SharedState.h"

#include <QWidget>
#include <memory>

class QPushButton;
class QTimer;

namespace Ui {
class TFOrdinoreFirmWare;
}

namespace ordinor {

class LinkOpener;
class TFAbout;
class TFNew_Project;
class TFOpenConf;
class TFParGen2;
class TFDMXDefVal;
class TFBoot;
class Clock;
class EchoClient;
class ProgramRunner;
class HttpClient;
class TFSoftOptions;
class BackgroundVersionCheck;

// The home screen: the product title, the active configuration and the numbered workflow steps. It owns
// the state every dialog reads and creates the dialogs once, after its own start-up.
class TFOrdinoreFirmWare : public QWidget {
    Q_OBJECT
public:
    TFOrdinoreFirmWare(const AppFolders& folders, LinkOpener& links, QWidget* parent = nullptr);
    ~TFOrdinoreFirmWare() override;

    SharedState& State() { return state_; }
    QTimer* Timer_Update() const { return timer_update_; }
    TFAbout* About() const { return about_; }
    TFNew_Project* New_Project() const { return new_project_; }
    TFOpenConf* Open_Conf() const { return open_conf_; }
    TFParGen2* ParGen2() const { return par_gen2_; }
    TFDMXDefVal* DMX_Def_Val() const { return dmx_def_val_; }
    TFBoot* Boot() const { return boot_; }
    TFSoftOptions* Soft_Options() const { return soft_options_; }
    // The client the version checks use from now on (tests hand in a fake).
    void Set_Http_Client(HttpClient& http);

    void Btn_Click(QPushButton* button);
    void Create_New_Project();
    void Open_Project();
    // Compiles the active project's image into bin/bank.bin and opens the device update.
    void Update_Device();
    void Set_Lang();
    // Re-applies the texts of this window and of every dialog that takes its texts from the table.
    void Change_Language();
    void L_VeltraneClick();
    // Shows the options; on OK writes the settings file and switches the version check.
    void Show_Options();
    // Starts the check off the window thread; Version_Checked takes its answer.
    void Timer_UpdateTimer();
    void Version_Checked(bool newer);
    // The background check still waiting for the service (tests).
    bool Version_Check_Running() const;
    void LL_UpdateLinkClick(const QString& link);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const AppFolders& folders);
    void FormClose();
    // Writes the settings file; a failure is reported.
    void Save_Setting();
    void Switch_Timer_Update();
    void Create_Dialogs();
    void Arrange_Controls();
    void Place_Update_Notice();
    void Show_Active_Configuration();

    std::unique_ptr<Ui::TFOrdinoreFirmWare> ui;
    SharedState state_;
    LinkOpener& links_;
    QTimer* timer_update_ = nullptr;
    TFNew_Project* new_project_ = nullptr;
    TFOpenConf* open_conf_ = nullptr;
    TFAbout* about_ = nullptr;
    std::unique_ptr<EchoClient> echo_;
    std::unique_ptr<ProgramRunner> programs_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<HttpClient> own_http_;
    HttpClient* http_;
    TFSoftOptions* soft_options_ = nullptr;
    TFDMXDefVal* dmx_def_val_ = nullptr;
    TFBoot* boot_ = nullptr;
    TFParGen2* par_gen2_ = nullptr;
    // After the client it uses, so that it is gone (and its thread ended) before the client.
    std::unique_ptr<BackgroundVersionCheck> version_check_;
};

} // namespace ordinor
