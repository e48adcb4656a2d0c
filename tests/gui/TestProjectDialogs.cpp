/*
 * Tests the new-project and open-project dialogs that the main window shows modally from Btn_New
 * and Btn_Open. Since those clicks block, helpers queue zero-time timers that type a name or press
 * OK from inside the dialog's loop. Each test builds a Program over a fresh temporary folder whose
 * PROJECTS subfolder holds one folder per project. Assertions cover the files created, the
 * window's labels and its active project state.
 */
#include "gui/GuiTestMain.h"
#include "gui/GuiTestSupport.h"
#include "gui/app/UOrdinoreFirmWare.h"
#include "gui/common/Messages.h"
#include "gui/project/UNew_Project.h"
#include "gui/project/UOpenConf.h"
#include "support/TempFolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace ordinor;
namespace fs = std::filesystem;

class TestProjectDialogs : public QObject {
    Q_OBJECT

    struct Program {
        test::TempFolder Folder;
        test::RecordingLinkOpener Links;
        std::unique_ptr<TFOrdinoreFirmWare> Window;
        // Mutable so the const helper's timer lambda can record whether the new-project dialog was
        // still visible after Enter.
        mutable bool Dialog_Stayed_Open = false;

        Program() {
            Window = std::make_unique<TFOrdinoreFirmWare>(AppFolders::From_Folder(Folder.Path()), Links);
        }
        fs::path Projects() const { return Folder.Path() / "PROJECTS"; }
        QString Label(const char* name) const { return Window->findChild<QLabel*>(name)->text(); }
        void Click(const char* button) const {
            QTest::mouseClick(Window->findChild<QPushButton*>(button), Qt::LeftButton);
        }
        // Types into the new project dialog once it runs, then presses Enter (the dialog may stay open).
        void Type_New_Name(const QString& name) const {
            // Captures this, so the Program must still exist when the timer fires inside the modal
            // click.
            QTimer::singleShot(0, Window.get(), [this, name] {
                auto* edit = Window->New_Project()->findChild<QLineEdit*>("E_New_Proj");
                QTest::keyClicks(edit, name);
                QTest::keyClick(edit, Qt::Key_Return);
                // When Enter was refused, the dialog is rejected so the modal click can return.
                Dialog_Stayed_Open = Window->New_Project()->isVisible();
                if (Dialog_Stayed_Open)
                    Window->New_Project()->reject();
            });
        }
        // Lets the open dialog show its list, then confirms it with OK.
        void Confirm_Open(int select_row = -1) const {
            // With select_row -1, the dialog's own preselection is confirmed.
            QTimer::singleShot(0, Window.get(), [this, select_row] {
                if (select_row >= 0)
                    Window->Open_Conf()->findChild<QListWidget*>("ListBox1")->setCurrentRow(select_row);
                QTest::mouseClick(Window->Open_Conf()->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
            });
        }
    };

private slots:
    // A new project folder holds only an empty bin folder. Its settings file path is set, but the
    // file is not created.
    void aNewProjectHoldsAnEmptyBinAndBecomesActive() {
        MessageRecorder messages;
        Program program;
        program.Type_New_Name("Hall A");
        program.Click("Btn_New");
        QVERIFY(messages.Shown().empty());
        QVERIFY(!program.Dialog_Stayed_Open);
        QCOMPARE(program.Label("L_Name_Conf"), QString("Opened Configuration of the Converter : "));
        QCOMPARE(program.Label("L_Name_Conf_L2"), QString("Hall A"));
        const fs::path project = program.Projects() / "Hall A";
        // Exactly one entry, the bin folder.
        QCOMPARE(std::distance(fs::directory_iterator(project), {}), 1);
        QVERIFY(fs::is_empty(project / "bin"));
        QCOMPARE(program.Window->State().Project.ParGen_File, project / "ParGen.xml");

        // The next open dialog preselects it.
        fs::create_directory(program.Projects() / "Another");
        // FormShow is called directly, without running the dialog, to see what it preselects.
        program.Window->Open_Conf()->FormShow();
        QCOMPARE(program.Window->Open_Conf()->Name_Conf, std::string("Hall A"));
    }

    void refusedNamesKeepTheDialogOpenAndTheProjectUnchanged() {
        struct Case {
            QString Name;
            QString Message;
        };
        // Each refused name shows one error and leaves the dialog open, no project active and no
        // folder made, including no "Missing" folder for "Missing/Second".
        std::vector<Case> cases = {
            {"", "Error! Name Project is not valid"},
            {"Existing", "Error! Name project is not valid because directory already exists"},
            {"Missing/Second", "Error! Name project is not valid"},
            {"..", "Error! Name project is not valid"},
            // Longer than a folder name may be: said so, not "not valid".
            {QString(300, 'x'), "Error! The project folder's path is too long for the system"},
        };
#ifdef _WIN32
        // Names Windows would change ("Hall A") or take for a device (under Wine "made" with no folder).
        for (const char* name : {"Hall A ", "Hall.", "nul", "Nul.txt", "CON", "com1"})
            cases.push_back({name, "Error! Name project is not valid"});
#endif
        for (const Case& c : cases) {
            MessageRecorder messages;
            Program program;
            // Created so the name "Existing" collides with an existing folder.
            fs::create_directory(program.Projects() / "Existing");
            program.Type_New_Name(c.Name);
            program.Click("Btn_New");
            QCOMPARE(messages.Shown().size(), size_t(1));
            QCOMPARE(messages.Shown()[0].Text, c.Message);
            QVERIFY(program.Dialog_Stayed_Open);
            QCOMPARE(program.Label("L_Name_Conf"), QString("None Configuration Opened "));
            QVERIFY(!program.Window->State().Project.Is_Active());
            QVERIFY(!fs::exists(program.Projects() / "Missing"));
        }
    }

