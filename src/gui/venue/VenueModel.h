#pragma once
// moc cannot parse the <compare> these bring in, and needs nothing of them.
#ifndef Q_MOC_RUN
#include "core/venue/VenueRules.h"
#include "core/venue/VenueSheet.h"
#endif

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

namespace ordinor {

class StringTable;

// The venue as the sheet shows it: one row per project with the values its image carries, its image
// state and the problems the venue's checks find for it. The model holds the rows; an edit typed into a
// cell is handed to the window (Set_Edit_Handler), which checks it and applies it through its undo stack.
class VenueModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Name_Column,
        Address_Column,
        Mask_Column,
        Gateway_Column,
        Port_Column,
        Direction_Column,
        Channels_Column,
        Map_Column,
        Image_Column,
        Problems_Column,
        Column_Count
    };
    // What sorting compares: numbers and addresses by value, not as text.
    static constexpr int Sort_Role = Qt::UserRole + 1;
    // 0 no problem, 1 warnings only, 2 an error.
    static constexpr int Severity_Role = Qt::UserRole + 2;

    // The window's answer to a cell edit: false when it refused the text.
    using Edit_Handler = std::function<bool(int row, int column, const QVariant& value)>;

    VenueModel(const StringTable& strings, QObject* parent);

    // The whole venue, checked afresh.
    void Set_Rows(std::vector<VenueRow> rows);
    const std::vector<VenueRow>& Rows() const { return rows_; }
    const std::vector<VenueProblem>& Problems() const { return problems_; }
    // The row takes `settings` as Set Communication would save them; every row's problems are checked
    // again, since one address can make a problem of another row.
    void Set_Settings(int row, const ParGenSettings& settings);
    void Set_Edit_Handler(Edit_Handler handler) { edit_handler_ = std::move(handler); }
    // Error and warning text colours, readable on the view's grounds.
    void Set_Colours(const QColor& error, const QColor& warning);
    const QColor& Colour_Of(Severity severity) const {
        return severity == Severity::Error ? error_colour_ : warning_colour_;
    }
    // The texts of the headers and states: after a change of language.
    void Refresh_Texts();
    int Error_Count() const { return errors_; }
    int Warning_Count() const { return warnings_; }
    // The row's problems, one sentence each.
    QStringList Row_Problems(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void Problems_Changed();

private:
    void Check();
    QString Cell_Text(const VenueRow& row, int column) const;
    QVariant Edit_Value(const VenueRow& row, int column) const;
    QVariant Sort_Key(int row, int column) const;

    const StringTable& strings_;
    std::vector<VenueRow> rows_;
    std::vector<VenueProblem> problems_;
    // Per row: its problems' texts, and 0/1/2 as Severity_Role.
    std::vector<QStringList> row_problems_;
    std::vector<int> row_severity_;
    int errors_ = 0;
    int warnings_ = 0;
    QColor error_colour_;
    QColor warning_colour_;
    Edit_Handler edit_handler_;
};

// The Direction column is chosen from IN and OUT rather than typed.
class DirectionDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

} // namespace ordinor
