/*
 * Edits the DMX channel default values in a grid backed by DmxTableModel, whose cell changes are
 * pushed onto the dialog's own QUndoStack. The constructor builds the stack, then the model bound
 * to it, and FormCreate wires the view, delegate, shortcuts and texts. Each time the dialog is
 * shown, FormShow reads the channel count and the defaults file, loads the rows and clears the
 * undo history. Delegate commits, selection fills, pastes and CSV imports all reach the model
 * through Change_Cells, so each one is a single undoable step. OK runs Controllo_dati on the rows
 * before saving them and passes loaded_file_damaged_ to the save.
 */
#include "UDMXDefVal.h"

#include "DmxTableModel.h"
#include "core/app/SharedState.h"
#include "core/common/FileError.h"
#include "core/common/WholeFile.h"
#include "core/editors/DmxCsv.h"
#include "core/editors/DmxDefaults.h"
#include "gui/common/ErrorReport.h"
#include "gui/common/FileDialogs.h"
#include "gui/common/Look.h"
#include "gui/common/Messages.h"
#include "gui/common/Texts.h"
#include "gui/common/TitlePanel.h"
#include "ui_UDMXDefVal.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QUndoStack>
#include <algorithm>

namespace ordinor {

namespace {
// String ids looked up in the project's StringTable by Text. Problem_Text counts upward from
// Str_Csv_Field_Count, so the reasons of CsvProblem values after Field_Count take the ids that
// follow 525.
enum : int {
    Str_Caption = 500,
    Str_Title = 501,
    Str_OK = 502,
    Str_Cancel = 503,
    Str_Channel = 504,
    Str_Default_Value = 505,
    Str_Mnemonic = 506,
    Str_Error_Row = 507,
    Str_Error_Range = 508,
    Str_Hint_Value = 509,
    Str_Hint_Mnemonic = 510,
    Str_Hint_OK = 511,
    Str_Hint_Cancel = 512,
    Str_Import = 513,
    Str_Hint_Import = 514,
    Str_Export = 515,
    Str_Hint_Export = 516,
    Str_Copy = 517,
    Str_Paste = 518,
    Str_Undo = 519,
    Str_Redo = 520,
    Str_Csv_Filter = 521,
    Str_Csv_Not_Read = 522,
    Str_Csv_Not_Written = 523,
    Str_Csv_Line = 524,
    Str_Csv_Field_Count = 525,
};

// Only the starting size; the window can still be resized and maximised.
constexpr int Client_Width = 475;
constexpr int Client_Height = 337;
constexpr int Row_Height = 22;
// Widths in header order: Channel, Default Value, Mnemonic.
constexpr int Column_Widths[Dmx_Column_Count] = {100, 100, 250};

// Reasons of a refused import, in CsvProblem order after Field_Count.
int Problem_Text(CsvProblem problem) {
    // Field_Count gives 525, and the CsvProblem value just after it gives 526.
    return Str_Csv_Field_Count + static_cast<int>(problem) - static_cast<int>(CsvProblem::Field_Count);
}

} // namespace

// undo_ is declared before model_, so it is built first and *undo_ is valid when the model takes
// it. Both have the dialog as parent, so Qt deletes them with it.
TFDMXDefVal::TFDMXDefVal(SharedState& state, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFDMXDefVal>()), state_(state), undo_(new QUndoStack(this)),
      model_(new DmxTableModel(*undo_, this)) {
    // Must run before FormCreate, which uses the widgets that setupUi creates.
    ui->setupUi(this);
    FormCreate();
}

TFDMXDefVal::~TFDMXDefVal() = default;

void TFDMXDefVal::FormCreate() {
    setFont(Window_Font());
    // No minimise button is requested; maximise is, since the grid benefits from more room.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    Set_Up_Title_Panel(ui->P_Title, ui->L_SW_Code, ui->L_SW_Desc);
    resize(Client_Width, Client_Height);

    QTableView* grid = ui->ACG_DMX_Def_Val;
    grid->setModel(model_);
    // The delegate is owned by the grid. Every committed edit goes to Commit_Edit, which decides
    // between one cell and the whole selection.
    grid->setItemDelegate(new FillDelegate(
        [this](const QModelIndex& index, const QString& text) { Commit_Edit(index, text); }, grid));
    grid->verticalHeader()->hide();
    // Fixed row heights let the view place 65535 rows without measuring any of them.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setMinimumSectionSize(Row_Height);
    grid->verticalHeader()->setDefaultSectionSize(Row_Height);
    grid->horizontalHeader()->setFixedHeight(Row_Height);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    for (int column = 0; column < Dmx_Column_Count; ++column)
        grid->setColumnWidth(column, Column_Widths[column]);
    // The model calls this for its header tooltips, and ACG_DMX_Def_ValGridHint fills the text.
    model_->Set_Header_Hint([this](int row, int column) {
        QString hint;
        ACG_DMX_Def_ValGridHint(row, column, hint);
        return hint;
    });
    // Must come before Set_Lang, which sets texts on the four actions; they are null until
    // Create_Actions runs.
    Create_Actions();

    connect(ui->Btn_OK, &QPushButton::clicked, this, &TFDMXDefVal::Btn_OKClick);
    connect(ui->Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Btn_Import, &QPushButton::clicked, this, &TFDMXDefVal::Import_Csv);
    connect(ui->Btn_Export, &QPushButton::clicked, this, &TFDMXDefVal::Export_Csv);
    Set_Lang();
}

void TFDMXDefVal::Create_Actions() {
    QTableView* grid = ui->ACG_DMX_Def_Val;
    const auto add = [grid](QKeySequence::StandardKey key, auto handler) {
        auto* action = new QAction(grid);
        action->setShortcut(key);
        // With this context the shortcuts act only while the focus is in the grid or in one of its
        // children, such as an open cell editor.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(action, &QAction::triggered, grid, handler);
        grid->addAction(action);
        return action;
    };
    copy_ = add(QKeySequence::Copy, [this] { Copy_Selection(); });
    paste_ = add(QKeySequence::Paste, [this] { Paste_Clipboard(); });
    undo_action_ = add(QKeySequence::Undo, [this] { undo_->undo(); });
    redo_action_ = add(QKeySequence::Redo, [this] { undo_->redo(); });
    // The stack starts empty; after this, the canUndoChanged and canRedoChanged signals keep both
    // actions in step with it.
    undo_action_->setEnabled(false);
    redo_action_->setEnabled(false);
    connect(undo_, &QUndoStack::canUndoChanged, undo_action_, &QAction::setEnabled);
    connect(undo_, &QUndoStack::canRedoChanged, redo_action_, &QAction::setEnabled);
}

void TFDMXDefVal::Set_Lang() {
    const StringTable& strings = state_.Strings;
    setWindowTitle(Text(strings, Str_Caption));
    ui->L_SW_Desc->setText(Text(strings, Str_Title));
    Set_Caption_And_Hint(ui->Btn_OK, strings, Str_OK, Str_Hint_OK);
    Set_Caption_And_Hint(ui->Btn_Cancel, strings, Str_Cancel, Str_Hint_Cancel);
    Set_Caption_And_Hint(ui->Btn_Import, strings, Str_Import, Str_Hint_Import);
    Set_Caption_And_Hint(ui->Btn_Export, strings, Str_Export, Str_Hint_Export);
    copy_->setText(Text(strings, Str_Copy));
    paste_->setText(Text(strings, Str_Paste));
    undo_action_->setText(Text(strings, Str_Undo));
    redo_action_->setText(Text(strings, Str_Redo));
    model_->Set_Header_Texts(
        {Text(strings, Str_Channel), Text(strings, Str_Default_Value), Text(strings, Str_Mnemonic)});
    // Cleared first so that calling Set_Lang again does not append a second pair. Index 0 holds
    // the Default Value hint and index 1 the Mnemonic hint.
    Hint_Grid.clear();
    Hint_Grid << Text(strings, Str_Hint_Value) << Text(strings, Str_Hint_Mnemonic);
}

void TFDMXDefVal::ACG_DMX_Def_ValGridHint(int row, int column, QString& hint) const {
    // Only the header row gets a hint. Column - 1 indexes Hint_Grid, and QStringList::value
    // returns an empty string for an index out of range.
    if (row == 0 && (column == Default_Value_Column || column == Mnemonic_Column))
        hint = Hint_Grid.value(column - 1);
}

// Centred before the files are read, so that a box reporting a damaged one opens over the dialog in the
// middle of the screen, not where the dialog stood before it was placed.
void TFDMXDefVal::showEvent(QShowEvent* event) {
    Centre_On_Screen(this);
    QDialog::showEvent(event);
    // Runs on every show, so the table is reloaded from the files each time the dialog opens.
    FormShow();
}

void TFDMXDefVal::FormShow() {
    const ActiveProject& project = state_.Project;
    // Kept if the channel count cannot be read.
    int count = Default_Channel_Count;
    try {
        count = Read_Channel_Count(project.ParGen_File);
    } catch (const FileError& error) {
        // The table of the project opened before would be written into this one: use the usual count.
        Report_Error(this, error);
    }
    std::vector<DmxRow> rows;
    try {
        rows = Read_Dmx_Defaults(project.DMX_Default_File, count);
        loaded_file_damaged_ = false;
    } catch (const FileError& error) {
        Report_Error(this, error);
        rows = Blank_Dmx_Rows(count);
        // Blank rows replace the unreadable file. The flag tells the save on OK that the file on
        // disk was damaged.
        loaded_file_damaged_ = true;
    }
    model_->Set_Rows(std::move(rows));
    // Cleared after the load, so undo cannot reach back into rows from an earlier showing.
    undo_->clear();
    ui->ACG_DMX_Def_Val->scrollToTop();
    Select_Cell(0, Default_Value_Column);
    ui->ACG_DMX_Def_Val->setFocus();
}

void TFDMXDefVal::Select_Cell(int row, int column) {
    const QModelIndex cell = model_->index(row, column);
    // The index is invalid when the model has no rows, or the cell lies beyond its rows or
    // columns.
    if (!cell.isValid())
        return;
    ui->ACG_DMX_Def_Val->setCurrentIndex(cell);
    ui->ACG_DMX_Def_Val->scrollTo(cell);
}

bool TFDMXDefVal::Controllo_dati() {
    // bad_row is 1-based, as shown in the message. For example, row 5 reported selects grid row 4.
    const auto bad_row = ordinor::Controllo_dati(model_->Rows());
    if (!bad_row)
        return true;
    Messages::Show_Error(this, Text(state_.Strings, Str_Error_Row) + QString::number(*bad_row) +
                                   Text(state_.Strings, Str_Error_Range));
    // With hundreds of rows, the engineer is taken to the one to mend.
    Select_Cell(*bad_row - 1, Default_Value_Column);
    return false;
}

void TFDMXDefVal::Btn_OKClick() {
    if (!Controllo_dati())
        return;
    try {
        // Nothing is saved unless every row has passed the check.
        Save_Dmx_Defaults(state_.Project.DMX_Default_File, model_->Rows(), loaded_file_damaged_);
    } catch (const FileError& error) {
        Report_Error(this, error);
        // On a failed save the dialog stays open with the edits intact.
        return;
    }
    // The file just written is sound, so the damaged flag no longer applies.
    loaded_file_damaged_ = false;
    accept();
}

void TFDMXDefVal::Commit_Edit(const QModelIndex& index, const QString& text) {
    const QModelIndexList selected = ui->ACG_DMX_Def_Val->selectionModel()->selectedIndexes();
    // A fill happens only when the edited cell is part of a multi-cell selection. Otherwise just
    // that cell changes, and Change_Cells drops the change if the text is the same.
    if (selected.size() > 1 && selected.contains(index))
        Fill_Selection(text);
    else
        model_->Change_Cells({{{index.row(), index.column()}, text.toStdString()}});
}

void TFDMXDefVal::Fill_Selection(const QString& text) {
    // Every selected cell is collected; Fill_Changes decides which of them actually receive the
    // text.
    std::vector<DmxCell> cells;
    for (const QModelIndex& index : ui->ACG_DMX_Def_Val->selectionModel()->selectedIndexes())
        cells.push_back({index.row(), index.column()});
    model_->Change_Cells(Fill_Changes(cells, text.toStdString()));
}

void TFDMXDefVal::Copy_Selection() {
    const QModelIndexList selected = ui->ACG_DMX_Def_Val->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // Copies the bounding rectangle of the selection. For example, cells (2,1) and (4,2) copy rows
    // 2 to 4 and columns 1 to 2, including cells that are not selected.
    DmxCell first{selected[0].row(), selected[0].column()};
    DmxCell last = first;
    for (const QModelIndex& index : selected) {
        first = {std::min(first.Row, index.row()), std::min(first.Column, index.column())};
        last = {std::max(last.Row, index.row()), std::max(last.Column, index.column())};
    }
    QGuiApplication::clipboard()->setText(To_QString(Tab_Block_Text(model_->Rows(), first, last)));
}

void TFDMXDefVal::Paste_Clipboard() {
    const QModelIndex current = ui->ACG_DMX_Def_Val->currentIndex();
    if (!current.isValid())
        return;
    const auto block = Parse_Tab_Block(QGuiApplication::clipboard()->text().toStdString());
    // A block of exactly one row and one field.
    const bool one_value = block.size() == 1 && block[0].size() == 1;
    // One value pasted over a selection fills it, as in a spreadsheet.
    if (one_value && ui->ACG_DMX_Def_Val->selectionModel()->selectedIndexes().size() > 1) {
        Fill_Selection(To_QString(block[0][0]));
        return;
    }
    // Otherwise the block is laid out with its top-left at the current cell, and the model's row
    // count is passed to Paste_Changes.
    model_->Change_Cells(Paste_Changes(model_->Rows().size(), {current.row(), current.column()}, block));
}

void TFDMXDefVal::Import_Csv() {
    const StringTable& strings = state_.Strings;
    const QString path = FileDialogs::Open_File(this, Text(strings, Str_Import),
                                                To_QString(state_.Project.Project_Folder.string()),
                                                Text(strings, Str_Csv_Filter));
    if (path.isEmpty())
        return;
    std::string text;
    try {
        // Reading is limited to Dmx_Csv_File_Limit bytes.
        text = Read_Regular_File(path.toStdString(), Dmx_Csv_File_Limit);
    } catch (const FileError& error) {
        Messages::Show_Error(this, Text(strings, Str_Csv_Not_Read) + To_QString(error.what()));
        return;
    }
    const CsvImport imported = Dmx_Rows_From_Csv(text, static_cast<int>(model_->Rows().size()));
    // An import with any error changes nothing; the message names the line and the reason.
    if (imported.Error) {
        Messages::Show_Error(this, Text(strings, Str_Csv_Line) + QString::number(imported.Error->Line) +
                                       Text(strings, Problem_Text(imported.Error->Problem)));
        return;
    }
    std::vector<DmxCellChange> changes;
    for (const auto& [channel, row] : imported.Rows) {
        // CSV channels are 1-based; channel 1 maps to grid row 0. Both cells of every imported row
        // go into one Change_Cells call, so a single undo reverts the whole import.
        changes.push_back({{channel - 1, Default_Value_Column}, row.Default_Value});
        changes.push_back({{channel - 1, Mnemonic_Column}, row.Mnemonic});
    }
    model_->Change_Cells(std::move(changes));
}

void TFDMXDefVal::Export_Csv() {
    const StringTable& strings = state_.Strings;
    // Only the name the save dialog suggests; the user may choose any path.
    const std::filesystem::path proposed = state_.Project.Project_Folder / "DMX_Default_Values.csv";
    const QString path = FileDialogs::Save_File(this, Text(strings, Str_Export),
                                                To_QString(proposed.string()), Text(strings, Str_Csv_Filter));
    if (path.isEmpty())
        return;
    try {
        Replace_File_Atomically(path.toStdString(), Dmx_Rows_To_Csv(model_->Rows()));
    } catch (const FileError& error) {
        // The table is unchanged by a failed export; only the error is shown.
        Messages::Show_Error(this, Text(strings, Str_Csv_Not_Written) + To_QString(error.what()));
    }
}

} // namespace ordinor