    void theNewProjectDialogStartsEmptyAtEveryShowing() {
        Program program;
        auto* edit = program.Window->New_Project()->findChild<QLineEdit*>("E_New_Proj");
        edit->setText("left over");
        program.Window->New_Project()->FormShow();
        QCOMPARE(edit->text(), QString());
    }

    // The active name "HALL-b" preselects the folder "Hall-B". Only folders are listed: the text
    // file and the linked folder Evil are left out, so the list is exactly Alpha and Hall-B.
    void openPreselectsTheActiveProjectRegardlessOfCase() {
        Program program;
        fs::create_directory(program.Projects() / "Alpha");
        fs::create_directory(program.Projects() / "Hall-B");
        program.Folder.Write("PROJECTS/notes.txt", "not a project");
        // A linked folder would lead the editors out of PROJECTS: it is no project.
        fs::create_directories(program.Folder.Path() / "elsewhere");
        // Gives an empty string when the link was made, otherwise the reason it was refused, and
        // the test then goes on without a link.
        if (const std::string refused = test::Directory_Link_Refused(program.Folder.Path() / "elsewhere",
                                                                     program.Projects() / "Evil");
            !refused.empty())
            qInfo("Without a linked folder: this system makes no symbolic link (%s)", refused.c_str());
        program.Window->State().Project.Activate(program.Window->State().Folders, "HALL-b");
        TFOpenConf* dialog = program.Window->Open_Conf();
        dialog->FormShow();
        std::vector<std::string> listed = dialog->SL;
        // Sorted first, because only the entries are checked, not their order.
        std::ranges::sort(listed);
        QCOMPARE(listed, (std::vector<std::string>{"Alpha", "Hall-B"}));
        QCOMPARE(dialog->Name_Conf, std::string("Hall-B"));
        auto* list = dialog->findChild<QListWidget*>("ListBox1");
        QCOMPARE(list->currentItem()->text(), QString("Hall-B"));
        QCOMPARE(list->count(), 2);
    }

    // With no active project, OK returns the first entry of SL. The second run selects row 1 and
    // gets SL[1].
    void openWithoutAnActiveProjectReturnsTheFirstListed() {
        Program program;
        fs::create_directory(program.Projects() / "Alpha");
        fs::create_directory(program.Projects() / "Beta");
        program.Confirm_Open();
        program.Click("Btn_Open");
        const std::string first = program.Window->Open_Conf()->SL.front();
        QCOMPARE(program.Window->State().Project.Project_Name, first);
        QCOMPARE(program.Label("L_Name_Conf_L2"), QString::fromStdString(first));

        program.Confirm_Open(1);
        program.Click("Btn_Open");
        QCOMPARE(program.Window->State().Project.Project_Name, program.Window->Open_Conf()->SL[1]);
    }

    // The activated project's folder is removed, so the list is empty and OK leaves no project
    // active. Btn_Prm_Gen then reports an invalid project instead of opening the settings dialog.
    void openWithAnEmptyListLeavesNoProjectActive() {
        MessageRecorder messages;
        Program program;
        fs::create_directory(program.Projects() / "Old");
        program.Window->State().Project.Activate(program.Window->State().Folders, "Old");
        fs::remove(program.Projects() / "Old");
        program.Confirm_Open();
        program.Click("Btn_Open");
        QVERIFY(!program.Window->State().Project.Is_Active());
        QCOMPARE(program.Label("L_Name_Conf"), QString("None Configuration Opened "));
        QCOMPARE(program.Label("L_Name_Conf_L2"), QString("Use Step1 to open or create new configuration"));
        program.Click("Btn_Prm_Gen");
        QCOMPARE(messages.Shown().size(), size_t(1));
        QCOMPARE(messages.Shown()[0].Text, QString("Error! Project not Valid"));
    }

    void cancellingOpenChangesNothing() {
        Program program;
        fs::create_directory(program.Projects() / "Alpha");
        // Rejected from inside its modal loop, so the open dialog returns without changing the
        // project.
        QTimer::singleShot(0, program.Window.get(), [&] { program.Window->Open_Conf()->reject(); });
        program.Click("Btn_Open");
        QVERIFY(!program.Window->State().Project.Is_Active());
        QCOMPARE(program.Label("L_Name_Conf"), QString("None Configuration Opened "));
    }
};

ORDINOR_GUI_TEST_MAIN(TestProjectDialogs)
#include "TestProjectDialogs.moc"
