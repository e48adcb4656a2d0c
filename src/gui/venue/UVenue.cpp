/*
 * Shows every project of the projects folder as a row of a VenueModel, seen through a sorting and
 * filtering proxy in one table. Typed cells reach Edit_Cell through the model's edit handler, and
 * each accepted change becomes one VenueEditCommand on the undo stack. saved_ holds each row's
 * settings as read or last saved, by model row; Changed, Refresh_Status and Btn_SaveClick compare
 * the rows with it by position. Series, import and compile insist on saved edits first, then write
 * a plan or compile on a worker thread, and reread the folder with Load_Venue, which drops the
 * undo steps. Opening a row stores its name in chosen_ and accepts the dialog.
 */
#include "UVenue.h"

#include "core/common/FileError.h"
#include "core/common/FileLimits.h"
#include "core/common/WholeFile.h"
#include "core/lang/StringTable.h"
#include "core/venue/VenueChanges.h"
#include "core/venue/VenueCompile.h"
#include "core/venue/VenueCsv.h"
#include "gui/common/Colours.h"
#include "gui/common/ErrorReport.h"
#include "gui/common/FileDialogs.h"
#include "gui/common/Look.h"
#include "gui/common/Messages.h"
#include "gui/common/Texts.h"
#include "gui/common/TitlePanel.h"
#include "gui/venue/UVenueSeries.h"
#include "core/venue/VenueEdits.h"
#include "gui/venue/VenueModel.h"
#include "ui_UVenue.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QListWidget>
#include <QBoxLayout>
#include <QProgressDialog>
#include <QSortFilterProxyModel>
#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

