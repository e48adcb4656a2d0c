// Every edit of every dialog fed with what users and pasted text can hold: the defined message, and
// nothing written.
#include "core/project/ProjectStore.h"
#include "core/update/EchoCheck.h"
#include "core/update/IpAddress.h"
#include "core/update/ProgramRunner.h"
#include "core/update/UpdateParameters.h"
#include "gui/GuiTestMain.h"
#include "gui/GuiTestSupport.h"
#include "gui/app/UOrdinoreFirmWare.h"
#include "gui/common/Messages.h"
#include "gui/editors/DmxTableModel.h"
#include "gui/editors/UDMXDefVal.h"
#include "gui/editors/UParGen2.h"
#include "gui/project/UNew_Project.h"
#include "gui/update/UBoot.h"
#include "support/TempFolder.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace ordinor;
namespace fs = std::filesystem;

namespace {

// 1 << 20 = 1048576 digits: far beyond any int as a number, and a text of about a megabyte for the
// free-text fields.
const QString Megabyte(1 << 20, QChar('7'));

// Texts no numeric field may accept, whatever its range.
struct BadText {
    const char* Name;
    QString Text;
};
// Each of these texts is refused by every numeric field tested below; each test then appends its
// own range edges. "beyond int" has 20 digits, more than 2147483647 and more than the 19 digits of
// the largest 64-bit value.
const BadText Bad_Texts[] = {
    {"empty", ""},
    {"blanks", "   "},
    {"1 MB of digits", Megabyte},
    {"control characters", QString("1\x01") + QChar(0x7F)},
    {"tab", "1\t2"},
    {"non-ASCII letters", QString::fromUtf8("\xC3\xBC\xC3\x9F")},
    {"non-ASCII digits", QString::fromUtf8("\xD9\xA3")},
    {"sign only", "-"},
    {"fraction", "1.5"},
    {"hexadecimal", "0x10"},
    {"beyond int", "99999999999999999999"},
};

// Sleep_Ms only adds to now, so any wait loop in the dialog ends at once in real time: after two
// Sleep_Ms(500) calls, Tick_Ms returns 1000.
class FakeClock final : public Clock {
public:
    std::int64_t Tick_Ms() override { return now; }
    void Sleep_Ms(int milliseconds) override { now += milliseconds; }
    std::int64_t now = 0;
};

// Answers any usable address at once and refuses the others as the real client does, before sending.
class AddressCheckingEcho final : public EchoClient {
public:
    // A host that Split_IP_Address does not accept throws before any answer. Any other host gets 8
    // data bytes back, which is nonzero, so the device counts as answering.
    std::size_t Echo(const std::string& host, std::string_view, int, const std::function<void()>&) override {
        if (!Split_IP_Address(host).Accepted)
            throw EchoError("\"" + host + "\" is no IPv4 address");
        return 8;
    }
};

// Starts nothing; it counts the start and reports the program as ended.
class NoRunner final : public ProgramRunner {
public:
    ProgramEnd Start_Program(const fs::path&, const std::string&, int, const std::function<void()>&,
                             std::string&, int) override {
        ++started;
        return ProgramEnd::Ended;
    }
    int started = 0;
};

// Members are destroyed in reverse order, so Folder goes last, after the window that works in it.
struct Program {
    test::TempFolder Folder;
    test::RecordingLinkOpener Links;
    std::unique_ptr<TFOrdinoreFirmWare> Window;
    FakeClock Clock;
    AddressCheckingEcho Echo;
    NoRunner Runner;

