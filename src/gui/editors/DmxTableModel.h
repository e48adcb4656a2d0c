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
    // The message for a default value that fails its check, by 0-based row.
    using Invalid_Value_Text = std::function<QString(int row)>;
    // True for a Default Value cell whose text fails the check of OK; such a cell's tooltip is the message.
    static constexpr int Invalid_Role = Qt::UserRole + 1;

    DmxTableModel(QUndoStack& undo, QObject* parent);

    void Set_Rows(std::vector<DmxRow> rows);
    const std::vector<DmxRow>& Rows() const { return rows_; }
    void Set_Header_Texts(const QStringList& texts);
    void Set_Header_Hint(Header_Hint hint) { header_hint_ = std::move(hint); }
    void Set_Invalid_Value_Text(Invalid_Value_Text text) { invalid_text_ = std::move(text); }
    bool Is_Invalid(const QModelIndex& index) const;
    // The message for row `row` (0-based) while its value fails the check.
    QString Invalid_Text(int row) const { return invalid_text_ ? invalid_text_(row) : QString(); }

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
    Invalid_Value_Text invalid_text_;
};

// Hands a committed cell edit to the dialog, which fills the whole selection with it when several cells
// are selected. Paints the fixed Channel column in the palette's button colours, as a header, and draws the
// red frame of a cell that fails its check, and of its editor while the value typed fails it.
class FillDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Commit = std::function<void(const QModelIndex& index, const QString& text)>;
    FillDelegate(Commit commit, QObject* parent) : QStyledItemDelegate(parent), commit_(std::move(commit)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    Commit commit_;
};

} // namespace ordinor
