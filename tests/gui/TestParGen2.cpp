/*
 * Drives the communication settings dialog through its child widgets, found by object name, and
 * checks its first values, the bounds checks made at OK, the discard question on Cancel or close,
 * its keyboard, focus and wheel handling, and the bytes it writes to the active project's settings
 * file. Each test builds a fresh Program: a temporary application folder, a main window over it
 * and an active project "Hall" with no settings file yet. MessageRecorder records every message
 * the dialog shows, so tests assert on its kind and text, and Set_Next_Answer sets the reply to
 * the next question. Tests show the dialog without blocking, press OK or Cancel themselves, then
 * read the file back.
 */
#include "core/project/ProjectStore.h"
#include "gui/GuiTestMain.h"
#include "gui/GuiTestSupport.h"
#include "gui/app/UOrdinoreFirmWare.h"
#include "gui/common/CategoryPanel.h"
#include "gui/common/Messages.h"
#include "gui/editors/UParGen2.h"
#include "support/TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <fstream>

using namespace ordinor;
namespace fs = std::filesystem;

namespace {

// Reads a reference file from the ParGen subfolder of the fixtures folder. Binary mode keeps the
// stored line endings, so a comparison with the written settings file is byte for byte. A missing
// file leaves the stream failed and gives an empty string.
std::string Fixture(const char* name) {
    std::ifstream in(fs::path(ORDINOR_FIXTURES_DIR) / "ParGen" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Object names of the address octet edits, first to fourth. Row reads them in this order, and the
// tab and dot tests expect focus to move through them in the same order.
const char* const Address[] = {"E_ModbusTCPSlave_IP1", "E_ModbusTCPSlave_IP2", "E_ModbusTCPSlave_IP3",
                               "E_ModbusTCPSlave_IP4"};
// Subnet mask octets, in the same first-to-fourth order as Address.
const char* const Mask[] = {"E_ModbusTCPSlave_SM1", "E_ModbusTCPSlave_SM2", "E_ModbusTCPSlave_SM3",
                            "E_ModbusTCPSlave_SM4"};
// Gateway octets. The dialog checks and marks these only while the gateway box is ticked.
const char* const Gateway[] = {"E_ModbusTCPSlave_GAT1", "E_ModbusTCPSlave_GAT2", "E_ModbusTCPSlave_GAT3",
                               "E_ModbusTCPSlave_GAT4"};

} // namespace

// Each private slot runs as a separate Qt Test case and builds its own Program, so no dialog state
// or file carries over from one case to the next.
class TestParGen2 : public QObject {
    Q_OBJECT

    // The program with an active project "Hall" (no ParGen.xml yet) and its settings dialog.
    struct Program {
        // Declared first so it is destroyed last: the window and its project files live inside
        // this folder until the window is gone.
        test::TempFolder Folder;
        // Handed to the window by reference and declared before Window, so it outlives the window.
        test::RecordingLinkOpener Links;
        std::unique_ptr<TFOrdinoreFirmWare> Window;
        // Not owned by Program. It is taken from the window in the constructor and is usable only
        // while Window exists.
        TFParGen2* Dialog = nullptr;

        Program() {
            Window = std::make_unique<TFOrdinoreFirmWare>(AppFolders::From_Folder(Folder.Path()), Links);
            Dialog = Window->ParGen2();
            // The project's folder now exists, but its settings file does not. Tests that never
            // write one see what the dialog shows when no file is present.
            Use_Project("Hall");
        }
        void Use_Project(const std::string& name) {
            // The folder is created before activation, so State().Project.ParGen_File then names a
            // file inside this project. Calling it again switches File() to the new project.
            Create_Project(Window->State().Folders, name);
            Window->State().Project.Activate(Window->State().Folders, name);
        }
        fs::path File() const { return Window->State().Project.ParGen_File; }
        // Gives an empty string when no file exists, so a test that expects bytes fails instead of
        // passing on old content.
        std::string Read_File() const {
            std::ifstream in(File(), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        void Write_File(const std::string& bytes) const {
            // Truncates any earlier content. The temporary stream closes at the end of the
            // statement, so the bytes are on disk before the next Open loads them.
            std::ofstream(File(), std::ios::binary | std::ios::trunc) << bytes;
        }
        // Shows the dialog the way exec() does, without blocking, and makes it the active window.
        void Open() const {
            Dialog->show();
            Dialog->activateWindow();
            // Waiting for activation makes later key clicks and QApplication::focusWidget() refer
            // to the dialog's widgets.
            QVERIFY(QTest::qWaitForWindowActive(Dialog));
        }
        // Clicks the real button, so the dialog's own OK handling runs: validation, messages,
        // saving and closing.
        void Ok() const { QTest::mouseClick(Dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton); }
        // findChild gives null for a name with no matching child. Every name used here is expected
        // to exist.
        QLineEdit* Edit(const char* name) const { return Dialog->findChild<QLineEdit*>(name); }
        QString Text(const char* name) const { return Edit(name)->text(); }
        void Set(const char* name, const QString& text) const { Edit(name)->setText(text); }
        // The DMX direction list. Its texts include "OUT" and "IN".
        QComboBox* Direction() const { return Dialog->findChild<QComboBox*>("CB_DMX_DMX"); }
        QCheckBox* Box(const char* name) const { return Dialog->findChild<QCheckBox*>(name); }
        // The array-reference parameter accepts only four-name tables such as Address. Texts come
        // back in array order, e.g. {"192", "168", "0", "5"} before the first load.
        QStringList Row(const char* const (&names)[4]) const {
            QStringList row;
            for (const char* name : names)
                row << Text(name);
            return row;
        }
    };

private slots:
    // Checks the values set when the dialog is built, before it is ever opened. The channel count
    // here is 0, while opening with no file shows 512 (see the next test).
    void designValuesBeforeTheFirstLoad() {
        Program program;
        QCOMPARE(program.Direction()->currentText(), QString("OUT"));
        QCOMPARE(program.Text("E_DMX_ChannelNum"), QString("0"));
        const QStringList design = {"192", "168", "0", "5"};
        QCOMPARE(program.Row(Address), design);
        QCOMPARE(program.Row(Mask), design);
        QCOMPARE(program.Row(Gateway), design);
        QCOMPARE(program.Text("E_ModbusTCPSlave_Port"), QString("502"));
        QVERIFY(!program.Box("CB_ModbusTCPSlave_En_GAT")->isChecked());
        QVERIFY(!program.Box("CB_Modbus_TCP_Slave_MapDMX")->isChecked());
        QCOMPARE(program.Dialog->size(), QSize(460, 700));
        QCOMPARE(program.Dialog->windowTitle(), QString("Set Communication"));
        QCOMPARE(program.Dialog->findChild<CategoryPanel*>("CP_DMX")->Caption(), QString("1. DMX"));
        QCOMPARE(program.Dialog->findChild<CategoryPanel*>("CP_Modbus_TCP_Slave")->Caption(),
                 QString("2. Modbus TCP Slave"));
    }

    // Btn_Prm_Gen shows the dialog modally, so the click does not return until the dialog closes.
    // The zero-time timer fires inside that modal loop, records what is displayed and presses OK,
    // which ends the loop. Without the timer the click would wait for ever.
    void stepTwoOpensANewProjectWithTheDefaultsAndOkWritesExactlyThem() {
        MessageRecorder messages;
        Program program;
        QStringList shown;
        QTimer::singleShot(0, program.Dialog, [&] {
            shown << program.Direction()->currentText() << program.Text("E_DMX_ChannelNum")
                  << program.Row(Address).join('.') << program.Row(Mask).join('.')
                  << program.Row(Gateway).join('.') << program.Text("E_ModbusTCPSlave_Port");
            program.Ok();
        });
        QTest::mouseClick(program.Window->findChild<QPushButton*>("Btn_Prm_Gen"), Qt::LeftButton);
        QCOMPARE(shown, QStringList({"OUT", "512", "192.168.0.5", "255.255.255.0", "192.168.0.1", "502"}));
        QVERIFY(messages.Shown().empty());
        QVERIFY(!program.Dialog->isVisible());
        // Nothing was asked or reported, and the saved bytes equal the defaults fixture exactly.
        QCOMPARE(program.Read_File(), Fixture("defaults.xml"));
    }

    // For each case, one edit of a freshly opened dialog is set and OK is pressed. An accepted
    // value must appear in the file. A refused value gives exactly one error, leaves the dialog
    // open with the text as typed, and leaves the file as it was.
    void okChecksTheBoundsAndReportsOnlyTheCheckThatFailed() {
        struct Case {
            const char* Edit;
            QString Text;
            QString Message; // empty: accepted
        };
        const QString channels = "Error DMX!! Channel Number must be between 24 and 512";
        const QString port =
            "Error Modbus TCP Slave!! Port must be between 0 and 65535, and different from 10000";
        // The bounds are inclusive: 24 and 512 pass, 23 and 513 fail. Empty, non-numeric and
        // decimal text fail just as an out-of-range number does. Port 10000 is refused although it
        // lies inside 0 to 65535.
        const Case cases[] = {
            {"E_DMX_ChannelNum", "24", ""},
            {"E_DMX_ChannelNum", "512", ""},
            {"E_DMX_ChannelNum", "23", channels},
            {"E_DMX_ChannelNum", "513", channels},
            {"E_DMX_ChannelNum", "", channels},
            {"E_DMX_ChannelNum", "abc", channels},
            {"E_DMX_ChannelNum", "51.2", channels},
            {"E_ModbusTCPSlave_Port", "0", ""},
            {"E_ModbusTCPSlave_Port", "65535", ""},
            {"E_ModbusTCPSlave_Port", "10000", port},
            {"E_ModbusTCPSlave_Port", "65536", port},
            {"E_ModbusTCPSlave_Port", "-1", port},
            {"E_ModbusTCPSlave_SM3", "256",
             "Error Modbus TCP Slave!! SUBNET Mask 3 must be between 0 and 255"},
        };
        MessageRecorder messages;
        Program program;
        for (const Case& c : cases) {
            // The marker content lets refused cases prove nothing was written, and lets accepted
            // cases find their value in newly written content.
            program.Write_File("<Untouched/>");
            messages.Clear();
            program.Open();
            program.Set(c.Edit, c.Text);
            program.Ok();
            if (c.Message.isEmpty()) {
                QVERIFY2(messages.Shown().empty(), qPrintable(c.Text));
                QVERIFY(!program.Dialog->isVisible());
                // The value must stand alone between tags, e.g. ">24<" for the lowest channel
                // count.
                QVERIFY(program.Read_File().find(">" + c.Text.toStdString() + "<") != std::string::npos);
            } else {
                QCOMPARE(messages.Shown().size(), size_t(1));
                QCOMPARE(messages.Shown()[0].Kind, MessageKind::Error);
                QCOMPARE(messages.Shown()[0].Text, c.Message);
                QVERIFY2(program.Dialog->isVisible(), qPrintable(c.Text));
                QCOMPARE(program.Text(c.Edit), c.Text);
                QCOMPARE(program.Read_File(), std::string("<Untouched/>"));
                // done() closes the dialog directly, so the Cancel button's discard question never
                // appears and the recorder stays empty for the next case.
                program.Dialog->done(QDialog::Rejected); // closed, the edits dropped unasked
            }
        }
    }

    // Three fields are wrong at once. Each OK reports only the first failing check, in this order:
    // channel count, address octet 2, port. Four presses therefore give three errors, and the
    // fourth press saves.
    void afterTheFirstFailureIsMendedOkReportsTheNext() {
        MessageRecorder messages;
        Program program;
        program.Open();
        program.Set("E_ModbusTCPSlave_Port", "10000");
        program.Set("E_ModbusTCPSlave_IP2", "300");
        program.Set("E_DMX_ChannelNum", "5");
        program.Ok();
        program.Set("E_DMX_ChannelNum", "100");
        program.Ok();
        // "007" is within 0 to 255, and the file below shows it is saved as typed rather than as
        // 7.
        program.Set("E_ModbusTCPSlave_IP2", "007");
        program.Ok();
        program.Set("E_ModbusTCPSlave_Port", "1502");
        program.Ok();
        QCOMPARE(messages.Shown().size(), size_t(3));
        QCOMPARE(messages.Shown()[0].Text, QString("Error DMX!! Channel Number must be between 24 and 512"));
        QCOMPARE(messages.Shown()[1].Text,
                 QString("Error Modbus TCP Slave!! IP Address 2 must be between 0 and 255"));
        QVERIFY(messages.Shown()[2].Text.startsWith("Error Modbus TCP Slave!! Port"));
        QVERIFY(!program.Dialog->isVisible());
        QVERIFY(program.Read_File().find("<Modbus_TCP_Slave_IP2>007</Modbus_TCP_Slave_IP2>") !=
                std::string::npos);
    }

    // With the box ticked, gateway octet 1 (999) is reported and octet 2 ("abc") is not, because
    // only the first failure is shown. Once the box is unticked, OK passes and both texts are
    // saved unchanged.
    void gatewayOctetsAreCheckedOnlyWhileTickedButAlwaysSaved() {
        MessageRecorder messages;
        Program program;
        program.Open();
        program.Set("E_ModbusTCPSlave_GAT1", "999");
        program.Set("E_ModbusTCPSlave_GAT2", "abc");
        program.Box("CB_ModbusTCPSlave_En_GAT")->setChecked(true);
        program.Ok();
        QCOMPARE(messages.Shown().size(), size_t(1));
        QCOMPARE(messages.Shown()[0].Text,
                 QString("Error Modbus TCP Slave!! GATEWAY IP 1 must be between 0 and 255"));
        QVERIFY(program.Dialog->isVisible());

        program.Box("CB_ModbusTCPSlave_En_GAT")->setChecked(false);
        program.Ok();
        // The count is still 1, so the second OK added no message.
        QCOMPARE(messages.Shown().size(), size_t(1));
        const std::string file = program.Read_File();
        QVERIFY(file.find("<Modbus_TCP_Slave_GAT1>999</Modbus_TCP_Slave_GAT1>"
                          "<Modbus_TCP_Slave_GAT2>abc</Modbus_TCP_Slave_GAT2>") != std::string::npos);
        // The unticked gateway is saved as 0.
        QVERIFY(file.find("<Modbus_TCP_Slave_EN_GAT>0</Modbus_TCP_Slave_EN_GAT>") != std::string::npos);
    }

    // Starting in the fully selected first octet, "192" replaces the selection. Each dot moves
    // focus to the next octet with its text selected, so its digits replace the loaded value: the
    // third octet goes from "0" to "1".
    void aDotMovesToTheNextOctetAndIsNeverInserted() {
        Program program;
        program.Open();
        QLineEdit* first = program.Edit("E_ModbusTCPSlave_IP1");
        first->setFocus(Qt::TabFocusReason);
        // Focus given by Tab selects the whole text, which is why typed digits replace rather than
        // append.
        QCOMPARE(first->selectedText(), QString("192"));
        for (char key : std::string("192.168.1.20"))
            QTest::keyClick(QApplication::focusWidget(), key);
        QCOMPARE(program.Row(Address), QStringList({"192", "168", "1", "20"}));
        QCOMPARE(QApplication::focusWidget(), program.Edit("E_ModbusTCPSlave_IP4"));

        // Each row leads into the next one; the gateway's last octet leads nowhere.
        QTest::keyClick(program.Edit("E_ModbusTCPSlave_IP4"), '.');
        QCOMPARE(QApplication::focusWidget(), program.Edit("E_ModbusTCPSlave_SM1"));
        QTest::keyClick(program.Edit("E_ModbusTCPSlave_SM4"), '.');
        QCOMPARE(QApplication::focusWidget(), program.Edit("E_ModbusTCPSlave_GAT1"));
        QLineEdit* last = program.Edit("E_ModbusTCPSlave_GAT4");
        // Mouse focus selects nothing, so the cursor sits after the single character "1". A dot
        // typed there would show up in the text if it were inserted.
        last->setFocus(Qt::MouseFocusReason);
        last->setCursorPosition(1);
        QTest::keyClick(last, '.');
        QCOMPARE(last->text(), QString("1"));
        QCOMPARE(QApplication::focusWidget(), last);

        // The channel and port edits take a dot like any other character, and OK then refuses it.
        QLineEdit* port = program.Edit("E_ModbusTCPSlave_Port");
        port->setFocus(Qt::MouseFocusReason);
        // Cursor at the end of "502", so ".5" appends and gives "502.5".
        port->setCursorPosition(3);
        QTest::keyClicks(port, ".5");
        QCOMPARE(port->text(), QString("502.5"));
    }

    // Starting on the direction list, 19 Tab presses record each focused name. The 19 widgets are
    // 2 DMX, 4 address, 4 mask, the gateway box, 4 gateway, the port, the map box, OK and Cancel.
    // Focus then wraps back to the list.
    void tabWalksThePanelsInTheirOrder() {
        Program program;
        program.Open();
        QStringList order;
        program.Direction()->setFocus(Qt::TabFocusReason);
        // 19 matches the number of names in expected, so after the last press focus must be back
        // where it started.
        for (int i = 0; i < 19; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QStringList expected = {"CB_DMX_DMX", "E_DMX_ChannelNum"};
        expected << QStringList(std::begin(Address), std::end(Address))
                 << QStringList(std::begin(Mask), std::end(Mask)) << "CB_ModbusTCPSlave_En_GAT"
                 << QStringList(std::begin(Gateway), std::end(Gateway)) << "E_ModbusTCPSlave_Port"
                 << "CB_Modbus_TCP_Slave_MapDMX"
                 << "Btn_OK"
                 << "Btn_Cancel";
        QCOMPARE(order, expected);
        QCOMPARE(QApplication::focusWidget(), program.Direction());
        // Entered by Tab, an edit's whole text is selected so typing replaces it.
        QTest::keyClick(program.Direction(), Qt::Key_Tab);
        // After the file-less load the channel count is 512, and Tab selects all of it.
        QCOMPARE(program.Edit("E_DMX_ChannelNum")->selectedText(), QString("512"));
    }

    // The stored direction 5 matches no item of the list, so currentIndex is -1, and OK writes -1
    // back. The channel count 100 comes from the file as stored.
    void directionOutsideTheListSavesMinusOne() {
        Program program;
        program.Write_File("<Par_Gen><DMX_DMX>5</DMX_DMX><DMX_Num_Channels>100</DMX_Num_Channels></Par_Gen>");
        program.Open();
        QCOMPARE(program.Direction()->currentIndex(), -1);
        QCOMPARE(program.Text("E_DMX_ChannelNum"), QString("100"));
        program.Ok();
        // The saved file starts with the direction and then the channel count, so the tag order is
        // fixed.
        QVERIFY(program.Read_File().starts_with("<Par_Gen><DMX_DMX>-1</DMX_DMX><DMX_Num_Channels>100<"));
    }

    // The Cancel question is answered Yes and the edits are dropped. Reopening reloads the file:
    // port 1502, stored direction 0 shown as "IN", and the map box ticked. The channel count,
    // absent from the file, shows 512.
    void cancelThenReopenShowsTheFile() {
        MessageRecorder messages;
        // Queued before Cancel is pressed, because the question is asked inside the click.
        messages.Set_Next_Answer(true); // discard
        Program program;
        program.Write_File("<Par_Gen><DMX_DMX>0</DMX_DMX><Modbus_TCP_Slave_Port>1502</Modbus_TCP_Slave_Port>"
                           "<Modbus_TCP_Slave_DMX_Map>1</Modbus_TCP_Slave_DMX_Map></Par_Gen>");
        program.Open();
        program.Set("E_ModbusTCPSlave_Port", "600");
        program.Direction()->setCurrentIndex(1);
        program.Box("CB_Modbus_TCP_Slave_MapDMX")->setChecked(false);
        QTest::mouseClick(program.Dialog->findChild<QPushButton*>("Btn_Cancel"), Qt::LeftButton);
        QVERIFY(!program.Dialog->isVisible());
        QCOMPARE(messages.Shown().size(), size_t(1));
        program.Open();
        QCOMPARE(program.Text("E_ModbusTCPSlave_Port"), QString("1502"));
        QCOMPARE(program.Direction()->currentText(), QString("IN"));
        QVERIFY(program.Box("CB_Modbus_TCP_Slave_MapDMX")->isChecked());
        QCOMPARE(program.Text("E_DMX_ChannelNum"), QString("512"));
    }

    // Cancel and the window's close go through the same check. The question compares the fields
    // with their loaded values, not whether edits happened, so 512 → 24 → 512 asks nothing.
    // Without a net change the dialog simply closes. Otherwise the first attempt, answered No,
    // keeps it open, and the second, answered Yes, closes it.
    void cancelAfterAChangeAsksBeforeDiscardingIt() {
        struct Case {
            const char* Name;
            std::function<void(Program&)> Change; // empty: none
            bool Asked;
        };
        const Case cases[] = {
            {"nothing changed", {}, false},
            {"a text", [](Program& p) { p.Set("E_ModbusTCPSlave_Port", "1502"); }, true},
            {"the direction", [](Program& p) { p.Direction()->setCurrentIndex(0); }, true},
            {"a box", [](Program& p) { p.Box("CB_Modbus_TCP_Slave_MapDMX")->setChecked(true); }, true},
            {"changed and changed back",
             [](Program& p) {
                 p.Set("E_DMX_ChannelNum", "24");
                 p.Set("E_DMX_ChannelNum", "512");
             },
             false},
        };
        const auto cancel = [](Program& p) {
            QTest::mouseClick(p.Dialog->findChild<QPushButton*>("Btn_Cancel"), Qt::LeftButton);
        };
        const auto close_box = [](Program& p) { p.Dialog->close(); };
        // Every case runs once ending with Cancel and once ending with close().
        for (const auto& end :
             {std::function<void(Program&)>(cancel), std::function<void(Program&)>(close_box)}) {
            for (const Case& c : cases) {
                MessageRecorder messages;
                // A fresh program per case, so each starts without a settings file and with the
                // recorder's default answer.
                Program program;
                program.Open();
                if (c.Change)
                    c.Change(program);
                end(program); // answered No
                QCOMPARE(messages.Shown().size(), size_t(c.Asked ? 1 : 0));
                QCOMPARE(program.Dialog->isVisible(), c.Asked);
                if (!c.Asked)
                    continue;
                QCOMPARE(messages.Shown()[0].Kind, MessageKind::Question);
                QCOMPARE(messages.Shown()[0].Text, QString("Discard the changes?"));
                messages.Set_Next_Answer(true);
                end(program);
                QVERIFY2(!program.Dialog->isVisible(), c.Name);
                // Discarding never creates the settings file.
                QVERIFY(!fs::exists(program.File()));
            }
        }
        // Esc still does nothing at all, changed or not.
        MessageRecorder messages;
        Program program;
        program.Open();
        program.Set("E_ModbusTCPSlave_Port", "1502");
        QTest::keyClick(program.Edit("E_ModbusTCPSlave_Port"), Qt::Key_Escape);
        QVERIFY(messages.Shown().empty());
        QVERIFY(program.Dialog->isVisible());
    }

    // 10.0.0.7/255.255.255.0 cannot reach 192.168.1.1 directly: said while typing and at OK, yet saved.
    void aGatewayOutsideTheSubnetIsMarkedAndWarnedButSaved() {
        const QString why =
            "Warning Modbus TCP Slave!! The Gateway is outside the subnet of the IP Address and SubNet Mask";
        MessageRecorder messages;
        Program program;
        program.Open();
        const QStringList address = {"10", "0", "0", "7"}, gateway = {"192", "168", "1", "1"};
        for (int i = 0; i < 4; ++i) {
            program.Set(Address[i], address[i]);
            program.Set(Gateway[i], gateway[i]);
        }
        QLineEdit* octet = program.Edit(Gateway[2]);
        // Octets are set while the box is unticked, so no mark appears yet.
        QVERIFY2(octet->styleSheet().isEmpty(), "not while the gateway is off");
        program.Box("CB_ModbusTCPSlave_En_GAT")->setChecked(true);
        for (const char* name : Gateway) {
            QCOMPARE(program.Edit(name)->toolTip(), why);
            QVERIFY(!program.Edit(name)->styleSheet().isEmpty());
        }
        // Only the gateway octets carry the mark. The address octets keep an empty style sheet.
        QVERIFY(program.Edit(Address[0])->styleSheet().isEmpty());

        // Moving the address into the gateway's subnet clears the mark at once.
        program.Set(Address[0], "192");
        program.Set(Address[1], "168");
        program.Set(Address[2], "1");
        QCOMPARE(octet->toolTip(), QString("Insert Third byte of Default Gateway"));
        QVERIFY(octet->styleSheet().isEmpty());
        program.Set(Address[2], "0");
        QCOMPARE(octet->toolTip(), why);

        // The subnet warning is shown at OK but does not block: the dialog closes and the gateway
        // is saved.
        program.Ok();
        QCOMPARE(messages.Shown().size(), size_t(1));
        QCOMPARE(messages.Shown()[0].Kind, MessageKind::Warning);
        QCOMPARE(messages.Shown()[0].Text, why);
        QVERIFY(!program.Dialog->isVisible());
        QVERIFY(program.Read_File().find("<Modbus_TCP_Slave_GAT1>192</Modbus_TCP_Slave_GAT1>") !=
                std::string::npos);
    }

    // Esc and Return in an edit, and Enter on the focused OK button: none of these closes the
    // dialog, shows a message or writes a file.
    void escapeAndEnterDoNotCloseTheDialog() {
        MessageRecorder messages;
        Program program;
        program.Open();
        QTest::keyClick(program.Edit("E_DMX_ChannelNum"), Qt::Key_Escape);
        QTest::keyClick(program.Edit("E_DMX_ChannelNum"), Qt::Key_Return);
        QTest::keyClick(program.Dialog->findChild<QPushButton*>("Btn_OK"), Qt::Key_Enter);
        QVERIFY(program.Dialog->isVisible());
        QVERIFY(messages.Shown().empty());
        QVERIFY(!fs::exists(program.File()));
    }

    // Not the values of the project opened before: OK would write those into this one.
    void aDamagedFileIsReportedTakesTheDefaultsAndIsKeptAsBad() {
        // The first project is saved with port 1502, so the dialog holds non-default values when
        // the project changes.
        MessageRecorder messages;
        Program program;
        program.Open();
        program.Set("E_ModbusTCPSlave_Port", "1502");
        program.Ok();

        program.Use_Project("Damaged");
        const std::string damaged = "<Par_Gen>\n<DMX_DMX>0</DMX>";
        program.Write_File(damaged);
        program.Open();
        QCOMPARE(messages.Shown().size(), size_t(1));
        const QString report = messages.Shown()[0].Text;
        QVERIFY2(report.contains(QString::fromStdString(program.File().string())), qPrintable(report));
        QVERIFY2(report.contains("line 2"), qPrintable(report));
        // The defaults are shown, not the previous project's port 1502.
        QCOMPARE(program.Text("E_ModbusTCPSlave_Port"), QString("502"));
        QVERIFY(program.Dialog->isVisible());

        program.Ok();
        QVERIFY(!program.Dialog->isVisible());
        // OK writes the defaults, and the damaged bytes are kept unchanged beside the file with a
        // ".bad" suffix.
        QCOMPARE(program.Read_File(), Fixture("defaults.xml"));
        std::ifstream bad(program.File().string() + ".bad", std::ios::binary);
        QCOMPARE(std::string(std::istreambuf_iterator<char>(bad), {}), damaged);
    }

    void aSaveThatFailsIsReportedAndTheDialogStaysOpen() {
        MessageRecorder messages;
        Program program;
        program.Write_File("<Par_Gen/>");
        // Removing the owner's write permission makes the save fail. The message mentions
        // "read-only", the dialog stays open and the file keeps its content.
        fs::permissions(program.File(), fs::perms::owner_write, fs::perm_options::remove);
        program.Open();
        program.Ok();
        QCOMPARE(messages.Shown().size(), size_t(1));
        QVERIFY2(messages.Shown()[0].Text.contains("read-only"), qPrintable(messages.Shown()[0].Text));
        QVERIFY(program.Dialog->isVisible());
        QCOMPARE(program.Read_File(), std::string("<Par_Gen/>"));
    }

    // Validation runs on every edit: appending "9" to "192" gives 1929, above 255, so the error
    // becomes the tooltip and a style sheet is set. Backspace restores 192, the hint and an empty
    // style.
    void aFailingFieldIsMarkedAsItIsEdited() {
        Program program;
        program.Open();
        QLineEdit* octet = program.Edit("E_ModbusTCPSlave_IP1");
        QCOMPARE(octet->toolTip(), QString("Insert First byte of IP Address"));
        QTest::keyClicks(octet, "9");
        QCOMPARE(octet->text(), QString("1929"));
        QCOMPARE(octet->toolTip(),
                 QString("Error Modbus TCP Slave!! IP Address 1 must be between 0 and 255"));
        QVERIFY(!octet->styleSheet().isEmpty());
        QTest::keyClick(octet, Qt::Key_Backspace);
        QCOMPARE(octet->toolTip(), QString("Insert First byte of IP Address"));
        QVERIFY(octet->styleSheet().isEmpty());

        // Gateway octets are marked only while the gateway is ticked.
        QLineEdit* gateway = program.Edit("E_ModbusTCPSlave_GAT3");
        // Setting a gateway octet to "abc" while the box is unticked leaves it unmarked. Ticking
        // the box marks it at once with the gateway error.
        gateway->setText("abc");
        QVERIFY(gateway->styleSheet().isEmpty());
        program.Box("CB_ModbusTCPSlave_En_GAT")->setChecked(true);
        QCOMPARE(gateway->toolTip(),
                 QString("Error Modbus TCP Slave!! GATEWAY IP 3 must be between 0 and 255"));
    }

    // Shrinking the dialog to 220 high makes the scroll area CPG scroll. Each wheel event moves it
    // by exactly one notch whatever its delta. A notch is wheelScrollLines × singleStep, e.g. 3 ×
    // 20 = 60, capped at the maximum.
    void theWheelScrollsThePanelAreaByLinesWhateverTheDelta() {
        Program program;
        program.Open();
        program.Dialog->resize(460, 220);
        QCOMPARE(program.Dialog->width(), 460);
        // Lets the resize lay out the area, so the scroll bar's maximum is up to date before it is
        // checked.
        QApplication::processEvents();
        QScrollBar* bar = program.Dialog->findChild<QScrollArea*>("CPG")->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        const int notch = QApplication::wheelScrollLines() * bar->singleStep();

        const auto wheel = [](QWidget* target, int delta) {
            const QPointF inside(5, 5);
            // Only angleDelta carries the step. The pixel delta is zero, as for a mouse wheel.
            QWheelEvent event(inside, target->mapToGlobal(inside), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &event);
        };
        QComboBox* direction = program.Direction();
        wheel(direction, -30);
        // -30 is a quarter of a usual 120 step, yet it still scrolls one full notch down.
        QCOMPARE(bar->value(), std::min(notch, bar->maximum()));
        QCOMPARE(direction->currentText(), QString("OUT")); // the list under the mouse does not change
        wheel(program.Dialog->findChild<QScrollArea*>("CPG")->viewport(), 360);
        // +360 is three usual steps, and it only goes back to the top.
        QCOMPARE(bar->value(), 0);
        wheel(program.Dialog->findChild<QLabel*>("L_SW_Desc"), -120);
        // A wheel over this label, with the bar already at the top, leaves the bar at 0.
        QCOMPARE(bar->value(), 0);
    }

    // Clicking the header folds the panel to Header_Height and hides its edit, so the edit cannot
    // take focus. A second click shows it again.
    void aFoldedPanelTakesNoFocus() {
        Program program;
        program.Open();
        auto* panel = program.Dialog->findChild<CategoryPanel*>("CP_DMX");
        QTest::mouseClick(panel->Header(), Qt::LeftButton);
        QVERIFY(!panel->Is_Expanded());
        QCOMPARE(panel->height(), CategoryPanel::Header_Height);
        QVERIFY(!program.Edit("E_DMX_ChannelNum")->isVisible());
        QTest::mouseClick(panel->Header(), Qt::LeftButton);
        QVERIFY(program.Edit("E_DMX_ChannelNum")->isVisible());
    }

    // Three string table entries are changed and Change_Language re-texts the dialog. The label
    // and tooltip take the new texts, while the DMX panel caption stays "1. DMX".
    void aLanguageChangeRetextsAllButThePanelHeaders() {
        Program program;
        StringTable& strings = program.Window->State().Strings;
        strings.Set(1006, "Lichtbus");
        strings.Set(1009, "Kanalanzahl");
        strings.Set(1014, "Erstes Byte der Adresse");
        program.Window->Change_Language();
        QCOMPARE(program.Dialog->findChild<QLabel*>("L_DMX_ChannelNum")->text(), QString("Kanalanzahl"));
        QCOMPARE(program.Edit("E_ModbusTCPSlave_IP1")->toolTip(), QString("Erstes Byte der Adresse"));
        QCOMPARE(program.Dialog->findChild<CategoryPanel*>("CP_DMX")->Caption(), QString("1. DMX"));
    }
};

ORDINOR_GUI_TEST_MAIN(TestParGen2)
#include "TestParGen2.moc"