    // The boot dialog gets its fakes and the project "Hall" is activated, so that the project's
    // file paths used below exist.
    Program() {
        Window = std::make_unique<TFOrdinoreFirmWare>(AppFolders::From_Folder(Folder.Path()), Links);
        Window->Boot()->Set_Services(Echo, Runner, Clock);
        Create_Project(Window->State().Folders, "Hall");
        Window->State().Project.Activate(Window->State().Folders, "Hall");
    }
    // The tests remove these files before each try and check afterwards whether the try wrote
    // them.
    const ActiveProject& Project() const { return Window->State().Project; }
};

// QVERIFY returns only from this function, so a failure here is reported but the calling test
// keeps running.
template <class Dialog> void Open(Dialog* dialog) {
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
}

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT

private slots:
    // For each field, every bad text is tried, then the range edges Min-1, Min, Max and Max+1. For
    // example, E_DMX_ChannelNum refuses 23, accepts 24 and 512, and refuses 513; the port refuses
    // -1 and 65536.
    void communicationSettings() {
        struct Field {
            const char* Edit;
            int Min, Max;
            QString Message;
        };
        const QString octet = " must be between 0 and 255";
        const Field fields[] = {
            {"E_DMX_ChannelNum", 24, 512, "Error DMX!! Channel Number must be between 24 and 512"},
            {"E_ModbusTCPSlave_IP1", 0, 255, "Error Modbus TCP Slave!! IP Address 1" + octet},
            {"E_ModbusTCPSlave_IP2", 0, 255, "Error Modbus TCP Slave!! IP Address 2" + octet},
            {"E_ModbusTCPSlave_IP3", 0, 255, "Error Modbus TCP Slave!! IP Address 3" + octet},
            {"E_ModbusTCPSlave_IP4", 0, 255, "Error Modbus TCP Slave!! IP Address 4" + octet},
            {"E_ModbusTCPSlave_SM1", 0, 255, "Error Modbus TCP Slave!! SUBNET Mask 1" + octet},
            {"E_ModbusTCPSlave_SM2", 0, 255, "Error Modbus TCP Slave!! SUBNET Mask 2" + octet},
            {"E_ModbusTCPSlave_SM3", 0, 255, "Error Modbus TCP Slave!! SUBNET Mask 3" + octet},
            {"E_ModbusTCPSlave_SM4", 0, 255, "Error Modbus TCP Slave!! SUBNET Mask 4" + octet},
            {"E_ModbusTCPSlave_GAT1", 0, 255, "Error Modbus TCP Slave!! GATEWAY IP 1" + octet},
            {"E_ModbusTCPSlave_GAT2", 0, 255, "Error Modbus TCP Slave!! GATEWAY IP 2" + octet},
            {"E_ModbusTCPSlave_GAT3", 0, 255, "Error Modbus TCP Slave!! GATEWAY IP 3" + octet},
            {"E_ModbusTCPSlave_GAT4", 0, 255, "Error Modbus TCP Slave!! GATEWAY IP 4" + octet},
            {"E_ModbusTCPSlave_Port", 0, 65535,
             "Error Modbus TCP Slave!! Port must be between 0 and 65535, and different from 10000"},
        };
        MessageRecorder messages;
        Program program;
        TFParGen2* dialog = program.Window->ParGen2();
        for (const Field& field : fields) {
            std::vector<std::pair<QString, bool>> inputs; // text, accepted
            for (const BadText& bad : Bad_Texts)
                inputs.emplace_back(bad.Text, false);
            inputs.emplace_back(QString::number(field.Min - 1), false);
            inputs.emplace_back(QString::number(field.Min), true);
            inputs.emplace_back(QString::number(field.Max), true);
            inputs.emplace_back(QString::number(field.Max + 1), false);
            for (const auto& [text, accepted] : inputs) {
                // The file is removed first, so its existence afterwards proves that this very try
                // wrote it.
                std::filesystem::remove(program.Project().ParGen_File);
                messages.Clear();
                Open(dialog);
                // The same box is ticked for every field and text, so all tries run with one
                // setting.
                dialog->findChild<QCheckBox*>("CB_ModbusTCPSlave_En_GAT")->setChecked(true);
                dialog->findChild<QLineEdit*>(field.Edit)->setText(text);
                dialog->Btn_OKClick();
                // Only the first 20 characters go into the report, so the megabyte text does not
                // flood a failure message.
                const QString what = QString(field.Edit) + " \"" + text.left(20) + "\"";
                if (accepted) {
                    // A gateway outside the new subnet is only warned about.
                    for (const ShownMessage& shown : messages.Shown())
                        QVERIFY2(shown.Kind == MessageKind::Warning, qPrintable(what + ": " + shown.Text));
                    QVERIFY2(fs::exists(program.Project().ParGen_File), qPrintable(what));
                    continue;
                }
                // A refused try must show exactly one message, the field's own text, write no file
                // and leave the dialog open.
                QCOMPARE(messages.Shown().size(), size_t(1));
                QVERIFY2(messages.Shown()[0].Text == field.Message,
                         qPrintable(what + ": " + messages.Shown()[0].Text));
                QVERIFY2(!fs::exists(program.Project().ParGen_File), qPrintable(what));
                QVERIFY(dialog->isVisible());
                dialog->done(QDialog::Rejected); // closed, the edits dropped unasked
            }
        }
    }