namespace ordinor {

namespace {

// Keys into the StringTable, looked up through Text() each time a text is set, so Set_Lang only
// has to run again for a language change to show.
enum : int {
    Str_Csv_Filter = 521,
    Str_Discard_Changes = 1060,
    Str_Caption = 1350,
    Str_Title = 1351,
    Str_Filter = 1352,
    Str_Hint_Filter = 1353,
    Str_Template = 1354,
    Str_No_Template = 1355,
    Str_Open = 1356,
    Str_Hint_Open = 1357,
    Str_Series = 1358,
    Str_Hint_Series = 1359,
    Str_Import = 1360,
    Str_Hint_Import = 1361,
    Str_Export = 1362,
    Str_Hint_Export = 1363,
    Str_Compile = 1364,
    Str_Hint_Compile = 1365,
    Str_Undo = 1366,
    Str_Redo = 1367,
    Str_Save = 1368,
    Str_Hint_Save = 1369,
    Str_Close = 1370,
    Str_Projects = 1371,
    Str_Errors = 1372,
    Str_Warnings = 1373,
    Str_Unsaved = 1374,
    Str_Save_First = 1375,
    Str_Compiling = 1377,
    Str_Cancel = 1378,
    Str_Compiled = 1379,
    Str_Not_Compiled = 1380,
    Str_Compile_Stopped = 1381,
    Str_Written = 1390,
    Str_Hint_Undo = 1391,
    Str_Hint_Redo = 1392,
    Str_Hint_Close = 1393,
};

// The size the window opens at; Arrange_Controls applies it once, and the user may resize freely
// afterwards.
constexpr int Client_Width = 1000;
constexpr int Client_Height = 600;
// Added to each measured content width in Size_Columns, so that text keeps clear of the cell
// edges: an address 90 pixels wide asks for a 108-pixel column.
constexpr int Cell_Padding = 18;

// Error red and warning amber as they read on the view's grounds, light or dark; with a margin, since
// the smoothed edges of small glyphs never reach the colour itself.
QColor Readable_On_Cells(const QColor& wanted, const QPalette& palette) {
    // A checked margin of one over Text_Contrast. The colour is adjusted against Base first and
    // that result against AlternateBase, since the alternating rows show both grounds.
    constexpr double ratio = Text_Contrast + 1.0;
    const QColor once = Readable_On(wanted, palette.color(QPalette::Base), ratio);
    return Readable_On(once, palette.color(QPalette::AlternateBase), ratio);
}

// Maps a model column to the field that Apply_Venue_Edit checks. Columns without a field, such as
// the name or the problems, give nullopt, so Edit_Cell refuses them; the map column is handled
// before this is asked.
std::optional<VenueField> Field_Of(int column) {
    switch (column) {
    case VenueModel::Address_Column:
        return VenueField::Address;
    case VenueModel::Mask_Column:
        return VenueField::Mask;
    case VenueModel::Gateway_Column:
        return VenueField::Gateway;
    case VenueModel::Port_Column:
        return VenueField::Port;
    case VenueModel::Direction_Column:
        return VenueField::Direction;
    case VenueModel::Channels_Column:
        return VenueField::Channels;
    default:
        return std::nullopt;
    }
}

// One edit of one row: the settings before and after it.
class VenueEditCommand final : public QUndoCommand {
public:
    // Keeps both full settings, so undo and redo only store one or the other. The row is a model
    // row, not a proxy row, so sorting or filtering after the edit does not change which project
    // it touches.
    VenueEditCommand(VenueModel& model, int row, ParGenSettings before, ParGenSettings after)
        : model_(model), row_(row), before_(std::move(before)), after_(std::move(after)) {}
    // QUndoStack::push calls redo at once, so this is also what applies a new edit pushed by
    // Edit_Cell.
    void redo() override { model_.Set_Settings(row_, after_); }
    void undo() override { model_.Set_Settings(row_, before_); }

private:
    VenueModel& model_;
    int row_;
    ParGenSettings before_;
    ParGenSettings after_;
};

} // namespace

// The undo stack, model, proxy and series dialog are children of the window and go with it.
// setupUi must come first, since every later step reaches the widgets in ui; the rows stay empty
// until the first showing reads them.
TFVenue::TFVenue(const AppFolders& folders, const StringTable& strings, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFVenue>()), folders_(folders), strings_(strings),
      undo_(new QUndoStack(this)), model_(new VenueModel(strings, this)),
      proxy_(new QSortFilterProxyModel(this)), series_(new TFVenueSeries(strings, this)) {
    ui->setupUi(this);
    Arrange_Controls();
    Set_Lang();
    Refresh_Status();
    Refresh_Buttons();
}

// The undo stack, a child, empties itself on its way out: its signals must not reach this half-destroyed
// window.
TFVenue::~TFVenue() {
    undo_->disconnect(this);
    // The model's signals go to Refresh_Status and Refresh_Problem_List, which touch ui widgets
    // that may already be gone.
    model_->disconnect(this);
}

void TFVenue::Arrange_Controls() {
    setFont(Window_Font());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    resize(Client_Width, Client_Height);
    Set_Up_Title_Panel(ui->P_Title, ui->L_SW_Code, ui->L_SW_Desc);
    for (QLabel* label : {ui->L_Filter, ui->L_Template})
        Make_Grey(label);
    // Wide enough to type two dotted addresses without scrolling the box.
    ui->E_Filter->setMinimumWidth(ui->E_Filter->fontMetrics().horizontalAdvance("255.255.255.255") * 2);
    ui->CB_Template->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    proxy_->setSourceModel(model_);
    // Sorting goes by the model's Sort_Role rather than by the displayed text.
    proxy_->setSortRole(VenueModel::Sort_Role);
    // A key column of -1 makes the filter text match in any column of a row.
    proxy_->setFilterKeyColumn(-1);
    proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy_->setSortCaseSensitivity(Qt::CaseInsensitive);

    QTableView* table = ui->ACG_Venue;
    table->setModel(proxy_);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    // The table is the delegate's parent and deletes it.
    table->setItemDelegateForColumn(VenueModel::Direction_Column, new DirectionDelegate(table));
    table->setWordWrap(false);
    table->setAlternatingRowColors(true);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->verticalHeader()->hide();
    // Every row alike: the view never measures a thousand rows.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font's height plus 8 pixels; fixed, so a language or font change needs no
    // measuring of rows.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The problems take what the window has left, yet never less than their header needs: stretching
    // the last section would squeeze it below that on a narrow screen.
    table->horizontalHeader()->setStretchLastSection(false);
    // Viewport resizes come to eventFilter, which gives the problems column the new width.
    table->viewport()->installEventFilter(this);
    // A resize of any other column refits the problems column. The fit itself resizes the problems
    // column and emits this signal again, which the check keeps from looping.
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column != VenueModel::Problems_Column)
            Fit_Problems_Column();
    });
    table->horizontalHeader()->setHighlightSections(false);
    table->setSortingEnabled(true);
    // The sheet opens sorted by name, rising.
    table->sortByColumn(VenueModel::Name_Column, Qt::AscendingOrder);

    // Given the table, the lambda recomputes the error red and warning amber from its palette for
    // the model, then rebuilds the problem list, whose item colours come from the model.
    Follow_Palette(table, "venue-problems", [this](QWidget* view) {
        model_->Set_Colours(Readable_On_Cells(Invalid_Mark_Colour(), view->palette()),
                            Readable_On_Cells(QColor(0xE0, 0x90, 0x00), view->palette()));
        Refresh_Problem_List();
    });

    // The model hands each typed value to Edit_Cell with its model row; the returned bool tells
    // whether the edit was taken.
    model_->Set_Edit_Handler(
        [this](int row, int column, const QVariant& value) { return Edit_Cell(row, column, value); });
    connect(model_, &VenueModel::Problems_Changed, this, &TFVenue::Refresh_Status);
    connect(model_, &VenueModel::Problems_Changed, this, &TFVenue::Refresh_Problem_List);
    connect(model_, &QAbstractItemModel::modelReset, this, &TFVenue::Refresh_Problem_List);
    ui->LB_Problems->setWordWrap(true);
    // At most six lines of problems plus the frame above and below; more problems scroll inside
    // the list.
    ui->LB_Problems->setMaximumHeight(ui->LB_Problems->fontMetrics().lineSpacing() * 6 +
                                      2 * ui->LB_Problems->frameWidth());
    // The table takes all spare height of the window; the top layout is taken to be a box layout.
    static_cast<QBoxLayout*>(layout())->setStretchFactor(table, 1);
    // Items are added in the order of Problems(), so the list row is also the problem's index;
    // selecting a problem selects its first project in the table.
    connect(ui->LB_Problems, &QListWidget::currentRowChanged, this, [this](int index) {
        const auto& problems = model_->Problems();
        if (index >= 0 && index < static_cast<int>(problems.size()))
            Select_Project(problems[static_cast<std::size_t>(index)].Projects.front());
    });
    // indexChanged fires on push, undo and redo alike, so the status line and buttons follow every
    // edit and every step back.
    connect(undo_, &QUndoStack::indexChanged, this, [this] {
        Refresh_Status();
        Refresh_Buttons();
    });
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TFVenue::Refresh_Buttons);
    connect(table->selectionModel(), &QItemSelectionModel::currentChanged, this, &TFVenue::Refresh_Buttons);
    // A cell that cannot be edited opens its project; the others open their editor.
    connect(table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // Flags are asked of the source index, since the view's index belongs to the proxy.
        const QModelIndex source = proxy_->mapToSource(index);
        if (!(model_->flags(source) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
            Open_Row(source.row());
    });
    // A fixed string, not a pattern, so the dots of a typed address match only dots.
    connect(ui->E_Filter, &QLineEdit::textChanged, proxy_, &QSortFilterProxyModel::setFilterFixedString);

    // Window-wide shortcuts, so the keys work whether the focus is in the table, the filter box or
    // a button.
    const auto key = [this](const QList<QKeySequence>& keys, auto handler) {
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
    };
    key({QKeySequence::Undo}, [this] { undo_->undo(); });
    // Ctrl+Y is what Windows users press, Ctrl+Shift+Z what the rest of the world does: both redo.
    key({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        [this] { undo_->redo(); });

    connect(ui->Btn_Open, &QPushButton::clicked, this, &TFVenue::Btn_OpenClick);
    // The buttons drive the stack directly; its indexChanged then refreshes status and buttons.
    connect(ui->Btn_Undo, &QPushButton::clicked, undo_, &QUndoStack::undo);
    connect(ui->Btn_Redo, &QPushButton::clicked, undo_, &QUndoStack::redo);
    connect(ui->Btn_Save, &QPushButton::clicked, this, &TFVenue::Btn_SaveClick);
    connect(ui->Btn_Series, &QPushButton::clicked, this, &TFVenue::Btn_SeriesClick);
    connect(ui->Btn_Import, &QPushButton::clicked, this, &TFVenue::Btn_ImportClick);
    connect(ui->Btn_Export, &QPushButton::clicked, this, &TFVenue::Btn_ExportClick);
    connect(ui->Btn_Compile, &QPushButton::clicked, this, &TFVenue::Btn_CompileClick);
    // Close goes through the reject override, which asks before dropping unsaved edits.
    connect(ui->Btn_Close, &QPushButton::clicked, this, &QDialog::reject);
}

void TFVenue::Set_Lang() {
    setWindowTitle(Text(strings_, Str_Caption));
    ui->L_SW_Desc->setText(Text(strings_, Str_Title));
    ui->L_Filter->setText(Text(strings_, Str_Filter));
    ui->E_Filter->setToolTip(Text(strings_, Str_Hint_Filter));
    ui->L_Template->setText(Text(strings_, Str_Template));
    // The template box picks the template for an import, so it shares the import hint.
    ui->CB_Template->setToolTip(Text(strings_, Str_Hint_Import));
    Set_Caption_And_Hint(ui->Btn_Open, strings_, Str_Open, Str_Hint_Open);
    Set_Caption_And_Hint(ui->Btn_Series, strings_, Str_Series, Str_Hint_Series);
    Set_Caption_And_Hint(ui->Btn_Import, strings_, Str_Import, Str_Hint_Import);
    Set_Caption_And_Hint(ui->Btn_Export, strings_, Str_Export, Str_Hint_Export);
    Set_Caption_And_Hint(ui->Btn_Compile, strings_, Str_Compile, Str_Hint_Compile);
    Set_Caption_And_Hint(ui->Btn_Save, strings_, Str_Save, Str_Hint_Save);
    Set_Caption_And_Hint(ui->Btn_Close, strings_, Str_Close, Str_Hint_Close);
    // The hints tell the keys, in the desktop's own way of writing them.
    const auto with_keys = [this](QPushButton* button, int caption, int hint, const QKeySequence& keys) {
        button->setText(Text(strings_, caption));
        button->setToolTip(Text(strings_, hint) + " (" + keys.toString(QKeySequence::NativeText) + ")");
    };
    with_keys(ui->Btn_Undo, Str_Undo, Str_Hint_Undo, QKeySequence(QKeySequence::Undo));
    // Only Ctrl+Y is named in the hint, though Ctrl+Shift+Z redoes too.
    with_keys(ui->Btn_Redo, Str_Redo, Str_Hint_Redo, QKeySequence(Qt::CTRL | Qt::Key_Y));
    // The series dialog and the model's texts follow the language; the templates are rebuilt for
    // their first entry and the columns resized, since translated headers change their widths.
    series_->Set_Lang();
    model_->Refresh_Texts();
    Refresh_Templates();
    Size_Columns();
    Refresh_Status();
}

void TFVenue::showEvent(QShowEvent* event) {
    // Centred only at the first showing; later showings keep where the user moved the window.
    if (!placed_) {
        placed_ = true;
        Centre_On_Screen(this);
    }
    QDialog::showEvent(event);
    // Read once the window is painted, so that it shows at once and a report of an unreadable folder
    // opens over it.
    if (!read_) {
        read_ = true;
        // Queued, so it runs after the showing has been handled. The check skips the read when the
        // window was closed meanwhile or rows are already there.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible() && model_->Rows().empty())
                    Load_Venue();
            },
            Qt::QueuedConnection);
    }
}

