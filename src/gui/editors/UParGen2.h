#pragma once
#include "core/editors/ParGenSettings.h"

#include <QDialog>
#include <array>
#include <memory>

class QLineEdit;

namespace Ui {
class TFParGen2;
}

namespace ordinor {

struct SharedState;

// Edits the active project's communication settings (DMX direction and channels, the Modbus TCP
// address, mask, gateway, port and mapping option) and stores them in its ParGen.xml.
class TFParGen2 : public QDialog {
    Q_OBJECT
public:
    explicit TFParGen2(SharedState& state, QWidget* parent = nullptr);
    ~TFParGen2() override;

    void Set_Lang();
    void FormShow();
    void Btn_OKClick();
    // The checks of OK; shows the first failure's message and returns false.
    bool Controllo_Dati();
    void Move_GroupBoxs();
    // Cancel and the close box: after a change, only once the user agrees to discard it.
    void reject() override;
    // Whether the controls hold something other than what the last load showed.
    bool Changed() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void Order_TAB_Panels();
    ParGenSettings Settings_From_Controls() const;
    void Show_Settings(const ParGenSettings& settings);
    QLineEdit* Edit(ParGenEdit edit) const { return edits_[static_cast<std::size_t>(edit)]; }
    void Refresh_Mark(ParGenEdit edit);
    void Refresh_Marks();
    void Refresh_Gateway_Marks();
    bool KeyPress(QLineEdit* octet, QKeyEvent* event);
    bool FormMouseWheel(QWheelEvent* event);

    std::unique_ptr<Ui::TFParGen2> ui;
    SharedState& state_;
    std::array<QLineEdit*, ParGen_Edit_Count> edits_{};
    // The file found at the last load could not be read; OK keeps it aside before replacing it.
    bool loaded_file_damaged_ = false;
    ParGenSettings loaded_;
};

} // namespace ordinor
