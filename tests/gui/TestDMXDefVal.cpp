/*
 * Drives the DMX default-values dialog end to end through the main window and checks what the user
 * would see and what ends up on disk. Each test builds a Program fixture, which makes the window
 * in a temporary folder and creates and activates the project "Hall". The test then writes ParGen
 * and table files, opens the dialog, and acts through key presses, clicks or the dialog's own
 * methods. MessageRecorder captures the messages the dialog shows and can answer its questions,
 * and FileDialogRecorder supplies the chooser's path and counts how often one is asked for. The
 * checks cover the grid's cells, the recorded messages, the undo stack and the saved file.
 */
#include "core/editors/DmxDefaults.h"
#include "core/project/ProjectStore.h"
#include "gui/GuiTestMain.h"
#include "gui/GuiTestSupport.h"
#include "gui/app/UOrdinoreFirmWare.h"
#include "gui/common/FileDialogs.h"
#include "gui/common/Look.h"
#include "gui/common/Messages.h"
#include "gui/editors/DmxTableModel.h"
#include "gui/editors/UDMXDefVal.h"
#include "support/TempFolder.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>
#include <fstream>

using namespace ordinor;
namespace fs = std::filesystem;

namespace {

// Builds a minimal ParGen text whose channel count is passed in as text, so cases can give counts
// the dialog must clamp or reject, such as "70000" or "0", exactly as they would stand in the
// file.
std::string Pargen_With_Count(const std::string& count) {
    return "<Par_Gen><DMX_DMX>1</DMX_DMX><DMX_Num_Channels>" + count + "</DMX_Num_Channels></Par_Gen>";
}

// `count` rows whose values are their channel numbers and whose mnemonics are "M<channel>".
std::string Numbered_File(int count) {
    // Numbered_File(0) yields only the empty root element, which the channel-count cases use for a
    // table with no stored rows.
    std::string text = "<DMX_Default_Values>";
    for (int channel = 1; channel <= count; ++channel)
        text += "<Row Default_Value=\"" + std::to_string(channel) + "\" Mnemonic=\"M" +
                std::to_string(channel) + "\"/>";
    return text + "</DMX_Default_Values>";
}

// Counts occurrences of "<Row " with its trailing space, so the root "<DMX_Default_Values>" is
// never counted. A bare "<Row/>" would not be counted either. Each search restarts one character
// past the last match, so every match is found once.
int Count_Rows(const std::string& file) {
    int rows = 0;
    for (std::size_t at = file.find("<Row "); at != std::string::npos; at = file.find("<Row ", at + 1))
        ++rows;
    return rows;
}

} // namespace

// Qt Test runs each private slot as its own test, and each slot builds its own Program, so no
// window, project or file carries over from one slot to the next.
class TestDMXDefVal : public QObject {
    Q_OBJECT

    struct Program {
        // Declared before Window, so Folder and Links are destroyed after the window when a
        // Program goes out of scope.
        test::TempFolder Folder;
        test::RecordingLinkOpener Links;
        std::unique_ptr<TFOrdinoreFirmWare> Window;
        TFDMXDefVal* Dialog = nullptr;