void TFVenue::Load_Venue() {
    // Set here as well, so a load made before the first showing keeps showEvent from queueing a
    // second one.
    read_ = true;
    std::vector<VenueRow> rows;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // On a FileError rows stay empty and the sheet shows no project. The wait cursor is lifted for
    // the report and set again, so the restore below still balances the first one.
    try {
        rows = Read_Venue(folders_.Projects_Folder);
    } catch (const FileError& error) {
        QApplication::restoreOverrideCursor();
        Report_Error(this, error);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // saved_ is rebuilt in the same order as the model rows, which every comparison by position
    // relies on.
    saved_.clear();
    saved_.reserve(rows.size());
    for (const VenueRow& row : rows)
        saved_.push_back(row.Settings);
    model_->Set_Rows(std::move(rows));
    QApplication::restoreOverrideCursor();
    // The old undo steps name rows of the previous read, so they are dropped.
    undo_->clear();
    // Templates, column widths, status and buttons all depend on the new rows.
    Refresh_Templates();
    Size_Columns();
    Refresh_Status();
    Refresh_Buttons();
}

// Each column as wide as its header and its widest value need; the problems take what is left. Names
// are measured, the other columns by their widest possible value, so that no row is looked at twice.
void TFVenue::Size_Columns() {
    QTableView* table = ui->ACG_Venue;
    QHeaderView* header = table->horizontalHeader();
    const QFontMetrics metrics = table->fontMetrics();
    const auto widest = [&](std::initializer_list<QString> texts) {
        int width = 0;
        for (const QString& text : texts)
            width = std::max(width, metrics.horizontalAdvance(text));
        return width;
    };
    // A floor for the name column, so that short names or an empty sheet still give it a usable
    // width.
    int name_width = metrics.horizontalAdvance("Converter 00");
    for (const VenueRow& row : model_->Rows())
        name_width = std::max(name_width, metrics.horizontalAdvance(To_QString(row.Name)));
    const int address = widest({"255.255.255.255"});
    const int check_box = table->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, table);
    // One width per column in the model's column order. Names are capped at 24 widths of M, and
    // the check box column is the indicator plus one digit plus 6 pixels. The problems column gets
    // 0 here and is sized by Fit_Problems_Column.
    const int content[VenueModel::Column_Count] = {
        std::min(name_width, metrics.horizontalAdvance("M") * 24),
        address,
        address,
        std::max(address, metrics.horizontalAdvance(Text(strings_, 1328))),
        widest({"65535"}),
        widest({"OUT", "IN"}),
        widest({"65535"}),
        check_box + widest({"0"}) + 6,
        widest({Text(strings_, 1325), Text(strings_, 1326), Text(strings_, 1327)}),
        0,
    };
    // Each column except the last is the larger of its header's hint and its content plus padding;
    // an address header whose hint is 120 wins over 90 + 18 = 108.
    for (int column = 0; column < VenueModel::Column_Count - 1; ++column)
        table->setColumnWidth(column,
                              std::max(header->sectionSizeHint(column), content[column] + Cell_Padding));
    // Runs last, since the problems width depends on where the other columns end.
    Fit_Problems_Column();
}

