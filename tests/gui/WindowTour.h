#pragma once
// The program started in one language from a program folder of its own, and a walk through every
// window the way the engineer opens them: each window is handed to a look-at function while it shows.
#include "core/app/AppFolders.h"
#include "core/editors/ParGenSettings.h"
#include "core/project/ProjectStore.h"
#include "core/options/HttpClient.h"
#include "gui/FakeModbus.h"
#include "gui/GuiTestSupport.h"
#include "gui/app/UAbout.h"
#include "gui/app/UOrdinoreFirmWare.h"
#include "gui/common/Messages.h"
#include "gui/editors/UDMXDefVal.h"
#include "gui/editors/UParGen2.h"
#include "gui/monitor/ChannelModel.h"
#include "gui/monitor/UDeviceMonitor.h"
#include "gui/monitor/UFindConverters.h"
#include "gui/options/USoftOptions.h"
#include "gui/project/UNew_Project.h"
#include "gui/project/UOpenConf.h"
#include "gui/update/UBoot.h"
#include "gui/venue/UVenue.h"
#include "gui/venue/UVenueSeries.h"
#include "gui/venue/VenueModel.h"
#include "support/TempFolder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ordinor::test {

class TourHttp final : public HttpClient {
public:
    HttpReply Get(const HttpRequest&, const std::function<void()>&) override { return reply; }
    HttpReply reply{true, 200, "VER. 0.000", ""};
};
inline const HttpReply Newer_Version{true, 200, "VER. 9.999", ""};
inline const HttpReply Same_Version{true, 200, "VER. 0.000", ""};

// A network of a few converters for the device search, answering from memory: nothing is sent.
struct TourNetwork {
    // Host, echo time in ms (none: no echo reply), Modbus port open.
    struct Device {
        std::string Host;
        std::optional<int> Echo_Ms;
        bool Modbus_Open;
    };
    std::vector<Device> Devices = {{"192.0.2.10", 2, true},
                                   {"192.0.2.11", 3, true},
                                   {"192.0.2.23", 1, false},
                                   {"192.0.2.40", std::nullopt, true}};
    // The workstation's own networks: loopback and a documentation network.
    std::vector<LocalNetwork> Networks = {{0x7F000001, 8}, {0xC0000207, 24}};

    const Device* Find(const std::string& host) const {
        const auto device =
            std::find_if(Devices.begin(), Devices.end(), [&](const Device& d) { return d.Host == host; });
        return device == Devices.end() ? nullptr : &*device;
    }

    class EchoFake final : public EchoClient {
    public:
        explicit EchoFake(const TourNetwork& network) : network_(network) {}
        std::size_t Echo(const std::string& host, std::string_view payload, int,
                         const std::function<void()>&) override {
            const Device* device = network_.Find(host);
            if (!device || !device->Echo_Ms)
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(*device->Echo_Ms));
            return payload.size();
        }

    private:
        const TourNetwork& network_;
    };

    class ModbusFake final : public ModbusClient {
    public:
        explicit ModbusFake(const TourNetwork& network) : network_(network) {}
        void Connect(const std::string& host, int, int) override {
            const Device* device = network_.Find(host);
            if (!device || !device->Modbus_Open)
                throw ModbusError(ModbusFailure::Refused, "Connection refused");
        }
        void Close() override {}
        bool Is_Connected() const override { return false; }
        std::vector<std::uint16_t> Read_Registers(RegisterKind, int, int) override { return {}; }
        void Write_Register(int, std::uint16_t) override {}
        void Write_Registers(int, const std::vector<std::uint16_t>&) override {}

    private:
        const TourNetwork& network_;
    };

    SearchClients Clients() const {
        return {[this] { return std::make_unique<EchoFake>(*this); },
                [this] { return std::make_unique<ModbusFake>(*this); }};
    }
};

inline std::vector<std::string> Shipped_Languages() {
    namespace fs = std::filesystem;
    std::vector<std::string> languages;
    for (const auto& entry : fs::directory_iterator(fs::path(ORDINOR_DATA_DIR) / "LANGUAGE")) {
        if (entry.path().extension() != ".lng")
            continue;
        const std::u8string name = entry.path().stem().u8string();
        languages.emplace_back(name.begin(), name.end());
    }
    std::sort(languages.begin(), languages.end());
    return languages;
}