        // The dialog pointer is owned by the window and only borrowed here. The project is created
        // and then activated, so the ParGen_File and DMX_Default_File paths that Project() gives
        // point into it.
        Program() {
            Window = std::make_unique<TFOrdinoreFirmWare>(AppFolders::From_Folder(Folder.Path()), Links);
            Dialog = Window->DMX_Def_Val();
            Create_Project(Window->State().Folders, "Hall");
            Window->State().Project.Activate(Window->State().Folders, "Hall");
        }
        const ActiveProject& Project() const { return Window->State().Project; }
        // The temporary stream is closed at the end of the full expression, so the bytes are on
        // disk before the next statement opens the dialog.
        void Write(const fs::path& file, const std::string& bytes) const {
            std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        }
        // A missing file leaves the stream failed and gives an empty string, which a test can
        // compare directly.
        std::string Read(const fs::path& file) const {
            std::ifstream in(file, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::string Saved() const { return Read(Project().DMX_Default_File); }
        // QVERIFY in a void helper returns only from Open, so if the window never becomes active
        // the failure is recorded but the calling test carries on.
        void Open() const {
            Dialog->show();
            Dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(Dialog));
        }
        // Finds the OK button by object name; the same naming is used for Cancel, Import, Export
        // and the main window's Btn_DMX_Default.
        void Ok() const { QTest::mouseClick(Dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton); }
        QTableView* Grid() const { return Dialog->findChild<QTableView*>("ACG_DMX_Def_Val"); }
        // A reference into the model's row vector that changes with every edit; tests that compare
        // before and after take copies.
        const std::vector<DmxRow>& Rows() const { return Dialog->Model()->Rows(); }
        // Reads the display text through the view's model: column 0 is the channel, 1 the default
        // value, 2 the mnemonic.
        QString Cell(int row, int column) const {
            return Grid()->model()->index(row, column).data().toString();
        }
        // Types as a user does: the first key opens the cell's editor, which then has the focus. Return
        // commits the edit, which the view does from its event loop.
        void Type(const QString& text) const {
            // Focusing the grid first makes the first key reach the view, which opens the editor;
            // after that QApplication::focusWidget() is the editor, so the remaining keys go into
            // it.
            Grid()->setFocus();
            for (QChar key : text)
                QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
        }
        void Type_And_Commit(const QString& text) const {
            Type(text);
            // Return goes to whatever holds the focus, normally the open editor; the wait gives
            // the event loop time to deliver the commit before the caller reads the cell.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::qWait(100);
        }
        // Selects the rectangle of cells from (top, left) to (bottom, right), the first one current.
        void Select(int top, int left, int bottom, int right) const {
            QAbstractItemModel* model = Grid()->model();
            // The current index is set before the selection, and ClearAndSelect then replaces
            // whatever selection setCurrentIndex left with the full rectangle, so the top-left
            // cell stays current.
            Grid()->setCurrentIndex(model->index(top, left));
            Grid()->selectionModel()->select(
                QItemSelection(model->index(top, left), model->index(bottom, right)),
                QItemSelectionModel::ClearAndSelect);
        }
    };

private slots:
    void stepThreeWithoutParGenShows512ChannelsAndOkWritesThem() {
        MessageRecorder messages;
        Program program;
        int rows = 0;
        QString last_channel;
        // The click below does not return until the dialog has ended, so the checks and the OK
        // click are queued beforehand to run inside the dialog's event loop. With the dialog as
        // the context object, the lambda is dropped if the dialog is gone.
        QTimer::singleShot(0, program.Dialog, [&] {
            rows = program.Grid()->model()->rowCount();
            last_channel = program.Cell(511, 0);
            program.Ok();
        });
        QTest::mouseClick(program.Window->findChild<QPushButton*>("Btn_DMX_Default"), Qt::LeftButton);
        // A fresh project has no ParGen file, so the table has 512 rows; row index 511 is the last
        // and shows channel 512.
        QCOMPARE(rows, 512);
        QCOMPARE(last_channel, QString("512"));
        QVERIFY(messages.Shown().empty());
        const std::string saved = program.Saved();
        QCOMPARE(Count_Rows(saved), 512);
        // The first saved row carries value "0" and an empty mnemonic, and the file ends with the
        // version comment after the root.
        QVERIFY(saved.starts_with("<DMX_Default_Values><Row Default_Value=\"0\" Mnemonic=\"\"/>"));
        QVERIFY(saved.ends_with("</DMX_Default_Values><!--SW_VERSION = 1.000-->"));
    }

    void theChannelCountDecidesTheRows() {
        struct Case {
            std::string Count;
            int Stored_Rows;
            int Expected_Rows;
            QString Notice; // what is said on opening about stored rows OK will remove
        };
        // The notice's count is stored rows minus channels, e.g. 512 - 24 = 488, all of them with
        // a mnemonic because Numbered_File gives each row one; for a count of "0", 5 - 0 = 5. The
        // case "70000" expects 65535 rows, with no message.
        const Case cases[] = {
            {"24", 512, 24,
             "The stored table holds 488 rows beyond channels 1 to 24, 488 of them with a mnemonic. OK will "
             "remove them."},
            {"100", 10, 100, ""},
            {"600", 0, 600, ""},
            {"0", 5, 0,
             "The stored table holds 5 rows beyond channels 1 to 0, 5 of them with a mnemonic. OK will "
             "remove them."},
            {"70000", 0, 65535, ""},
        };
        for (const Case& c : cases) {
            MessageRecorder messages;
            Program program;
            program.Write(program.Project().ParGen_File, Pargen_With_Count(c.Count));
            program.Write(program.Project().DMX_Default_File, Numbered_File(c.Stored_Rows));
            program.Open();
            QCOMPARE(program.Grid()->model()->rowCount(), c.Expected_Rows);
            if (c.Notice.isEmpty()) {
                QVERIFY(messages.Shown().empty());
            } else {
                QCOMPARE(messages.Shown().size(), size_t(1));
                QCOMPARE(messages.Shown()[0].Kind, MessageKind::Information);
                QCOMPARE(messages.Shown()[0].Text, c.Notice);
            }
            // The first row keeps its stored value and mnemonic from Numbered_File, i.e. "1" and
            // "M1".
            if (c.Expected_Rows > 0 && c.Stored_Rows > 0) {
                QCOMPARE(program.Cell(0, 1), QString("1"));
                QCOMPARE(program.Cell(0, 2), QString("M1"));
            }
            // Rows beyond those stored come up blank: value "0" and an empty mnemonic.
            if (c.Expected_Rows > c.Stored_Rows) {
                QCOMPARE(program.Cell(c.Expected_Rows - 1, 1), QString("0"));
                QCOMPARE(program.Cell(c.Expected_Rows - 1, 2), QString());
            }
            program.Ok();
            QVERIFY(!program.Dialog->isVisible());
            // OK writes exactly the shown row count, so the extra stored rows are dropped from the
            // file.
            QCOMPARE(Count_Rows(program.Saved()), c.Expected_Rows);
        }
    }