void TFVenue::Fit_Problems_Column() {
    QTableView* table = ui->ACG_Venue;
    QHeaderView* header = table->horizontalHeader();
    const int last = VenueModel::Problems_Column;
    // The position of the last column equals the width taken by the columns before it. A viewport
    // of 900 with 780 taken gives 120, unless the header needs 150, in which case the table
    // scrolls sideways by pixels.
    const int others = header->sectionPosition(last);
    table->setColumnWidth(last, std::max(header->sectionSizeHint(last), table->viewport()->width() - others));
}

bool TFVenue::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->ACG_Venue->viewport() && event->type() == QEvent::Resize)
        Fit_Problems_Column();
    // The event goes on unchanged; the filter only watches.
    return QDialog::eventFilter(watched, event);
}

bool TFVenue::Edit_Cell(int row, int column, const QVariant& value) {
    // The row is a model row, as the model's edit handler passes it.
    if (row < 0 || row >= static_cast<int>(model_->Rows().size()))
        return false;
    const ParGenSettings before = model_->Rows()[static_cast<std::size_t>(row)].Settings;
    ParGenSettings after = before;
    // The map column is a check box, so its value arrives as a bool.
    if (column == VenueModel::Map_Column) {
        after.DMX_Map = value.toBool();
    } else if (const std::optional<VenueField> field = Field_Of(column)) {
        const QString typed = value.toString();
        // Apply_Venue_Edit changes after in place and returns the string key of its refusal, or
        // nothing when the text was accepted.
        if (const std::optional<int> refused = Apply_Venue_Edit(after, *field, typed.toStdString())) {
            QString text = Text(strings_, *refused);
            // For a text that is not an address, the message ends with what was typed.
            if (*refused == Venue_Not_Address_Text)
                text += typed;
            // Said once the editor has closed, never from inside the view's commit.
            QMetaObject::invokeMethod(
                this, [this, text] { Messages::Show_Error(this, text); }, Qt::QueuedConnection);
            // Refusing keeps the cell's old value in the model.
            return false;
        }
    } else {
        return false;
    }
    // Typing back the value already there gives no undo step and no change.
    if (after == before)
        return false;
    // Pushing runs redo, which is what stores after in the model.
    undo_->push(new VenueEditCommand(*model_, row, before, after));
    return true;
}

