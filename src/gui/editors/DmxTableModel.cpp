/*
 * A table model over DmxRow values whose edits all go through the undo stack. setData and
 * Change_Cells drop changes that are out of range, in uneditable columns or unchanged, then push
 * one command. That command snapshots the old texts and applies the new ones through Apply, which
 * writes the rows and signals the changed block. data flags default values that fail their check
 * through Invalid_Role and a tooltip. FillDelegate draws that flag as a red frame, gives the
 * channel column button colours, and reddens a default-value editor at each key. Set_Rows replaces
 * every row with a model reset.
 */
#include "DmxTableModel.h"

#include "core/editors/DmxDefaults.h"
#include "gui/common/Look.h"
#include "gui/common/Texts.h"

#include <QLineEdit>
#include <QPainter>
#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>

namespace ordinor {

namespace {

// Holds the model by reference, so the command must not outlive it; the old texts are read in the
// constructor, before QUndoStack::push runs redo.
class DmxEditCommand final : public QUndoCommand {
public:
    DmxEditCommand(DmxTableModel& model, std::vector<DmxCellChange> changes)
        : model_(model), new_texts_(std::move(changes)) {
        old_texts_.reserve(new_texts_.size());
        // Old texts follow the order of the new ones, so undo restores exactly the cells redo
        // changed.
        for (const DmxCellChange& change : new_texts_)
            old_texts_.push_back({change.Cell, Cell_Text(model.Rows(), change.Cell)});
    }
    void redo() override { model_.Apply(new_texts_); }
    void undo() override { model_.Apply(old_texts_); }

private:
    DmxTableModel& model_;
    std::vector<DmxCellChange> new_texts_;
    std::vector<DmxCellChange> old_texts_;
};

} // namespace

DmxTableModel::DmxTableModel(QUndoStack& undo, QObject* parent) : QAbstractTableModel(parent), undo_(undo) {}

void DmxTableModel::Set_Rows(std::vector<DmxRow> rows) {
    // A full reset rather than row signals, since any number of rows may differ.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void DmxTableModel::Set_Header_Texts(const QStringList& texts) {
    header_texts_ = texts;
    // Signals every column whatever the list's length; headerData ignores sections past the list.
    emit headerDataChanged(Qt::Horizontal, 0, Dmx_Column_Count - 1);
}

void DmxTableModel::Change_Cells(std::vector<DmxCellChange> changes) {
    // Drops, for example, a change to row 5 of a five-row table, a change to an uneditable column,
    // or one that writes the text already there; if nothing is left, no command is pushed and the
    // stack gains no empty step.
    std::erase_if(changes, [this](const DmxCellChange& change) {
        return change.Cell.Row < 0 || change.Cell.Row >= rowCount() || !Is_Editable(change.Cell.Column) ||
               Cell_Text(rows_, change.Cell) == change.Text;
    });
    if (!changes.empty())
        undo_.push(new DmxEditCommand(*this, std::move(changes)));
}

void DmxTableModel::Apply(const std::vector<DmxCellChange>& changes) {
    if (changes.empty())
        return;
    // Starts from an inverted box so the first change sets every edge: changes to cells (2,3) and
    // (7,1) signal rows 2 to 7 and columns 1 to 3.
    int top = rowCount(), bottom = -1, left = Dmx_Column_Count, right = -1;
    for (const DmxCellChange& change : changes) {
        Set_Cell_Text(rows_, change.Cell, change.Text);
        top = std::min(top, change.Cell.Row);
        bottom = std::max(bottom, change.Cell.Row);
        left = std::min(left, change.Cell.Column);
        right = std::max(right, change.Cell.Column);
    }
    // One signal covers the whole bounding box, untouched cells inside it included.
    emit dataChanged(index(top, left), index(bottom, right), {Qt::DisplayRole, Qt::EditRole});
}

int DmxTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DmxTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Dmx_Column_Count;
}

QVariant DmxTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return To_QString(Cell_Text(rows_, {index.row(), index.column()}));
    if (role == Invalid_Role)
        return Is_Invalid(index);
    // A tooltip only for an invalid cell and only once a text function is set; its text depends on
    // the row.
    if (role == Qt::ToolTipRole && invalid_text_ && Is_Invalid(index))
        return invalid_text_(index.row());
    return {};
}

bool DmxTableModel::Is_Invalid(const QModelIndex& index) const {
    // Only the default-value column is ever checked.
    return index.isValid() && index.column() == Default_Value_Column &&
           !Is_Valid_Default_Value(Cell_Text(rows_, {index.row(), index.column()}));
}

QVariant DmxTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Other orientations, and sections beyond the header texts, fall back to Qt's defaults.
    if (orientation != Qt::Horizontal || section < 0 || section >= header_texts_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return header_texts_[section];
    if (role == Qt::ToolTipRole && header_hint_) {
        // The hint function gets 0 as its first argument for every column header; an empty hint
        // gives no tooltip.
        const QString hint = header_hint_(0, section);
        return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    return {};
}

Qt::ItemFlags DmxTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.isValid() && Is_Editable(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DmxTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !Is_Editable(index.column()))
        return false;
    // Returns true even when Change_Cells then drops the change.
    Change_Cells({{{index.row(), index.column()}, value.toString().toStdString()}});
    return true;
}

void FillDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.data(DmxTableModel::Invalid_Role).toBool())
        return;
    painter->save();
    painter->setPen(QPen(Invalid_Mark_Colour(), 2));
    painter->setBrush(Qt::NoBrush);
    // Inset by one pixel, so the two-pixel pen centred on the edge stays within the cell.
    painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    painter->restore();
}

void FillDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() != Channel_Column)
        return;
    // Background and text both take the button colours, so the text keeps its contrast on either
    // palette.
    option->backgroundBrush = option->palette.brush(QPalette::Button);
    option->palette.setColor(QPalette::Text, option->palette.color(QPalette::ButtonText));
}

QWidget* FillDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto* line = qobject_cast<QLineEdit*>(editor);
    const auto* model = qobject_cast<const DmxTableModel*>(index.model());
    // Other columns, and editors that are not line edits, keep the default editor unchanged.
    if (!line || !model || index.column() != Default_Value_Column)
        return editor;
    // Marked at each key, not only once Enter commits the value: the text turns the program's red and the
    // hint says why. Not by a style sheet, as the fields of Set Communication are: a new style on the
    // editor inside the grid takes its focus under Windows, and the typing would go nowhere.
    const int row = index.row();
    // Captured once, so each keystroke starts from the editor's own palette and clearing the mark
    // restores it.
    const QPalette normal = line->palette();
    // The row is captured, not the index. The connection's context is the line edit, so it ends
    // with that editor.
    connect(line, &QLineEdit::textChanged, line, [line, model, row, normal](const QString& text) {
        const bool invalid = !Is_Valid_Default_Value(text.toStdString());
        QPalette marked = normal;
        if (invalid)
            marked.setColor(QPalette::Text, Invalid_Mark_Colour());
        line->setPalette(marked);
        line->setToolTip(invalid ? model->Invalid_Text(row) : QString());
    });
    return editor;
}

void FillDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
    // Hands the index and text to commit_ instead of writing the model; an editor that is not a
    // line edit commits nothing.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        commit_(index, line->text());
}

} // namespace ordinor