    // Told as the table opens, before any edit; rows without a mnemonic are not counted as such.
    void storedRowsBeyondTheCountAreToldOnOpening() {
        MessageRecorder messages;
        Program program;
        program.Write(program.Project().ParGen_File, Pargen_With_Count("2"));
        // Two channels and four stored rows leave 2 beyond the count. Row 3 has no mnemonic and
        // row 4 an empty one, so the notice omits its "of them with a mnemonic" clause.
        program.Write(
            program.Project().DMX_Default_File,
            "<DMX_Default_Values><Row Default_Value=\"1\" Mnemonic=\"A\"/><Row Default_Value=\"2\"/>"
            "<Row Default_Value=\"3\"/><Row Default_Value=\"4\" Mnemonic=\"\"/></DMX_Default_Values>");
        bool untouched_when_told = false;
        QTimer::singleShot(0, program.Dialog, [&] {
            // The wait lets the opening notice appear. An empty undo stack then shows that it came
            // before any edit.
            QTest::qWait(100);
            untouched_when_told = !messages.Shown().empty() && program.Dialog->Undo_Stack()->count() == 0;
            program.Dialog->reject();
        });
        QTest::mouseClick(program.Window->findChild<QPushButton*>("Btn_DMX_Default"), Qt::LeftButton);
        QVERIFY(untouched_when_told);
        QCOMPARE(messages.Shown().size(), size_t(1));
        QCOMPARE(messages.Shown()[0].Text,
                 QString("The stored table holds 2 rows beyond channels 1 to 2. OK will remove them."));
    }

    void escCancelAndTheCloseBoxAskBeforeDroppingEdits() {
        // The three ways of leaving without OK: Esc in the grid, the Cancel button, and the
        // window's close box. Every check below runs once for each.
        const std::function<void(Program&)> ends[] = {
            [](Program& p) { QTest::keyClick(p.Grid(), Qt::Key_Escape); },
            [](Program& p) {
                QTest::mouseClick(p.Dialog->findChild<QPushButton*>("Btn_Cancel"), Qt::LeftButton);
            },
            [](Program& p) { p.Dialog->close(); },
        };
        for (const auto& end : ends) {
            MessageRecorder messages;
            Program program;
            // Nothing changed: closed at once.
            program.Open();
            end(program);
            QVERIFY(!program.Dialog->isVisible());
            QVERIFY(messages.Shown().empty());

            // An edit undone again is no change.
            program.Open();
            // Row 4's mnemonic is set through the dialog's model, then undone, so the undo stack
            // is back at its clean state and no question is expected.
            program.Dialog->Model()->setData(program.Grid()->model()->index(4, 2), "Haze", Qt::EditRole);
            program.Dialog->Undo_Stack()->undo();
            end(program);
            QVERIFY(!program.Dialog->isVisible());
            QVERIFY(messages.Shown().empty());

            // After an edit: asked; No keeps the dialog and the edit, Yes drops them.
            program.Open();
            program.Dialog->Model()->setData(program.Grid()->model()->index(4, 2), "Haze", Qt::EditRole);
            end(program);
            QCOMPARE(messages.Shown().size(), size_t(1));
            QCOMPARE(messages.Shown()[0].Kind, MessageKind::Question);
            QCOMPARE(messages.Shown()[0].Text, QString("Discard the changes?"));
            QVERIFY(program.Dialog->isVisible());
            QCOMPARE(program.Cell(4, 2), QString("Haze"));
            // The recorder answers the next question with Yes, so the same ending now closes the
            // dialog. No file is written because the fresh project never had one.
            messages.Set_Next_Answer(true);
            end(program);
            QVERIFY(!program.Dialog->isVisible());
            QVERIFY(!fs::exists(program.Project().DMX_Default_File));
        }
    }

    // A value typed into a cell whose editor is still open is an edit too, also for the close box.
    void theCloseBoxAsksAboutACellStillBeingTyped() {
        MessageRecorder messages;
        Program program;
        program.Open();
        // Row 6, value column. After Type the editor, not the grid, holds the focus, so the 9
        // exists only in the open editor when the close box is used.
        program.Grid()->setCurrentIndex(program.Grid()->model()->index(6, 1));
        program.Type("9");
        QVERIFY(QApplication::focusWidget() != program.Grid());
        program.Dialog->close();
        QCOMPARE(messages.Shown().size(), size_t(1));
        QCOMPARE(messages.Shown()[0].Text, QString("Discard the changes?"));
        QVERIFY(program.Dialog->isVisible());
        QCOMPARE(program.Cell(6, 1), QString("9"));
    }