bool TFVenue::Changed() const {
    const std::vector<VenueRow>& rows = model_->Rows();
    // A different row count counts as a change, since rows can then no longer be paired by
    // position.
    if (rows.size() != saved_.size())
        return true;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].Settings != saved_[i])
            return true;
    }
    return false;
}

void TFVenue::Refresh_Status() {
    const std::vector<VenueRow>& rows = model_->Rows();
    int changed = 0;
    // Only rows present in both are counted: with 3 of 50 differing, the line ends with the
    // unsaved text followed by 3.
    for (std::size_t i = 0; i < rows.size() && i < saved_.size(); ++i)
        changed += rows[i].Settings != saved_[i] ? 1 : 0;
    const QString gap = QStringLiteral("   ");
    QString text = Text(strings_, Str_Projects) + QString::number(rows.size()) + gap +
                   Text(strings_, Str_Errors) + QString::number(model_->Error_Count()) + gap +
                   Text(strings_, Str_Warnings) + QString::number(model_->Warning_Count());
    if (changed > 0)
        text += gap + Text(strings_, Str_Unsaved) + QString::number(changed);
    ui->L_Status->setText(text);
}

void TFVenue::Refresh_Problem_List() {
    QListWidget* list = ui->LB_Problems;
    // Blocked so that clearing and refilling emits no currentRowChanged, which would move the
    // table's selection.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const VenueProblem& problem : model_->Problems()) {
        auto* item = new QListWidgetItem(To_QString(Problem_Text(problem, strings_)), list);
        // The colour follows the rule's severity, from the colours the model received through
        // Set_Colours.
        item->setForeground(model_->Colour_Of(Rule_Severity(problem.Rule)));
    }
}