// The shipped languages this run looks at: those ORDINOR_TEST_LANGUAGES names (comma-separated), or all.
inline std::vector<std::string> Languages_Under_Test() {
    std::vector<std::string> languages = Shipped_Languages();
    const QByteArray asked = qgetenv("ORDINOR_TEST_LANGUAGES");
    if (asked.isEmpty())
        return languages;
    const QList<QByteArray> names = asked.split(',');
    std::erase_if(languages, [&](const std::string& language) {
        return !names.contains(QByteArray::fromStdString(language));
    });
    return languages;
}

// What a tour hands over: the window, a name for messages and, for the windows worth a picture, the
// picture's file name (empty otherwise).
using LookAt = std::function<void(QWidget* window, const QString& name, const QString& shot)>;

struct TourProgram {
    TempFolder Folder;
    RecordingLinkOpener Links;
    TourHttp Http;
    TourNetwork Network;
    MessageRecorder Messages;
    // The converter the monitor shows: a fake, so the tour never leaves the machine.
    std::shared_ptr<FakeModbusDevice> Modbus = std::make_shared<FakeModbusDevice>();
    std::unique_ptr<TFOrdinoreFirmWare> Window;

    explicit TourProgram(const QString& language) {
        namespace fs = std::filesystem;
        fs::copy(fs::path(ORDINOR_DATA_DIR) / "LANGUAGE", Folder.Path() / "LANGUAGE",
                 fs::copy_options::recursive);
        Folder.Write("Ordinor.xml", "<Conf_Settings><lastlang><language>" + language.toStdString() +
                                        "</language></lastlang></Conf_Settings>");
        Window = std::make_unique<TFOrdinoreFirmWare>(AppFolders::From_Folder(Folder.Path()), Links);
        Window->Set_Http_Client(Http);
        Window->Set_Modbus_Factory(Factory_For(Modbus));
        // Levels across the range, so the bars show it.
        for (int address = 0; address < 256; ++address)
            Modbus->Set_Holding(
                address, static_cast<std::uint16_t>((address * 2 % 256) << 8 | (address * 2 + 1) % 256));
    }

    QPushButton* Button(QWidget* window, const char* name) const {
        return window->findChild<QPushButton*>(name);
    }

    // Opens `dialog` with a click on the main window's `button`, as the engineer does, runs `look`
    // while it is showing and closes it with its own Cancel (or reject). False if it never showed.
    bool While_Open(const char* button, QDialog* dialog, const std::function<void()>& look) {
        bool shown = false;
        QTimer::singleShot(0, dialog, [&] {
            shown = dialog->isVisible();
            look();
            if (dialog->isVisible())
                dialog->reject();
        });
        QTest::mouseClick(Button(Window.get(), button), Qt::LeftButton);
        return shown;
    }