    // Row index 99 is the 100th row, hence "row 100" in the expected message. The value column
    // must accept 0 through 255 and refuse -1 and 256.
    void dmxDefaultValues() {
        MessageRecorder messages;
        Program program;
        TFDMXDefVal* dialog = program.Window->DMX_Def_Val();
        std::vector<std::pair<QString, bool>> inputs;
        for (const BadText& bad : Bad_Texts)
            inputs.emplace_back(bad.Text, false);
        inputs.insert(inputs.end(), {{"-1", false}, {"0", true}, {"255", true}, {"256", false}});
        for (const auto& [text, accepted] : inputs) {
            std::filesystem::remove(program.Project().DMX_Default_File);
            messages.Clear();
            Open(dialog);
            QAbstractItemModel* model = dialog->Model();
            model->setData(model->index(99, 1), text, Qt::EditRole);
            // Mnemonics are free text: none of these is refused there.
            model->setData(model->index(99, 2), text, Qt::EditRole);
            dialog->Btn_OKClick();
            const QString what = "\"" + text.left(20) + "\"";
            if (accepted) {
                QVERIFY2(messages.Shown().empty(), qPrintable(what));
                QVERIFY2(fs::exists(program.Project().DMX_Default_File), qPrintable(what));
                continue;
            }
            QCOMPARE(messages.Shown().size(), size_t(1));
            QCOMPARE(messages.Shown()[0].Text,
                     QString("Error row 100!! Default Value must be between 0 and 255"));
            QVERIFY2(!fs::exists(program.Project().DMX_Default_File), qPrintable(what));
            dialog->done(QDialog::Rejected); // closed, the edits dropped unasked
        }
    }

    // Each text is saved, then the dialog is reopened and the text read back. The list covers the
    // megabyte text, a tab, non-ASCII letters, the characters < & " ' > and blanks only; each must
    // come back exactly as it was.
    void aMnemonicOfAnyTextSurvivesTheSave() {
        MessageRecorder messages;
        Program program;
        TFDMXDefVal* dialog = program.Window->DMX_Def_Val();
        const QString texts[] = {Megabyte, QString("tab\there"),
                                 QString::fromUtf8("B\xC3\xBChne \xE2\x80\x9Elinks\xE2\x80\x9C"), "<&\"'>",
                                 "   "};
        for (const QString& text : texts) {
            Open(dialog);
            dialog->Model()->setData(dialog->Model()->index(0, 2), text, Qt::EditRole);
            dialog->Btn_OKClick();
            QVERIFY(messages.Shown().empty());
            Open(dialog);
            QCOMPARE(dialog->Model()->index(0, 2).data().toString(), text);
            dialog->reject();
        }
    }