void TFVenue::Select_Project(const std::string& name) {
    const std::vector<VenueRow>& rows = model_->Rows();
    // The first row of that name is taken.
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const VenueRow& row) { return row.Name == name; });
    if (found == rows.end())
        return;
    const QModelIndex shown = proxy_->mapFromSource(model_->index(static_cast<int>(found - rows.begin()), 0));
    // A row hidden by the filter has no index in the proxy and is left unselected.
    if (!shown.isValid())
        return;
    ui->ACG_Venue->selectionModel()->setCurrentIndex(
        shown, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ui->ACG_Venue->scrollTo(shown);
}

void TFVenue::Refresh_Buttons() {
    ui->Btn_Open->setEnabled(Current_Row() >= 0);
    ui->Btn_Undo->setEnabled(undo_->canUndo());
    ui->Btn_Redo->setEnabled(undo_->canRedo());
    ui->Btn_Save->setEnabled(Changed());
}

void TFVenue::Refresh_Templates() {
    QComboBox* box = ui->CB_Template;
    // Index 0 is the no-template entry. A chosen name is looked for again after the rebuild; if it
    // is gone, findText gives -1 and the box falls back to 0.
    const QString kept = box->currentIndex() > 0 ? box->currentText() : QString();
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(Text(strings_, Str_No_Template));
    for (const VenueRow& row : model_->Rows()) {
        // Only projects that could be read are offered as templates.
        if (row.Is_Readable())
            box->addItem(To_QString(row.Name));
    }
    const int again = kept.isEmpty() ? 0 : box->findText(kept);
    box->setCurrentIndex(std::max(again, 0));
}

int TFVenue::Current_Row() const {
    const QModelIndex current = ui->ACG_Venue->selectionModel()->currentIndex();
    if (!current.isValid())
        return -1;
    // -1 when nothing is current; otherwise the model row behind the proxy row.
    return proxy_->mapToSource(current).row();
}

std::vector<std::string> TFVenue::Selected_Names() const {
    std::vector<std::string> names;
    // selectedRows gives one index per fully selected row; each is mapped to its model row to find
    // the name.
    for (const QModelIndex& index : ui->ACG_Venue->selectionModel()->selectedRows())
        names.push_back(model_->Rows()[static_cast<std::size_t>(proxy_->mapToSource(index).row())].Name);
    std::sort(names.begin(), names.end());
    return names;
}

void TFVenue::Btn_OpenClick() {
    Open_Row(Current_Row());
}

void TFVenue::Open_Row(int row) {
    if (row < 0 || row >= static_cast<int>(model_->Rows().size()))
        return;
    // Opening another project drops unsaved edits, so the user is asked, No being the default.
    if (Changed() && !Messages::Ask_Yes_No_Default_No(this, Text(strings_, Str_Discard_Changes)))
        return;
    // Read by the caller through Chosen_Project() after exec() returns.
    chosen_ = model_->Rows()[static_cast<std::size_t>(row)].Name;
    accept();
}

