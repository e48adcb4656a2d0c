#pragma once
#include "core/app/SharedState.h"
#include "gui/monitor/MonitorEntries.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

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
class ToolkitTranslations;

// The home screen: the product title, the active configuration and the numbered workflow steps. It owns
// the state every dialog reads and creates the dialogs once, after its own start-up: right after its
// first paint, so that the window shows without waiting for them, or earlier when anything needs one.
class TFOrdinoreFirmWare : public QWidget {
    Q_OBJECT
public:
    TFOrdinoreFirmWare(const AppFolders& folders, LinkOpener& links, QWidget* parent = nullptr);
    ~TFOrdinoreFirmWare() override;

    SharedState& State() { return state_; }
    QTimer* Timer_Update() const { return timer_update_; }
    // Each dialog through these, which create all of them first if that has not happened yet.
    TFAbout* About();
    TFNew_Project* New_Project();
    TFOpenConf* Open_Conf();
    TFParGen2* ParGen2();
    TFDMXDefVal* DMX_Def_Val();
    TFBoot* Boot();
    TFSoftOptions* Soft_Options();
    // The client the version checks use from now on (tests hand in a fake).
    void Set_Http_Client(HttpClient& http);

    // How the device monitor reaches the converter, and the converter search (tests hand in fakes).
    void Set_Modbus_Factory(ModbusFactory factory) { modbus_factory_ = std::move(factory); }
    void Set_Converter_Search(ConverterSearch search) { converter_search_ = std::move(search); }

    void Btn_Click(QPushButton* button);
    void Create_New_Project();
    void Open_Project();
    // Compiles the active project's image into bin/bank.bin and opens the device update.
    // With `address`, the update dialog opens on that address instead of the remembered one.
    void Update_Device(const std::optional<std::string>& address = {});
    // The monitor on the active project's converter, or on the given address and port.
    void Open_Device_Monitor(QWidget* parent, const std::optional<std::string>& address = {},
                             std::optional<int> port = {});
    // Searches, and takes the converter chosen into the monitor or into the update.
    void Find_Converters();
    // Every project at once; a project chosen there becomes the active one.
    void Open_Venue();
    void Set_Lang();
    // Re-applies the texts of this window and of every dialog that takes its texts from the table.
    void Change_Language();
    // Switches Qt's own texts to `language`, whose table is loaded, then Change_Language.
    void Apply_Language(const std::string& language);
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
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const AppFolders& folders);
    void FormClose();
    // Writes the settings file; a failure is reported.
    void Save_Setting();
    void Switch_Timer_Update();
    // All dialogs in start-up order, once; later calls do nothing.
    void Create_Dialogs();
    void Arrange_Controls();
    // Below the workflow, where no step stands: the search, the monitor and the venue, with their
    // shortcuts.
    void Add_Converter_Entries();
    void Place_Converter_Entries();
    void Place_Update_Notice();
    void Show_Active_Configuration();
    // Makes the named project the active one, as Open Configuration does.
    void Activate_Project(const std::string& name);

    std::unique_ptr<Ui::TFOrdinoreFirmWare> ui;
    SharedState state_;
    std::unique_ptr<ToolkitTranslations> toolkit_texts_;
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
    QPushButton* btn_find_converters_ = nullptr;
    QPushButton* btn_monitor_ = nullptr;
    QPushButton* btn_venue_ = nullptr;
    ModbusFactory modbus_factory_;
    ConverterSearch converter_search_;
    // After the client it uses, so that it is gone (and its thread ended) before the client.
    std::unique_ptr<BackgroundVersionCheck> version_check_;
};

} // namespace ordinor
