#pragma once
#include "core/editors/DmxRow.h"
#include "core/editors/DmxTableEdits.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

class QUndoStack;

namespace ordinor {

// The DMX default values as the grid shows them: one row per channel, the channel number read-only.
// Every edit goes through the undo stack as one step, however many cells it changes.
class DmxTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using Header_Hint = std::function<QString(int row, int column)>;

    DmxTableModel(QUndoStack& undo, QObject* parent);

    void Set_Rows(std::vector<DmxRow> rows);
    const std::vector<DmxRow>& Rows() const { return rows_; }
    void Set_Header_Texts(const QStringList& texts);
    void Set_Header_Hint(Header_Hint hint) { header_hint_ = std::move(hint); }

    // One undoable step; cells that already hold their new text are left out, and nothing is pushed when
    // none is left.
    void Change_Cells(std::vector<DmxCellChange> changes);
    // Sets the cells without the undo stack: what the undo step itself calls.
    void Apply(const std::vector<DmxCellChange>& changes);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    QUndoStack& undo_;
    std::vector<DmxRow> rows_;
    QStringList header_texts_;
    Header_Hint header_hint_;
};

// Hands a committed cell edit to the dialog, which fills the whole selection with it when several cells
// are selected. Paints the fixed Channel column in the palette's button colours, as a header.
class FillDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Commit = std::function<void(const QModelIndex& index, const QString& text)>;
    FillDelegate(Commit commit, QObject* parent) : QStyledItemDelegate(parent), commit_(std::move(commit)) {}
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    Commit commit_;
};

} // namespace ordinor