void TFVenue::Btn_SaveClick() {
    // The current rows with their saved settings put back, so Plan_Edits compares exactly what was
    // read or last saved with what is shown now.
    std::vector<VenueRow> before = model_->Rows();
    for (std::size_t i = 0; i < before.size() && i < saved_.size(); ++i)
        before[i].Settings = saved_[i];
    const VenuePlan plan = Plan_Edits(before, model_->Rows());
    try {
        Write_Venue_Plan(folders_.Projects_Folder, plan);
    } catch (const FileError& error) {
        // The edits stay in the window, to be saved again once the cause is gone.
        Report_Error(this, error);
        return;
    }
    // The shown settings become the saved ones and the stack is marked clean. The undo steps
    // remain, so undoing after a save marks rows as changed again.
    for (std::size_t i = 0; i < saved_.size() && i < model_->Rows().size(); ++i)
        saved_[i] = model_->Rows()[i].Settings;
    undo_->setClean();
    Refresh_Status();
    Refresh_Buttons();
}

bool TFVenue::Saved_First() {
    if (!Changed())
        return true;
    Messages::Show_Information(this, Text(strings_, Str_Save_First));
    return false;
}

bool TFVenue::Write_Plan(const VenuePlan& plan) {
    try {
        Write_Venue_Plan(folders_.Projects_Folder, plan);
    } catch (const FileError& error) {
        Report_Error(this, error);
        return false;
    }
    // Rereading shows new projects and rewrites the status line, so the count of written files is
    // appended only afterwards.
    Load_Venue();
    ui->L_Status->setText(ui->L_Status->text() + "   " + Text(strings_, Str_Written) +
                          QString::number(plan.Writes.size()));
    return true;
}

void TFVenue::Btn_SeriesClick() {
    if (!Saved_First())
        return;
    // Each readable project is offered as a template, with its address as text.
    std::vector<std::pair<std::string, std::string>> templates;
    for (const VenueRow& row : model_->Rows()) {
        if (row.Is_Readable())
            templates.emplace_back(row.Name, Ipv4_Text(row.Values.Address));
    }
    series_->Set_Templates(templates);
    // Called by the series dialog with its request. A refusal is shown over the series dialog and
    // returns false; otherwise the plan is written and the sheet reread.
    series_->Set_Planner([this](const SeriesRequest& request) {
        const VenuePlanOrRefusal planned = Plan_Series(folders_.Projects_Folder, model_->Rows(), request);
        if (const auto* refusal = std::get_if<VenueRefusal>(&planned)) {
            Messages::Show_Error(series_, To_QString(Refusal_Text(*refusal, strings_)));
            return false;
        }
        return Write_Plan(std::get<VenuePlan>(planned));
    });
    series_->exec();
}

void TFVenue::Btn_ImportClick() {
    if (!Saved_First())
        return;
    const QString path =
        FileDialogs::Open_File(this, Text(strings_, Str_Import), Path_Text(folders_.Projects_Folder),
                               Text(strings_, Str_Csv_Filter));
    if (path.isEmpty())
        return;
    std::string text;
    try {
        // The read is capped at Venue_Csv_File_Limit bytes; a larger or unreadable file arrives as
        // a FileError.
        text = Read_Regular_File(To_Path(path), Venue_Csv_File_Limit);
    } catch (const FileError& error) {
        Report_Error(this, error);
        return;
    }
    const VenueCsvImport imported = Venue_From_Csv(text);
    if (imported.Refusal) {
        Messages::Show_Error(this, To_QString(Refusal_Text(*imported.Refusal, strings_)));
        return;
    }
    // Index 0 is the no-template entry and passes an empty name.
    const std::string template_name =
        ui->CB_Template->currentIndex() > 0 ? ui->CB_Template->currentText().toStdString() : std::string();
    const VenuePlanOrRefusal planned =
        Plan_Import(folders_.Projects_Folder, model_->Rows(), imported.Entries, template_name);
    if (const auto* refusal = std::get_if<VenueRefusal>(&planned)) {
        Messages::Show_Error(this, To_QString(Refusal_Text(*refusal, strings_)));
        return;
    }
    Write_Plan(std::get<VenuePlan>(planned));
}

