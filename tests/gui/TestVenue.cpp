// The venue window on a small PROJECTS folder: edits in place with their checks, undo and redo, Save,
// the discard question, a row opened as the active project, sorting and filtering, compiling.
#include "core/app/AppFolders.h"
#include "core/editors/ParGenSettings.h"
#include "core/image/ConfigImage.h"
#include "core/lang/StringTable.h"
#include "core/project/ProjectStore.h"
#include "core/venue/VenueRules.h"
#include "gui/GuiTestMain.h"
#include "gui/GuiTestSupport.h"
#include "gui/app/UOrdinoreFirmWare.h"
#include "gui/common/FileDialogs.h"
#include "gui/common/Messages.h"
#include "gui/venue/UVenue.h"
#include "gui/venue/UVenueSeries.h"
#include "gui/venue/VenueModel.h"
#include "support/TempFolder.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

using namespace ordinor;
namespace fs = std::filesystem;

namespace {

constexpr int Not_Address_Text = 1376;
constexpr int Discard_Text = 1060;

// A program folder whose PROJECTS holds Alpha (192.168.0.10), Beta (.11) and Gamma (.12), each
// configured, and the venue window on it, read and shown.
struct Venue {
    test::TempFolder Folder;
    AppFolders Folders = AppFolders::From_Folder(Folder.Path());
    StringTable Strings;
    MessageRecorder Messages;
    std::unique_ptr<TFVenue> Window;

    Venue() {
        Folders.Create_Folders();
        Strings.Fill_Default_Strings();
        for (const auto& [name, last] : {std::pair{"Alpha", "10"}, {"Beta", "11"}, {"Gamma", "12"}}) {
            ParGenSettings settings = Default_ParGen_Settings();
            settings.Edit(ParGenEdit::IP4) = last;
            Add_Project(name, settings);
        }
    }
    void Add_Project(const std::string& name, const ParGenSettings& settings) const {
        Create_Project(Folders, name);
        Save_ParGen_Settings(ParGen_File(name), settings, false);
    }
    fs::path ParGen_File(const std::string& name) const {
        return Folders.Projects_Folder / name / "ParGen.xml";
    }
    ParGenSettings Stored(const std::string& name) const { return Read_ParGen_Settings(ParGen_File(name)); }

    void Open() {
        Window = std::make_unique<TFVenue>(Folders, Strings);
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        QTRY_VERIFY(!Window->Model()->Rows().empty());
    }
    QTableView* Table() const { return Window->findChild<QTableView*>("ACG_Venue"); }
    QPushButton* Button(const char* name) const { return Window->findChild<QPushButton*>(name); }
    int Row_Of(const std::string& name) const {
        const auto& rows = Window->Model()->Rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].Name == name)
                return static_cast<int>(i);
        return -1;
    }
    // The cell as the view shows it (through the sorting proxy).
    QModelIndex Cell(const std::string& name, int column) const {
        return Window->Proxy()->mapFromSource(Window->Model()->index(Row_Of(name), column));
    }
    QString Shown(const std::string& name, int column) const { return Cell(name, column).data().toString(); }
    // Types into the cell's editor and commits it with Enter, as the engineer does.
    void Type_Into(const std::string& name, int column, const QString& text) const {
        QTableView* table = Table();
        const QModelIndex cell = Cell(name, column);
        table->setCurrentIndex(cell);
        table->edit(cell);
        auto* editor = table->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    QStringList Messages_Shown() const {
        QStringList texts;
        for (const ShownMessage& message : Messages.Shown())
            texts << message.Text;
        return texts;
    }
};

} // namespace

