#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFAbout;
}

namespace ordinor {

class LinkOpener;
class StringTable;

// The About dialog: fixed texts, the product's identity and the applied language file's version.
class TFAbout : public QDialog {
    Q_OBJECT
public:
    TFAbout(const StringTable& strings, LinkOpener& links, QWidget* parent = nullptr);
    ~TFAbout() override;

    void FormShow();
    void Label4Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TFAbout> ui;
    const StringTable& strings_;
    LinkOpener& links_;
};

} // namespace ordinor