    void newProjectNames() {
        struct Case {
            QString Name;
            QString Message; // empty: created
        };
        const Case cases[] = {
            {"", "Error! Name Project is not valid"},
            // Refused by the system as too long, and said so.
            {Megabyte, "Error! The project folder's path is too long for the system"},
            {"a/b", "Error! Name project is not valid"},
            {"..", "Error! Name project is not valid"},
            {QString::fromUtf8("B\xC3\xBChne S\xC3\xBC"
                               "d"),
             ""},
        };
        MessageRecorder messages;
        Program program;
        TFNew_Project* dialog = program.Window->New_Project();
        for (const Case& c : cases) {
            messages.Clear();
            // std::distance over a directory iterator counts the entries in PROJECTS; a created
            // project adds exactly one.
            const auto before = std::distance(fs::directory_iterator(program.Folder.Path() / "PROJECTS"), {});
            Open(dialog);
            dialog->findChild<QLineEdit*>("E_New_Proj")->setText(c.Name);
            dialog->Btn_OKClick();
            const auto after = std::distance(fs::directory_iterator(program.Folder.Path() / "PROJECTS"), {});
            if (c.Message.isEmpty()) {
                QVERIFY(messages.Shown().empty());
                QCOMPARE(after, before + 1);
                continue;
            }
            QCOMPARE(messages.Shown().size(), size_t(1));
            QCOMPARE(messages.Shown()[0].Text, c.Message);
            QCOMPARE(after, before);
            dialog->reject();
        }
    }

    // Each input is tried in each of the four boxes while the other three hold "1". For example,
    // "256" in box 2 gives the address 1.256.1.1. The entry " 010 " shows that blanks and a
    // leading zero are accepted.
    void deviceAddressBoxes() {
        MessageRecorder messages;
        Program program;
        TFBoot* dialog = program.Window->Boot();
        const fs::path parameter_file = program.Folder.Path() / "Ethernet_Update.xml";
        // The utility beside the program, so that an accepted address goes all the way to its start.
        program.Folder.Write(Update_Utility_File(program.Folder.Path()).filename(), "utility");
        std::vector<std::pair<QString, bool>> inputs;
        for (const BadText& bad : Bad_Texts)
            inputs.emplace_back(bad.Text, false);
        inputs.insert(inputs.end(),
                      {{"-1", false}, {"0", true}, {"255", true}, {"256", false}, {" 010 ", true}});
        for (int box = 1; box <= 4; ++box) {
            for (const auto& [text, accepted] : inputs) {
                fs::remove(parameter_file);
                messages.Clear();
                Open(dialog);
                for (int other = 1; other <= 4; ++other)
                    dialog->findChild<QLineEdit*>(QString("E_IP%1").arg(other))
                        ->setText(other == box ? text : "1");
                // An accepted address goes through AddressCheckingEcho and then on to NoRunner,
                // which is why the parameter file must exist afterwards.
                dialog->Btn_UpdateClick();
                const QString what = QString("box %1 \"%2\"").arg(box).arg(text.left(20));
                if (accepted) {
                    QVERIFY2(messages.Shown().empty(), qPrintable(what));
                    QVERIFY2(fs::exists(parameter_file), qPrintable(what));
                    continue;
                }
                QCOMPARE(messages.Shown().size(), size_t(1));
                // The boxes are read back from the dialog after the click, and the message has to
                // show them joined with dots.
                QStringList boxes;
                for (int other = 1; other <= 4; ++other)
                    boxes << dialog->findChild<QLineEdit*>(QString("E_IP%1").arg(other))->text();
                QVERIFY2(messages.Shown()[0].Text ==
                             "Error!!! Check the Ip Address\nAddress: " + boxes.join('.'),
                         qPrintable(what));
                QVERIFY2(!fs::exists(parameter_file), qPrintable(what));
                dialog->reject();
            }
        }
    }
};

// Registers the test with the runner when the runner is being built; otherwise it provides this
// program's main().
ORDINOR_GUI_TEST_MAIN(TestBadInput)
#include "TestBadInput.moc"