void TFVenue::Btn_ExportClick() {
    // Suggests venue.csv in the projects folder.
    const QString path = FileDialogs::Save_File(this, Text(strings_, Str_Export),
                                                Path_Text(folders_.Projects_Folder / "venue.csv"),
                                                Text(strings_, Str_Csv_Filter));
    if (path.isEmpty())
        return;
    try {
        // Exports the rows as shown, unsaved edits included, since export does not ask for a save
        // first.
        Write_Output_File(To_Path(path), Venue_To_Csv(model_->Rows()));
    } catch (const FileError& error) {
        Report_Error(this, error);
    }
}

// The images are compiled off the window thread: the window keeps painting, the progress shows and its
// Cancel stops before the next project.
void TFVenue::Btn_CompileClick() {
    if (!Saved_First())
        return;
    const std::vector<std::string> names = Selected_Names();
    // With no row selected, every project is compiled and the total counts all rows.
    const int total =
        names.empty() ? static_cast<int>(model_->Rows().size()) : static_cast<int>(names.size());
    QProgressDialog progress(Text(strings_, Str_Compiling), Text(strings_, Str_Cancel), 0, total, this);
    // Window-modal and shown at once. Auto close and auto reset are off, so reaching the maximum
    // neither hides nor resets the dialog before it is closed below.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    // Atomic, since the Cancel handler writes it on the window thread while the worker reads it.
    std::atomic<bool> cancel{false};
    connect(&progress, &QProgressDialog::canceled, this, [&cancel] { cancel = true; });

    std::vector<CompileOutcome> outcomes;
    // A PROJECTS folder gone since the sheet was read; nothing may unwind out of the worker.
    std::optional<FileError> folder_gone;
    QEventLoop waiting;
    const std::filesystem::path projects = folders_.Projects_Folder;
    // The worker uses these locals by reference; the method does not leave before the join, so
    // they outlive it.
    std::thread worker([&] {
        try {
            // The progress callback runs on the worker. It posts each step to the window thread
            // and returns false once Cancel was pressed, which stops before the next project.
            outcomes = Compile_Projects(projects, names, [&](int done, int count) {
                QMetaObject::invokeMethod(
                    &progress,
                    [&progress, done, count] {
                        progress.setMaximum(count);
                        progress.setValue(done);
                    },
                    Qt::QueuedConnection);
                return !cancel.load();
            });
        } catch (const FileError& error) {
            folder_gone = error;
        }
        // The quit is queued, so even if the worker finishes before exec starts, the event waits
        // and ends the loop once it runs.
        QMetaObject::invokeMethod(
            &waiting, [&waiting] { waiting.quit(); }, Qt::QueuedConnection);
    });
    waiting.exec();
    // The worker has finished by now; join only reclaims the thread.
    worker.join();
    // What the worker posted last has been delivered before the loop ended.
    progress.close();
    if (folder_gone) {
        Report_Error(this, *folder_gone);
        return;
    }

    int compiled = 0;
    QStringList failures;
    for (const CompileOutcome& outcome : outcomes) {
        if (outcome.Error.empty())
            ++compiled;
        else
            failures << To_QString(outcome.Name) + ": " + To_QString(outcome.Error);
    }
    // Rereading shows what the compile wrote; the status it sets gets the result appended.
    Load_Venue();
    // Stopped only when Cancel was pressed and fewer outcomes than planned came back: with 10
    // planned, 4 back and Cancel pressed, the line reports a stop with the count compiled. A
    // Cancel after the last project reads as a full compile.
    const bool stopped = cancel.load() && static_cast<int>(outcomes.size()) < total;
    ui->L_Status->setText(ui->L_Status->text() + "   " +
                          Text(strings_, stopped ? Str_Compile_Stopped : Str_Compiled) +
                          QString::number(compiled));
    if (!failures.isEmpty())
        Messages::Show_Error(this, Text(strings_, Str_Not_Compiled) + "\n" + failures.join('\n'));
}

void TFVenue::reject() {
    // A cell still being typed into counts too: taking the focus from its editor commits it.
    QTableView* table = ui->ACG_Venue;
    // Moving the focus to the table commits an open editor, so Changed sees what is still being
    // typed.
    if (QWidget* focus = QApplication::focusWidget(); focus && focus != table && table->isAncestorOf(focus))
        table->setFocus();
    if (Changed() && !Messages::Ask_Yes_No_Default_No(this, Text(strings_, Str_Discard_Changes)))
        return;
    // Reached with no unsaved edits, or once the user agreed to drop them.
    QDialog::reject();
}

} // namespace ordinor
