#pragma once
#include "core/app/AppFolders.h"
// moc cannot parse the <compare> these bring in, and needs nothing of them.
#ifndef Q_MOC_RUN
#include "core/venue/VenueSheet.h"
#endif

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QSortFilterProxyModel;
class QUndoStack;

namespace Ui {
class TFVenue;
}

namespace ordinor {

class StringTable;
class TFVenueSeries;
class VenueModel;
struct VenuePlan;

// The PROJECTS folder seen whole: a row per project with what its converter will get, the problems of
// the venue's checks, edits in place with undo until Save, series and CSV import/export, compiling many
// images at once, and a row opened as the active project. The caller reads Chosen_Project() after exec().
class TFVenue : public QDialog {
    Q_OBJECT
public:
    TFVenue(const AppFolders& folders, const StringTable& strings, QWidget* parent = nullptr);
    ~TFVenue() override;

    void Set_Lang();
    // Reads every project afresh; a PROJECTS folder that cannot be read is reported and leaves the sheet
    // empty. The edits and the undo steps are dropped.
    void Load_Venue();
    void Btn_OpenClick();
    void Btn_SaveClick();
    void Btn_SeriesClick();
    void Btn_ImportClick();
    void Btn_ExportClick();
    void Btn_CompileClick();
    // Close, Esc and the close box: after edits, only once the user agrees to discard them.
    void reject() override;

    // Whether a project's settings differ from what was read or last saved.
    bool Changed() const;
    // The project to make active, empty when the window was only closed.
    const std::string& Chosen_Project() const { return chosen_; }
    VenueModel* Model() const { return model_; }
    QSortFilterProxyModel* Proxy() const { return proxy_; }
    QUndoStack* Undo_Stack() const { return undo_; }
    TFVenueSeries* Series() const { return series_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Arrange_Controls();
    void Size_Columns();
    void Fit_Problems_Column();
    // A cell typed in (row of the model): checked, and on success one undo step.
    bool Edit_Cell(int row, int column, const QVariant& value);
    void Refresh_Status();
    // Every problem of the sheet in one list under it, so none hides in a column scrolled out of sight.
    void Refresh_Problem_List();
    void Select_Project(const std::string& name);
    void Refresh_Buttons();
    void Refresh_Templates();
    // Series, import and compile work on the saved files: false (and said why) while edits are unsaved.
    bool Saved_First();
    // Writes a plan of new or changed projects and reads the venue again; false when it failed.
    bool Write_Plan(const VenuePlan& plan);
    void Open_Row(int row);
    std::vector<std::string> Selected_Names() const;
    int Current_Row() const;

    std::unique_ptr<Ui::TFVenue> ui;
    AppFolders folders_;
    const StringTable& strings_;
    QUndoStack* undo_;
    VenueModel* model_;
    QSortFilterProxyModel* proxy_;
    TFVenueSeries* series_;
    // Each project's settings as read or last saved, by model row.
    std::vector<ParGenSettings> saved_;
    std::string chosen_;
    bool placed_ = false;
    bool read_ = false;
};

} // namespace ordinor