    // Every window in turn, each state worth a look handed to `look`: the main window before and after
    // a project is made, with the new-version notice, every dialog with each options page, and the
    // device search before and after a search.
    void Visit_Every_Window(const LookAt& look) {
        TFOrdinoreFirmWare& main = *Window;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        look(&main, "main window, no configuration", {});

        // Step 1 for real: the new project becomes the one every other window works on.
        TFNew_Project* new_project = main.New_Project();
        QVERIFY(While_Open("Btn_New", new_project, [&] {
            look(new_project, "new configuration", "new-configuration");
            QTest::keyClicks(new_project->findChild<QLineEdit*>("E_New_Proj"), "Hall");
            QTest::mouseClick(Button(new_project, "Btn_OK"), Qt::LeftButton);
        }));
        QVERIFY(main.State().Project.Is_Active());
        look(&main, "main window", "main-window");

        // The timed check runs off the window thread; its answer arrives by a signal.
        Http.reply = Newer_Version;
        main.Timer_UpdateTimer();
        QTRY_VERIFY(!main.Version_Check_Running());
        look(&main, "main window, new version notice", "main-window-new-version");
        Http.reply = Same_Version;
        main.Timer_UpdateTimer();
        QTRY_VERIFY(!main.Version_Check_Running());
        main.Timer_Update()->stop();

        TFOpenConf* open = main.Open_Conf();
        QVERIFY(
            While_Open("Btn_Open", open, [&] { look(open, "open configuration", "open-configuration"); }));
        TFParGen2* communication = main.ParGen2();
        QVERIFY(While_Open("Btn_Prm_Gen", communication,
                           [&] { look(communication, "set communication", "set-communication"); }));
        TFDMXDefVal* dmx = main.DMX_Def_Val();
        QVERIFY(
            While_Open("Btn_DMX_Default", dmx, [&] { look(dmx, "DMX default value", "dmx-default-value"); }));
        TFBoot* update = main.Boot();
        QVERIFY(While_Open("Btn_CreateBin", update, [&] {
            look(update, "update device", "update-device");
            // As it stands once the update utility has ended (the tour starts no utility).
            auto* check = Button(update, "Btn_Check_Converter");
            check->show();
            look(update, "update device, utility ended", {});
            check->hide();
        }));

        // Made when opened: found while it shows, once it has read the converter.
        bool monitor_shown = false;
        QTimer::singleShot(0, &main, [&] {
            auto* monitor = main.findChild<TFDeviceMonitor*>();
            if (!monitor)
                return;
            monitor_shown = monitor->isVisible();
            QTRY_VERIFY(monitor->Channels()->Is_Known(monitor->Channels()->Channel_Count()));
            look(monitor, "device monitor", "device-monitor");
            monitor->reject();
        });
        QTest::mouseClick(Button(Window.get(), "Btn_Monitor"), Qt::LeftButton);
        QVERIFY(monitor_shown);

        TFSoftOptions* options = main.Soft_Options();
        QVERIFY(While_Open("Btn_Opz", options, [&] {
            auto* pages = options->findChild<QTabWidget*>("PC_Options");
            look(options, "options, language", "software-options");
            // The shipped languages fill more than one page: the second shows Previous instead of Next.
            QTest::mouseClick(Button(options, "Btn_Next"), Qt::LeftButton);
            look(options, "options, language, last page", {});
            pages->setCurrentIndex(1);
            look(options, "options, connection", "software-options-connection");
            Http.reply = Same_Version;
            options->Btn_Check_UpdateClick();
            look(options, "options, connection, no update", {});
            Http.reply = Newer_Version;
            options->Btn_Check_UpdateClick();
            look(options, "options, connection, new version", {});
            pages->setCurrentIndex(2);
            look(options, "options, software", "software-options-settings");
        }));
        TFAbout* about = main.About();
        QVERIFY(While_Open("Btn_Info", about, [&] { look(about, "about", "about"); }));

        // Made as the main window makes it, with the search's clients and the workstation's networks.
        TFFindConverters find(main.State(), Network.Clients(), Network.Networks, &main);
        SearchOptions quick;
        quick.Rate_Per_Second = 100000;
        find.Set_Search_Options(quick);
        find.show();
        QVERIFY(QTest::qWaitForWindowExposed(&find));
        look(&find, "find converters, before a search", {});
        auto* range = find.findChild<QComboBox*>("CB_Range");
        const QString offered = range->currentText();
        range->setEditText("192.0.0.0/16");
        find.Btn_SearchClick();
        look(&find, "find converters, range refused", {});
        range->setEditText(offered);
        find.Btn_SearchClick();
        QTRY_VERIFY(!find.Is_Searching());
        find.findChild<QTableWidget*>("SG_Found")->selectRow(0);
        look(&find, "find converters", "find-converters");
        find.reject();

        // The venue, last, since its projects would show in the windows above: Stage A and Stage B share
        // an address, an error; their images are missing, and Hall has no settings file, warnings.
        const AppFolders& folders = main.State().Folders;
        for (const char* name : {"Stage A", "Stage B"}) {
            Create_Project(folders, name);
            Save_ParGen_Settings(folders.Projects_Folder / name / "ParGen.xml", Default_ParGen_Settings(), false);
        }
        bool venue_shown = false;
        QTimer::singleShot(0, &main, [&] {
            auto* venue = main.findChild<TFVenue*>();
            if (!venue)
                return;
            venue_shown = venue->isVisible();
            QTRY_COMPARE(venue->Model()->rowCount(), 3);
            look(venue, "venue", "venue");
            QTimer::singleShot(0, venue, [&] {
                TFVenueSeries* series = venue->Series();
                look(series, "venue series", "venue-series");
                series->reject();
            });
            QTest::mouseClick(Button(venue, "Btn_Series"), Qt::LeftButton);
            venue->reject();
        });
        QTest::mouseClick(Button(Window.get(), "Btn_Venue"), Qt::LeftButton);
        QVERIFY(venue_shown);
    }

    // The texts of the message boxes the tour met; a tour that went as planned meets none.
    QStringList Messages_Shown() const {
        QStringList texts;
        for (const ShownMessage& message : Messages.Shown())
            texts << message.Text;
        return texts;
    }
};

// The window as the engineer sees it: an item view shows its scroll bars through queued calls, which
// here (no event loop around the click that opened the dialog) only run once the deferred deletions
// have been delivered.
inline void Settle(QWidget*) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace ordinor::test