class TestVenue : public QObject {
    Q_OBJECT

private slots:
    // A typed address that makes two converters share one: the problem shows on both rows in red and in
    // the status line, goes with undo and comes back with redo; Save writes only the edited project.
    void anEditIsCheckedUndoneRedoneAndSaved() {
        Venue venue;
        venue.Open();
        const std::string alpha_before = venue.Folder.Read(venue.ParGen_File("Alpha"));
        auto* status = venue.Window->findChild<QLabel*>("L_Status");
        QVERIFY2(status->text().contains(venue.Strings[1372].c_str() + QString("0")),
                 qPrintable(status->text()));

        venue.Type_Into("Beta", VenueModel::Address_Column, "192.168.0.10");
        QCOMPARE(venue.Shown("Beta", VenueModel::Address_Column), QString("192.168.0.10"));
        const auto same_address = [&](const std::string& name) {
            return venue.Cell(name, VenueModel::Problems_Column).data(VenueModel::Severity_Role).toInt() ==
                       2 &&
                   venue.Shown(name, VenueModel::Problems_Column)
                       .contains(QString::fromStdString(venue.Strings[1300]).trimmed());
        };
        QVERIFY(same_address("Alpha"));
        QVERIFY(same_address("Beta"));
        QVERIFY(!same_address("Gamma"));
        QVERIFY(venue.Cell("Beta", VenueModel::Problems_Column).data(Qt::ForegroundRole).isValid());
        QVERIFY2(status->text().contains(venue.Strings[1372].c_str() + QString("1")),
                 qPrintable(status->text()));
        QVERIFY(venue.Window->Changed());
        QVERIFY(venue.Button("Btn_Save")->isEnabled());

        QTest::keyClick(venue.Table(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(venue.Shown("Beta", VenueModel::Address_Column), QString("192.168.0.11"));
        QVERIFY(!same_address("Alpha"));
        QVERIFY(!venue.Window->Changed());
        QTest::mouseClick(venue.Button("Btn_Redo"), Qt::LeftButton);
        QCOMPARE(venue.Shown("Beta", VenueModel::Address_Column), QString("192.168.0.10"));
        QTest::keyClick(venue.Table(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(venue.Table(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(same_address("Beta"));

        QTest::mouseClick(venue.Button("Btn_Save"), Qt::LeftButton);
        QVERIFY2(venue.Messages.Shown().empty(), qPrintable(venue.Messages_Shown().join('\n')));
        QCOMPARE(venue.Stored("Beta").Edit(ParGenEdit::IP4), std::string("10"));
        QCOMPARE(venue.Folder.Read(venue.ParGen_File("Alpha")), alpha_before);
        QVERIFY(!venue.Window->Changed());
        QVERIFY(!venue.Button("Btn_Save")->isEnabled());
        // Saved edits close without a question.
        venue.Window->reject();
        QVERIFY(venue.Messages.Shown().empty());
        QVERIFY(!venue.Window->isVisible());
    }

    void anAcceptedEditSetsItsField_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("field"); // a ParGenEdit
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("gateway_on");
        QTest::newRow("address") << int(VenueModel::Address_Column) << " 10.1.2.3 " << int(ParGenEdit::IP1)
                                 << "10" << false;
        QTest::newRow("mask") << int(VenueModel::Mask_Column) << "255.255.0.0" << int(ParGenEdit::SM3) << "0"
                              << false;
        QTest::newRow("gateway set") << int(VenueModel::Gateway_Column) << "192.168.0.254"
                                     << int(ParGenEdit::GAT4) << "254" << true;
        // The stored octets stay behind an emptied gateway: ticking it again in Set Communication shows them.
        QTest::newRow("gateway emptied")
            << int(VenueModel::Gateway_Column) << "" << int(ParGenEdit::GAT1) << "192" << false;
        QTest::newRow("port") << int(VenueModel::Port_Column) << "503" << int(ParGenEdit::Port) << "503"
                              << false;
        QTest::newRow("channels") << int(VenueModel::Channels_Column) << "64"
                                  << int(ParGenEdit::DMX_Num_Channels) << "64" << false;
    }

    void anAcceptedEditSetsItsField() {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(int, field);
        QFETCH(QString, stored);
        QFETCH(bool, gateway_on);
        Venue venue;
        ParGenSettings with_gateway = Default_ParGen_Settings();
        with_gateway.Edit(ParGenEdit::IP4) = "20";
        with_gateway.EN_GAT = typed.isEmpty(); // on only where the edit turns it off
        venue.Add_Project("Delta", with_gateway);
        venue.Open();

        QVERIFY(venue.Window->Model()->setData(venue.Window->Model()->index(venue.Row_Of("Delta"), column),
                                               typed, Qt::EditRole));
        const ParGenSettings& now = venue.Window->Model()->Rows()[venue.Row_Of("Delta")].Settings;
        QCOMPARE(QString::fromStdString(now.Edit(static_cast<ParGenEdit>(field))), stored);
        QCOMPARE(now.EN_GAT, gateway_on);
        QCOMPARE(venue.Window->Undo_Stack()->count(), 1);
        QVERIFY(venue.Messages.Shown().empty());
    }

    // What Set Communication refuses is refused here with its message, and the row stays as it was.
    void aRefusedEditShowsTheMessageAndIsNotTaken_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("failing"); // the ParGenEdit whose check gives the message
        QTest::addColumn<QString>("failing_text");
        QTest::newRow("octet out of range")
            << int(VenueModel::Address_Column) << "192.168.300.1" << int(ParGenEdit::IP3) << "300";
        QTest::newRow("mask octet not a number")
            << int(VenueModel::Mask_Column) << "255.x.255.0" << int(ParGenEdit::SM2) << "x";
        QTest::newRow("gateway octet out of range")
            << int(VenueModel::Gateway_Column) << "10.0.0.256" << int(ParGenEdit::GAT4) << "256";
        QTest::newRow("reserved port")
            << int(VenueModel::Port_Column) << "10000" << int(ParGenEdit::Port) << "10000";
        QTest::newRow("no channels") << int(VenueModel::Channels_Column) << "0"
                                     << int(ParGenEdit::DMX_Num_Channels) << "0";
        // Each number passes, the whole is no address: the venue's own message, with the text typed.
        QTest::newRow("three octets")
            << int(VenueModel::Address_Column) << "192.168.1" << int(ParGenEdit::IP1) << "";
        QTest::newRow("leading zero")
            << int(VenueModel::Address_Column) << "192.168.010.1" << int(ParGenEdit::IP1) << "";
    }

    void aRefusedEditShowsTheMessageAndIsNotTaken() {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(int, failing);
        QFETCH(QString, failing_text);
        Venue venue;
        venue.Open();
        const ParGenSettings before = venue.Window->Model()->Rows()[venue.Row_Of("Beta")].Settings;
        const QString shown_before = venue.Shown("Beta", column);

        venue.Type_Into("Beta", column, typed);

        QString expected = QString::fromStdString(venue.Strings[Not_Address_Text]) + typed;
        if (!failing_text.isEmpty()) {
            const std::optional<int> message =
                Check_ParGen_Edit(static_cast<ParGenEdit>(failing), failing_text.toStdString(), true);
            QVERIFY(message);
            expected = QString::fromStdString(venue.Strings[*message]);
        }
        QTRY_COMPARE(venue.Messages_Shown(), QStringList{expected});
        QCOMPARE(venue.Messages.Shown()[0].Kind, MessageKind::Error);
        QVERIFY(venue.Window->Model()->Rows()[venue.Row_Of("Beta")].Settings == before);
        QCOMPARE(venue.Shown("Beta", column), shown_before);
        QCOMPARE(venue.Window->Undo_Stack()->count(), 0);
        QVERIFY(!venue.Window->Changed());
    }

    // Closing with edits asks first, No as the default: No keeps the window and the edits, Yes closes
    // it and leaves the files as they were.
    void closingWithEditsAsksTheDiscardQuestion() {
        Venue venue;
        venue.Open();
        const std::string beta_before = venue.Folder.Read(venue.ParGen_File("Beta"));
        venue.Type_Into("Beta", VenueModel::Port_Column, "503");
        QVERIFY(venue.Window->Changed());

        venue.Window->reject(); // no answer queued: No
        QCOMPARE(venue.Messages_Shown(), QStringList{QString::fromStdString(venue.Strings[Discard_Text])});
        QCOMPARE(venue.Messages.Shown()[0].Kind, MessageKind::Question);
        QVERIFY(venue.Window->isVisible());
        QVERIFY(venue.Window->Changed());

        venue.Messages.Set_Next_Answer(true);
        QTest::keyClick(venue.Window.get(), Qt::Key_Escape);
        QCOMPARE(venue.Messages.Shown().size(), std::size_t(2));
        QVERIFY(!venue.Window->isVisible());
        QCOMPARE(venue.Window->result(), int(QDialog::Rejected));
        QCOMPARE(venue.Folder.Read(venue.ParGen_File("Beta")), beta_before);
    }

    // A save that fails is reported through the general error report and loses nothing: the edit stays
    // and saves once the cause is gone.
    void aFailedSaveKeepsTheEdits() {
        Venue venue;
        venue.Open();
        venue.Type_Into("Gamma", VenueModel::Channels_Column, "100");
        // A folder where the file goes cannot be replaced by it, whoever runs the test.
        fs::remove(venue.ParGen_File("Gamma"));
        fs::create_directory(venue.ParGen_File("Gamma"));

        venue.Window->Btn_SaveClick();
        QCOMPARE(venue.Messages.Shown().size(), std::size_t(1));
        QCOMPARE(venue.Messages.Shown()[0].Kind, MessageKind::Error);
        QVERIFY(venue.Window->Changed());
        QCOMPARE(venue.Shown("Gamma", VenueModel::Channels_Column), QString("100"));

        fs::remove(venue.ParGen_File("Gamma"));
        venue.Window->Btn_SaveClick();
        QCOMPARE(venue.Messages.Shown().size(), std::size_t(1));
        QCOMPARE(venue.Stored("Gamma").Edit(ParGenEdit::DMX_Num_Channels), std::string("100"));
        QVERIFY(!venue.Window->Changed());
    }

    // From the main window: the venue's button, a row chosen with Open, and that project is the active
    // one, as Open Configuration makes it; with unsaved edits the discard question comes first.
    void aRowOpensAsTheActiveProject() {
        test::TempFolder folder;
        test::RecordingLinkOpener links;
        MessageRecorder messages;
        TFOrdinoreFirmWare main(AppFolders::From_Folder(folder.Path()), links);
        for (const char* name : {"Alpha", "Beta"})
            Create_Project(main.State().Folders, name);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        bool asked_first = false;
        bool shown = false;
        const auto look = [&](TFVenue* venue) {
            QTRY_COMPARE(venue->Model()->rowCount(), 2);
            const QModelIndex beta = venue->Proxy()->index(1, VenueModel::Name_Column);
            QCOMPARE(beta.data().toString(), QString("Beta"));
            // An edit first: Open asks, No keeps the window.
            QVERIFY(venue->Model()->setData(venue->Model()->index(0, VenueModel::Port_Column), "600",
                                            Qt::EditRole));
            auto* table = venue->findChild<QTableView*>("ACG_Venue");
            table->setCurrentIndex(beta);
            QTest::mouseClick(venue->findChild<QPushButton*>("Btn_Open"), Qt::LeftButton);
            asked_first = messages.Shown().size() == 1 && venue->isVisible();
            messages.Set_Next_Answer(true);
            // A double-click on the name does the same.
            const QRect cell = table->visualRect(beta);
            // The view takes a double-click only on the cell the press before it was on.
            QTest::mousePress(table->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        };
        QTimer::singleShot(0, &main, [&] {
            auto* venue = main.findChild<TFVenue*>();
            shown = venue && venue->isVisible();
            if (!shown)
                return;
            look(venue);
            // Whatever failed above, the window must not stay open.
            if (main.findChild<TFVenue*>() && venue->isVisible())
                venue->done(QDialog::Rejected);
        });
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTest::keyClick(&main, Qt::Key_E, Qt::ControlModifier);

        QVERIFY(shown);
        QVERIFY(asked_first);
        QCOMPARE(messages.Shown().size(), std::size_t(2));
        QCOMPARE(main.State().Project.Project_Name, std::string("Beta"));
        QCOMPARE(main.State().Project.Project_Folder, main.State().Folders.Projects_Folder / "Beta");
        QVERIFY(main.findChild<QLabel*>("L_Name_Conf_L2")->text().contains("Beta"));
        QVERIFY(!main.findChild<TFVenue*>());
    }

    // Sorting goes by value (addresses as numbers, not as text) and the filter finds a text in any column.
    void sortingAndFilteringGoByWhatTheCellsMean() {
        Venue venue;
        ParGenSettings far = Default_ParGen_Settings();
        far.Edit(ParGenEdit::IP4) = "9";
        venue.Add_Project("Delta", far);
        venue.Open();
        QSortFilterProxyModel* proxy = venue.Window->Proxy();
        venue.Table()->sortByColumn(VenueModel::Address_Column, Qt::AscendingOrder);
        QStringList order;
        for (int row = 0; row < proxy->rowCount(); ++row)
            order << proxy->index(row, VenueModel::Name_Column).data().toString();
        // As text, ".10" would come before ".9".
        QCOMPARE(order, QStringList({"Delta", "Alpha", "Beta", "Gamma"}));

        venue.Window->findChild<QLineEdit*>("E_Filter")->setText("0.12");
        QCOMPARE(proxy->rowCount(), 1);
        QCOMPARE(proxy->index(0, VenueModel::Name_Column).data().toString(), QString("Gamma"));
        venue.Window->findChild<QLineEdit*>("E_Filter")->setText("DELTA");
        QCOMPARE(proxy->rowCount(), 1);
    }

    // A project whose file cannot be read is a row of its own with the reason, in red, not editable.
    void anUnreadableProjectShowsItsError() {
        Venue venue;
        Create_Project(venue.Folders, "Broken");
        venue.Folder.Write(venue.ParGen_File("Broken"), "<Par_Gen><IP1>1");
        venue.Open();
        const QModelIndex problems = venue.Cell("Broken", VenueModel::Problems_Column);
        const std::string& error = venue.Window->Model()->Rows()[venue.Row_Of("Broken")].Error;
        QVERIFY(!error.empty());
        QVERIFY2(problems.data().toString().contains(QString::fromStdString(error)),
                 qPrintable(problems.data().toString()));
        QCOMPARE(problems.data(VenueModel::Severity_Role).toInt(), 2);
        QVERIFY(!(venue.Cell("Broken", VenueModel::Address_Column).flags() & Qt::ItemIsEditable));
    }

    // Compile writes every image; the image column says so once the venue is read again.
    void compilingWritesTheImages() {
        Venue venue;
        venue.Open();
        QCOMPARE(venue.Shown("Alpha", VenueModel::Image_Column), QString::fromStdString(venue.Strings[1326]));
        QTest::mouseClick(venue.Button("Btn_Compile"), Qt::LeftButton);
        QVERIFY2(venue.Messages.Shown().empty(), qPrintable(venue.Messages_Shown().join('\n')));
        for (const char* name : {"Alpha", "Beta", "Gamma"}) {
            QVERIFY(fs::is_regular_file(venue.Folders.Projects_Folder / name / "bin" / "bank.bin"));
            QCOMPARE(venue.Shown(name, VenueModel::Image_Column),
                     QString::fromStdString(venue.Strings[1325]));
        }
    }

    // Export and import: the sheet written, changed outside and read back changes the projects it names.
    void anExportedSheetImportsBack() {
        Venue venue;
        venue.Open();
        FileDialogRecorder files;
        const QString sheet = QString::fromStdString((venue.Folder.Path() / "venue.csv").string());
        files.Set_Next_Path(sheet);
        venue.Window->Btn_ExportClick();
        std::string text = venue.Folder.Read("venue.csv");
        const std::size_t gamma = text.find("192.168.0.12");
        QVERIFY(gamma != std::string::npos);
        text.replace(gamma, 12, "192.168.0.99");
        venue.Folder.Write("venue.csv", text);

        files.Set_Next_Path(sheet);
        venue.Window->Btn_ImportClick();
        QVERIFY2(venue.Messages.Shown().empty(), qPrintable(venue.Messages_Shown().join('\n')));
        QCOMPARE(venue.Stored("Gamma").Edit(ParGenEdit::IP4), std::string("99"));
        QCOMPARE(venue.Shown("Gamma", VenueModel::Address_Column), QString("192.168.0.99"));
    }

    // A series from the Series dialog: a refusal is shown over the dialog, which keeps what was typed
    // and writes nothing; a good one writes the projects and the sheet shows them.
    void aSeriesIsRefusedWholeOrWritten() {
        Venue venue;
        venue.Open();
        TFVenueSeries* series = venue.Window->Series();
        bool refused_kept_open = false;
        QTimer::singleShot(0, series, [&] {
            auto* template_box = series->findChild<QComboBox*>("CB_Template");
            template_box->setCurrentIndex(template_box->findText("Alpha"));
            series->findChild<QLineEdit*>("E_Pattern")->setText("Bar ##");
            series->findChild<QSpinBox*>("SE_Count")->setValue(2);
            // .12 is Gamma's and is skipped; .255 is the subnet's broadcast address.
            series->findChild<QLineEdit*>("E_First")->setText("192.168.0.254");
            series->Btn_OKClick();
            refused_kept_open = series->isVisible();
            series->findChild<QLineEdit*>("E_First")->setText("192.168.0.11");
            series->Btn_OKClick();
        });
        venue.Window->Btn_SeriesClick();
        QVERIFY(refused_kept_open);
        QCOMPARE(venue.Messages_Shown(),
                 QStringList{QString::fromStdString(venue.Strings[1346]) + "192.168.0.255"});
        QVERIFY(!series->isVisible());
        // .11 is Beta's and .12 Gamma's: the series takes .13 and .14.
        QCOMPARE(venue.Stored("Bar 01").Edit(ParGenEdit::IP4), std::string("13"));
        QCOMPARE(venue.Stored("Bar 02").Edit(ParGenEdit::IP4), std::string("14"));
        QCOMPARE(venue.Shown("Bar 02", VenueModel::Address_Column), QString("192.168.0.14"));
    }

    // An import whose second line is bad is refused with the line and writes nothing.
    void aRefusedImportNamesTheLineAndWritesNothing() {
        Venue venue;
        venue.Open();
        const ParGenSettings before = venue.Stored("Alpha");
        venue.Folder.Write("venue.csv", "Name,Address,Mask,Gateway,Port,Direction,Channels,Map\r\n"
                                        "Alpha,192.168.0.50,255.255.255.0,,502,OUT,512,0\r\n"
                                        "Delta,192.168.0.51,255.255.255.0,,70000,OUT,512,0\r\n");
        FileDialogRecorder files;
        files.Set_Next_Path(QString::fromStdString((venue.Folder.Path() / "venue.csv").string()));
        venue.Window->Btn_ImportClick();
        const QStringList shown = venue.Messages_Shown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith("Line 3: "), qPrintable(shown[0]));
        QVERIFY2(shown[0].endsWith("Port \"70000\""), qPrintable(shown[0]));
        QVERIFY(venue.Stored("Alpha") == before);
        QVERIFY(!fs::exists(venue.Folders.Projects_Folder / "Delta"));
    }
};

ORDINOR_GUI_TEST_MAIN(TestVenue)
#include "TestVenue.moc"
