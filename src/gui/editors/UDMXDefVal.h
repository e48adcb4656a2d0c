#pragma once
#include "core/editors/DmxRow.h"

#include <QDialog>
#include <QStringList>
#include <memory>
#include <vector>

class QUndoStack;
class QAction;

namespace Ui {
class TFDMXDefVal;
}

namespace ordinor {

struct SharedState;
class DmxTableModel;

// The default value and mnemonic of every DMX channel of the active project, kept in its
// DMX_Default_Values.xml; as many rows as the project's ParGen.xml gives channels.
class TFDMXDefVal : public QDialog {
    Q_OBJECT
public:
    explicit TFDMXDefVal(SharedState& state, QWidget* parent = nullptr);
    ~TFDMXDefVal() override;

    void Set_Lang();
    void FormShow();
    void Btn_OKClick();
    // Shows the first row whose default value is not 0 to 255 and returns false.
    bool Controllo_dati();
    void ACG_DMX_Def_ValGridHint(int row, int column, QString& hint) const;

    void Copy_Selection();
    void Paste_Clipboard();
    // The text into every selected cell that can be edited, as one undoable step.
    void Fill_Selection(const QString& text);
    void Import_Csv();
    void Export_Csv();

    // Esc, Cancel and the close box: after edits, only once the user agrees to discard them.
    void reject() override;
    // Whether the table holds something other than what the last load showed.
    bool Changed() const;

    DmxTableModel* Model() const { return model_; }
    QUndoStack* Undo_Stack() const { return undo_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void Create_Actions();
    void Commit_Edit(const QModelIndex& index, const QString& text);
    void Select_Cell(int row, int column);
    QString Row_Error_Text(int row) const;
    void Tell_Rows_Beyond_Count(int rows, int mnemonics);

    std::unique_ptr<Ui::TFDMXDefVal> ui;
    SharedState& state_;
    QUndoStack* undo_;
    DmxTableModel* model_;
    QStringList Hint_Grid;
    QAction* copy_ = nullptr;
    QAction* paste_ = nullptr;
    QAction* undo_action_ = nullptr;
    QAction* redo_action_ = nullptr;
    // The file found at the last load could not be read; OK keeps it aside before replacing it.
    bool loaded_file_damaged_ = false;
    std::vector<DmxRow> loaded_rows_;
};

} // namespace ordinor