    // The real question box: Enter means No, so a stray key press never throws the edits away.
    void enterInTheDiscardQuestionKeepsTheEdits() {
        // No MessageRecorder is made here, so a real QMessageBox appears. It is examined and
        // answered from a queued call because the Cancel click blocks while the box is open.
        Program program;
        program.Open();
        program.Dialog->Model()->setData(program.Grid()->model()->index(1, 1), "12", Qt::EditRole);
        QString asked;
        bool no_is_default = false;
        QTimer::singleShot(0, program.Dialog, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            asked = box->text();
            no_is_default = box->defaultButton() == box->button(QMessageBox::No);
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::mouseClick(program.Dialog->findChild<QPushButton*>("Btn_Cancel"), Qt::LeftButton);
        QCOMPARE(asked, QString("Discard the changes?"));
        QVERIFY(no_is_default);
        QVERIFY(program.Dialog->isVisible());
        QCOMPARE(program.Cell(1, 1), QString("12"));
        // done(Rejected) closes without going through the discard question.
        program.Dialog->done(QDialog::Rejected);
    }

    void redoByCtrlYAndByCtrlShiftZ() {
        // Each redo key combination is tried on its own Program: Ctrl+Z returns row 2's value to
        // "0", and the redo key brings "77" back.
        for (const QKeyCombination redo : {Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z}) {
            Program program;
            program.Open();
            program.Dialog->Model()->setData(program.Grid()->model()->index(2, 1), "77", Qt::EditRole);
            QTest::keyClick(program.Grid(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(program.Cell(2, 1), QString("0"));
            QTest::keyClick(program.Grid(), redo.key(), redo.keyboardModifiers());
            QCOMPARE(program.Cell(2, 1), QString("77"));
            program.Dialog->done(QDialog::Rejected);
        }
    }

    // As Set Communication does: the red mark and the message while typing; OK's check stays the same.
    void aValueOutOfRangeIsMarkedAsItIsTyped() {
        MessageRecorder messages;
        Program program;
        program.Open();
        QAbstractItemModel* model = program.Grid()->model();
        const QModelIndex cell = model->index(2, 1);
        program.Grid()->setCurrentIndex(cell);
        // 256 is one above the top of the allowed 0 to 255. The error names row 3, because the
        // message counts rows from 1 and this is index 2.
        program.Type_And_Commit("256");
        QCOMPARE(program.Cell(2, 1), QString("256"));
        QVERIFY(cell.data(DmxTableModel::Invalid_Role).toBool());
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(),
                 QString("Error row 3!! Default Value must be between 0 and 255"));

        // The mark is drawn: the cell's edge in the program's red.
        program.Grid()->scrollTo(cell);
        // The pixel is taken one pixel inside the cell's left edge, halfway down. Its coordinates
        // are scaled by the device pixel ratio because the grabbed image is in device pixels, not
        // logical ones.
        const QRect rect = program.Grid()->visualRect(cell);
        const QImage image = program.Grid()->viewport()->grab().toImage();
        const QPoint edge = rect.topLeft() + QPoint(1, rect.height() / 2);
        const qreal ratio = image.devicePixelRatio();
        QCOMPARE(image.pixelColor(QPoint(int(edge.x() * ratio), int(edge.y() * ratio))),
                 Invalid_Mark_Colour());

        // The next row down holds a valid value and serves as the control: no invalid flag, no
        // tooltip, and its edge pixel not in the mark colour.
        const QModelIndex valid = model->index(3, 1);
        QVERIFY(!valid.data(DmxTableModel::Invalid_Role).toBool());
        QVERIFY(!valid.data(Qt::ToolTipRole).isValid());
        const QImage clean = program.Grid()->viewport()->grab().toImage();
        const QRect valid_rect = program.Grid()->visualRect(valid);
        const QPoint valid_edge = valid_rect.topLeft() + QPoint(1, valid_rect.height() / 2);
        QVERIFY(clean.pixelColor(QPoint(int(valid_edge.x() * ratio), int(valid_edge.y() * ratio))) !=
                Invalid_Mark_Colour());

        program.Grid()->setCurrentIndex(cell);
        // Committing a valid value clears both the flag and the tooltip.
        program.Type_And_Commit("7");
        QVERIFY(!cell.data(DmxTableModel::Invalid_Role).toBool());
        QVERIFY(!cell.data(Qt::ToolTipRole).isValid());

        // OK's check is the same check, with the same message.
        model->setData(model->index(5, 1), "x", Qt::EditRole);
        QVERIFY(model->index(5, 1).data(DmxTableModel::Invalid_Role).toBool());
        program.Ok();
        QCOMPARE(messages.Shown().size(), size_t(1));
        QCOMPARE(messages.Shown()[0].Text, model->index(5, 1).data(Qt::ToolTipRole).toString());
    }

    // Before Enter: the cell's editor itself is marked at each key, as a field of Set Communication is.
    void theEditorOfACellIsMarkedBeforeTheValueIsCommitted() {
        Program program;
        program.Open();
        program.Grid()->setCurrentIndex(program.Grid()->model()->index(2, 1));
        // "25" is valid. Adding '6' makes "256", which turns the editor's text red with the row-3
        // tooltip, and Backspace returns it to "25" with the normal colour and no tooltip.
        program.Type("25");
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->text(), QString("25"));
        const QColor normal = editor->palette().color(QPalette::Text);
        QVERIFY(normal != Invalid_Mark_Colour());
        QTest::keyClick(editor, '6');
        QCOMPARE(editor->palette().color(QPalette::Text), Invalid_Mark_Colour());
        QCOMPARE(editor->toolTip(), QString("Error row 3!! Default Value must be between 0 and 255"));
        QTest::keyClick(editor, Qt::Key_Backspace);
        QCOMPARE(editor->palette().color(QPalette::Text), normal);
        QVERIFY(editor->toolTip().isEmpty());
        QCOMPARE(program.Cell(2, 1), QString("0")); // nothing committed yet
        // Esc drops the edit, as the engineer would, before the dialog goes.
        QTest::keyClick(editor, Qt::Key_Escape);
        // Waits until the editor has closed and the focus has left it before checking that the
        // cell still reads "0".
        QTRY_VERIFY(!qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QCOMPARE(program.Cell(2, 1), QString("0"));
    }

    void okNamesTheFirstRowOutOfRangeAndWritesNothing() {
        struct Case {
            QString Value;
            bool Passes;
        };
        // "007" passes and is saved as typed, leading zeros included; an empty value and a
        // non-number fail like the out-of-range ones.
        const Case cases[] = {{"0", true},    {"255", true}, {"007", true}, {"-1", false},
                              {"256", false}, {"", false},   {"x", false}};
        MessageRecorder messages;
        Program program;
        // A count of 30 makes row index 26 exist. The error names row 27 because rows are counted
        // from 1.
        program.Write(program.Project().ParGen_File, Pargen_With_Count("30"));
        for (const Case& c : cases) {
            // The table file is reset to an empty root on each pass, so a case that saved cannot
            // affect the next one's check that nothing was written.
            program.Write(program.Project().DMX_Default_File, "<DMX_Default_Values/>");
            messages.Clear();
            program.Open();
            program.Dialog->Model()->setData(program.Grid()->model()->index(26, 1), c.Value, Qt::EditRole);
            program.Ok();
            if (c.Passes) {
                QVERIFY(messages.Shown().empty());
                QVERIFY(program.Saved().find("Default_Value=\"" + c.Value.toStdString() + "\"") !=
                        std::string::npos);
                continue;
            }
            QCOMPARE(messages.Shown().size(), size_t(1));
            QCOMPARE(messages.Shown()[0].Text,
                     QString("Error row 27!! Default Value must be between 0 and 255"));
            QVERIFY(program.Dialog->isVisible());
            QCOMPARE(program.Saved(), std::string("<DMX_Default_Values/>"));
            // Besides the message, OK moves the current cell to the first failing row.
            QCOMPARE(program.Grid()->currentIndex().row(), 26);
            program.Dialog->done(QDialog::Rejected); // closed, the edits dropped unasked
        }
    }

    void aRowWithoutValueIsReported() {
        MessageRecorder messages;
        Program program;
        // The second row has no Default_Value attribute, so its value cell is empty, which OK
        // reports as out of range for row 2.
        program.Write(
            program.Project().DMX_Default_File,
            "<DMX_Default_Values><Row Default_Value=\"1\"/><Row Mnemonic=\"m\"/></DMX_Default_Values>");
        program.Open();
        QCOMPARE(program.Cell(1, 1), QString());
        QCOMPARE(program.Cell(1, 2), QString("m"));
        program.Ok();
        QCOMPARE(messages.Shown().size(), size_t(1));
        QCOMPARE(messages.Shown()[0].Text, QString("Error row 2!! Default Value must be between 0 and 255"));
    }

    void damagedFilesAreReportedAndNothingIsLost() {
        MessageRecorder messages;
        Program program;
        // A damaged ParGen.xml: reported, the usual 512 channels, the stored values still shown.
        program.Write(program.Project().ParGen_File, "<Par_Gen><DMX_Num_Channels>24</Par_Gen>");
        program.Write(program.Project().DMX_Default_File, Numbered_File(3));
        program.Open();
        QCOMPARE(messages.Shown().size(), size_t(1));
        QVERIFY(messages.Shown()[0].Text.contains("ParGen.xml, line 1"));
        // A real box opens centred over its parent, so the dialog must stand centred when it is shown.
        const QPoint centre = program.Dialog->screen()->availableGeometry().center();
        // The parent frame recorded with the message must be centred on the screen within 2
        // pixels. The failure text prints the frame's position.
        QVERIFY2((messages.Shown()[0].Parent_Frame.center() - centre).manhattanLength() <= 2,
                 qPrintable(QString("parent at %1,%2")
                                .arg(messages.Shown()[0].Parent_Frame.x())
                                .arg(messages.Shown()[0].Parent_Frame.y())));
        QCOMPARE(program.Grid()->model()->rowCount(), 512);
        QCOMPARE(program.Cell(2, 2), QString("M3"));
        program.Dialog->reject();

        // A damaged table: reported, blank rows, and kept as .bad when OK replaces it.
        messages.Clear();
        // With ParGen removed, the count is 512 again. The truncated table yields blank rows
        // starting at "0", and on OK the damaged bytes are kept unchanged in a ".bad" file beside
        // the new one.
        fs::remove(program.Project().ParGen_File);
        const std::string damaged = "<DMX_Default_Values><Row Default_Value=\"5\"";
        program.Write(program.Project().DMX_Default_File, damaged);
        program.Open();
        QCOMPARE(messages.Shown().size(), size_t(1));
        QVERIFY(messages.Shown()[0].Text.contains("DMX_Default_Values.xml"));
        QCOMPARE(program.Cell(0, 1), QString("0"));
        program.Ok();
        QVERIFY(!program.Dialog->isVisible());
        QCOMPARE(program.Read(program.Project().DMX_Default_File.string() + ".bad"), damaged);
        QCOMPARE(Count_Rows(program.Saved()), 512);
    }

    void aSaveThatFailsKeepsTheDialogOpen() {
        MessageRecorder messages;
        Program program;
        program.Write(program.Project().DMX_Default_File, "<DMX_Default_Values/>");
        // Removing the owner's write permission makes the save fail. The failure is reported with
        // "read-only" in its text and the dialog stays open.
        fs::permissions(program.Project().DMX_Default_File, fs::perms::owner_write, fs::perm_options::remove);
        program.Open();
        program.Ok();
        QCOMPARE(messages.Shown().size(), size_t(1));
        QVERIFY(messages.Shown()[0].Text.contains("read-only"));
        QVERIFY(program.Dialog->isVisible());
    }

    void cellsAreEditedInPlaceExceptTheChannel() {
        Program program;
        program.Open();
        program.Select(4, 2, 4, 2);
        program.Type_And_Commit("Fog machine");
        QCOMPARE(program.Rows()[4].Mnemonic, std::string("Fog machine"));

        // Typing into the channel column changes nothing: row index 4 keeps channel "5", and the
        // cell lacks the editable flag.
        program.Select(4, 0, 4, 0);
        program.Type("9");
        QCOMPARE(program.Cell(4, 0), QString("5"));
        QVERIFY(!(program.Grid()->model()->flags(program.Grid()->model()->index(4, 0)) & Qt::ItemIsEditable));
    }

    void typingIntoASelectionFillsIt() {
        Program program;
        program.Open();
        program.Select(2, 1, 5, 1);
        // The channel column is selected too, and stays as it is.
        QAbstractItemModel* model = program.Grid()->model();
        // The channel cells of the same rows are added to the selection. The fill leaves them as
        // row + 1 and changes only the value cells of rows 2 to 5, as one undo step.
        program.Grid()->selectionModel()->select(QItemSelection(model->index(2, 0), model->index(5, 0)),
                                                 QItemSelectionModel::Select);
        program.Type_And_Commit("128");
        for (int row = 2; row <= 5; ++row) {
            QCOMPARE(program.Cell(row, 1), QString("128"));
            QCOMPARE(program.Cell(row, 0), QString::number(row + 1));
        }
        QCOMPARE(program.Cell(1, 1), QString("0"));
        QCOMPARE(program.Cell(6, 1), QString("0"));
        QCOMPARE(program.Dialog->Undo_Stack()->count(), 1);
    }

    void pasteLaysASpreadsheetBlockFromTheCurrentCell() {
        struct Case {
            const char* Name;
            int Row, Column;
            QString Clipboard;
            std::vector<DmxRow> Expected; // rows 0 to 3 afterwards
        };
        // Tabs separate columns and line ends separate rows, with "\r\n" and "\n" both accepted.
        // Pasting at the channel column drops the first field ("99"), so 7 and Tilt land in row
        // 2's value and mnemonic. At the mnemonic column, "extra" has no column left and is
        // dropped.
        const Case cases[] = {
            {"column of values", 1, 1, "10\r\n20\r\n", {{"0", ""}, {"10", ""}, {"20", ""}, {"0", ""}}},
            {"values and mnemonics",
             0,
             1,
             "1\tDimmer\n2\tPan, fine\n",
             {{"1", "Dimmer"}, {"2", "Pan, fine"}, {"0", ""}, {"0", ""}}},
            {"from the channel column",
             2,
             0,
             "99\t7\tTilt",
             {{"0", ""}, {"0", ""}, {"7", "Tilt"}, {"0", ""}}},
            {"beyond the last column",
             3,
             2,
             "Strobe\textra",
             {{"0", ""}, {"0", ""}, {"0", ""}, {"0", "Strobe"}}},
        };
        for (const Case& c : cases) {
            Program program;
            program.Write(program.Project().ParGen_File, Pargen_With_Count("24"));
            program.Open();
            program.Select(c.Row, c.Column, c.Row, c.Column);
            QGuiApplication::clipboard()->setText(c.Clipboard);
            program.Dialog->Paste_Clipboard();
            // Only rows 0 to 3 are compared; that is all each case's Expected holds.
            const std::vector<DmxRow> first(program.Rows().begin(), program.Rows().begin() + 4);
            QVERIFY2(first == c.Expected, c.Name);
        }

        // A block longer than the table stops at its last row; one value over a selection fills it.
        Program program;
        program.Write(program.Project().ParGen_File, Pargen_With_Count("24"));
        program.Open();
        program.Select(22, 1, 22, 1);
        // With 24 rows, pasting four lines at row 22 fills rows 22 and 23 and drops the other two.
        QGuiApplication::clipboard()->setText("1\n2\n3\n4\n");
        program.Dialog->Paste_Clipboard();
        QCOMPARE(program.Cell(22, 1), QString("1"));
        QCOMPARE(program.Cell(23, 1), QString("2"));
        program.Select(0, 1, 3, 1);
        // A single value over the selected rows 0 to 3 fills all four; row 4 keeps its "0".
        QGuiApplication::clipboard()->setText("77\n");
        program.Dialog->Paste_Clipboard();
        QCOMPARE(program.Cell(3, 1), QString("77"));
        QCOMPARE(program.Cell(4, 1), QString("0"));
    }

    void copyGivesTheRangeAsTabSeparatedLines() {
        Program program;
        program.Write(program.Project().DMX_Default_File, Numbered_File(4));
        program.Open();
        // Rows 1 and 2, all three columns. Numbered_File gives each row its channel as value and
        // "M" plus the channel as mnemonic, so the text reads "2\t2\tM2\n3\t3\tM3\n" with a line
        // end after the last row too.
        program.Select(1, 0, 2, 2);
        program.Dialog->Copy_Selection();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("2\t2\tM2\n3\t3\tM3\n"));
    }

    void everyEditIsUndoneAndRedoneAsOneStep() {
        Program program;
        program.Open();
        const std::vector<DmxRow> original = program.Rows();
        program.Select(0, 1, 0, 1);
        // The 2×2 block lands at rows 0 and 1: values 5 and 6, mnemonics A and B. The fill then
        // writes "9" into values and mnemonics of rows 10 to 20, which gives two undo steps.
        QGuiApplication::clipboard()->setText("5\tA\n6\tB\n");
        program.Dialog->Paste_Clipboard();
        program.Select(10, 1, 20, 2);
        program.Dialog->Fill_Selection("9");
        const std::vector<DmxRow> edited = program.Rows();
        QCOMPARE(program.Dialog->Undo_Stack()->count(), 2);

        QTest::keySequence(program.Grid(), QKeySequence::Undo);
        // The first Undo reverts only the fill: row 10 is "0" again while the pasted "B" remains.
        QCOMPARE(program.Cell(10, 1), QString("0"));
        QCOMPARE(program.Cell(1, 2), QString("B"));
        QTest::keySequence(program.Grid(), QKeySequence::Undo);
        QVERIFY(program.Rows() == original);
        QTest::keySequence(program.Grid(), QKeySequence::Redo);
        QTest::keySequence(program.Grid(), QKeySequence::Redo);
        QVERIFY(program.Rows() == edited);

        // A new opening starts a new history.
        program.Dialog->done(QDialog::Rejected);
        program.Open();
        QCOMPARE(program.Dialog->Undo_Stack()->count(), 0);
    }

    void csvExportThenImportRestoresTheTable() {
        MessageRecorder messages;
        FileDialogRecorder files;
        Program program;
        program.Write(program.Project().ParGen_File, Pargen_With_Count("24"));
        program.Open();
        // The values are chosen to test CSV quoting: leading zeros, a comma, double quotes,
        // non-ASCII letters and a line break inside a mnemonic.
        program.Dialog->Model()->Change_Cells(
            {{{0, 1}, "007"}, {{0, 2}, "Bühne Süd, \"links\""}, {{23, 2}, "Zeile\neins"}});
        const std::vector<DmxRow> table = program.Rows();
        const QString csv = QString::fromStdString((program.Folder.Path() / "table.csv").string());
        files.Set_Next_Path(csv);
        QTest::mouseClick(program.Dialog->findChild<QPushButton*>("Btn_Export"), Qt::LeftButton);

        program.Select(0, 1, 23, 2);
        // The whole table is overwritten before the import, so only the CSV can bring the edited
        // rows back. The chooser is asked twice, once for the export and once for the import.
        program.Dialog->Fill_Selection("1");
        files.Set_Next_Path(csv);
        QTest::mouseClick(program.Dialog->findChild<QPushButton*>("Btn_Import"), Qt::LeftButton);
        QVERIFY(messages.Shown().empty());
        QVERIFY(program.Rows() == table);
        QCOMPARE(files.Asked(), 2);
    }

    // The desktop's chooser speaks the system's language: under another language of the program, Import
    // and Export show Qt's own, which speaks the program's; back in the system's, the desktop's again.
    void theFileChoosersSpeakTheProgramsLanguage() {
        // The first UI language of the system decides which chooser the program expects. The test
        // is skipped elsewhere because its English case assumes the system speaks English.
        const QLocale::Language system = QLocale(QLocale::system().uiLanguages().value(0, "C")).language();
        if (system != QLocale::English && system != QLocale::C)
            QSKIP("the system speaks another language than English here");
        FileDialogRecorder files;
        Program program;
        program.Open();
        const struct {
            const char* language;
            bool desktops;
        } cases[] = {{"Deutsch", false}, {"Italiano", false}, {"English", true}};
        for (const auto& each : cases) {
            program.Window->Apply_Language(each.language);
            for (const char* button : {"Btn_Import", "Btn_Export"}) {
                const int asked = files.Asked();
                // Each click must ask exactly one chooser; a language other than English expects
                // Qt's own chooser, English the desktop's.
                QTest::mouseClick(program.Dialog->findChild<QPushButton*>(button), Qt::LeftButton);
                QCOMPARE(files.Asked(), asked + 1);
                QVERIFY2(files.Last_Was_Desktops() == each.desktops, each.language);
            }
        }
    }

    void aBadCsvLineIsNamedAndChangesNothing() {
        MessageRecorder messages;
        FileDialogRecorder files;
        Program program;
        program.Write(program.Project().ParGen_File, Pargen_With_Count("24"));
        program.Open();
        const fs::path csv = program.Folder.Path() / "bad.csv";
        program.Write(csv, "Channel,Default Value,Mnemonic\n1,10,A\n2,300,B\n");
        files.Set_Next_Path(QString::fromStdString(csv.string()));
        program.Dialog->Import_Csv();
        QCOMPARE(messages.Shown().size(), size_t(1));
        QCOMPARE(messages.Shown()[0].Text,
                 QString("Error in the CSV file, line 3!! Default Value must be between 0 and 255"));
        QCOMPARE(program.Cell(0, 1), QString("0"));
        QCOMPARE(program.Dialog->Undo_Stack()->count(), 0);

        // Cancel in the chooser does nothing at all.
        messages.Clear();
        // No path is set for these two, and neither import nor export shows any message.
        program.Dialog->Import_Csv();
        program.Dialog->Export_Csv();
        QVERIFY(messages.Shown().empty());
    }

    void theGridIsSetUpAsDefined() {
        Program program;
        program.Open();
        // The fixed layout: a 475×337 dialog, 100-pixel channel and value columns, and 22-pixel
        // header and rows.
        QCOMPARE(program.Dialog->size(), QSize(475, 337));
        QHeaderView* header = program.Grid()->horizontalHeader();
        QCOMPARE(header->sectionSize(0), 100);
        QCOMPARE(header->sectionSize(1), 100);
        // The Mnemonic column takes the rest of the grid's width, at least its defined 250.
        QVERIFY(header->sectionSize(2) >= 250);
        // The Mnemonic section ends exactly at the header viewport's right edge, yet stays
        // resizable by the user.
        QCOMPARE(header->sectionViewportPosition(2) + header->sectionSize(2), header->viewport()->width());
        QCOMPARE(header->height(), 22);
        QCOMPARE(program.Grid()->rowHeight(0), 22);
        QCOMPARE(header->sectionResizeMode(2), QHeaderView::Interactive);
        QAbstractItemModel* model = program.Grid()->model();
        QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QString("Insert the Default Value for the Channel"));
        QCOMPARE(model->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QString("Insert a description of the Channel"));
        // The channel header and any valid cell give no tooltip at all, not an empty one.
        QVERIFY(!model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QVERIFY(!model->data(model->index(3, 1), Qt::ToolTipRole).isValid());
    }

    // A larger window is all grid: the rows take the height, the Mnemonic column the width.
    void theGridTakesTheRoomTheWindowGives() {
        Program program;
        program.Open();
        QTableView* grid = program.Grid();
        QHeaderView* header = grid->horizontalHeader();
        const QSize grid_before = grid->size();
        const int mnemonic_before = header->sectionSize(2);
        // All 200 extra pixels of width go to the Mnemonic column; the other two keep 100 each.
        // The grid also takes all 300 extra pixels of height.
        program.Dialog->resize(program.Dialog->width() + 200, program.Dialog->height() + 300);
        QTRY_COMPARE(grid->size(), grid_before + QSize(200, 300));
        QCOMPARE(header->sectionSize(2), mnemonic_before + 200);
        QCOMPARE(header->sectionSize(0), 100);
        QCOMPARE(header->sectionSize(1), 100);
    }

    void aLanguageChangeRetextsTheDialog() {
        Program program;
        StringTable& strings = program.Window->State().Strings;
        // The three entries are set before the language change, so the opened dialog must show
        // them as its title, the value column's header and the mnemonic column's hint.
        strings.Set(500, "Valori DMX");
        strings.Set(505, "Valore");
        strings.Set(510, "Descrizione del canale");
        program.Window->Change_Language();
        program.Window->Change_Language(); // the hints stay two, whatever the number of changes
        program.Open();
        QCOMPARE(program.Dialog->windowTitle(), QString("Valori DMX"));
        QAbstractItemModel* model = program.Grid()->model();
        QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Valore"));
        QCOMPARE(model->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QString("Descrizione del canale"));
    }
};

ORDINOR_GUI_TEST_MAIN(TestDMXDefVal)
#include "TestDMXDefVal.moc"
