#pragma once
#include "core/update/EchoCheck.h"

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLineEdit;

namespace Ui {
class TFBoot;
}

namespace ordinor {

struct SharedState;
class Clock;
class EchoClient;
class ProgramRunner;
class StringTable;
struct UtilityLaunch;

// Checks that the converter answers at the address the engineer gives, writes the update utility's
// parameter file and runs the utility. Stays open after an update.
class TFBoot : public QDialog {
    Q_OBJECT
public:
    TFBoot(SharedState& state, EchoClient& echo, ProgramRunner& programs, Clock& clock,
           QWidget* parent = nullptr);
    ~TFBoot() override;

    // Variant of the dialog; the main window sets 1 (update over Ethernet), the only one there is.
    int Form_Type = 1;
    // What the last echo reply said (see PingResult).
    int ping_res = 0;
    // The last update choice, kept until the program ends.
    int Remembered_Option = 0;
    bool Remembered_Read_Back = true;

    // The echo client, program runner and clock to use from now on (tests hand in fakes).
    void Set_Services(EchoClient& echo, ProgramRunner& programs, Clock& clock);
    // Opens the device monitor over `parent`: on the project's address, or on `address` when given.
    using Monitor_Opener = std::function<void(QWidget* parent, const std::optional<std::string>& address)>;
    void Set_Monitor_Opener(Monitor_Opener opener) { open_monitor_ = std::move(opener); }
    // The next showing offers this address instead of the remembered one.
    void Preset_Address(const std::string& address) { preset_address_ = address; }

    void FormShow();
    void Set_Lang();
    bool Send_Ping();
    void Btn_UpdateClick();
    void Compile_XML_Parameter();
    // Once the update utility has ended: the monitor on the converter just updated.
    void Btn_Check_ConverterClick();
    // Says which file the chosen update lacks, and allows Execute only when nothing is missing.
    void Refresh_Update_Files();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<std::string, 4> Address_Boxes() const;
    void Show_Checking(const std::string& address, int seconds);
    // A message about the device at `address`, naming it.
    QString About_Address(const QString& text, const std::string& address) const;
    // Which utility file was looked for and what is missing to start it.
    static QString Utility_Missing_Text(const StringTable& strings, const UtilityLaunch& launch);

    std::unique_ptr<Ui::TFBoot> ui;
    SharedState& state_;
    EchoClient* echo_;
    ProgramRunner* programs_;
    Clock* clock_;
    std::array<QLineEdit*, 4> boxes_{};
    // Why the last check could not be made, when it could not.
    std::optional<EchoError> echo_failure_;
    Monitor_Opener open_monitor_;
    std::optional<std::string> preset_address_;
    // Where the last update that ran to its end went, and whether it wrote the configuration.
    std::string updated_address_;
    bool configuration_written_ = false;
};

} // namespace ordinor
