#pragma once
// moc cannot parse the <compare> these bring in, and needs nothing of them.
#ifndef Q_MOC_RUN
#include "core/venue/VenueChanges.h"
#endif

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ui {
class TFVenueSeries;
}

namespace ordinor {

class StringTable;

// Asks what a series of projects is made of: the template, the name pattern, how many, the first
// address, the address step and the first number. OK hands the request to the venue, which plans and
// writes it; after a refusal (shown by the venue) the dialog stays open with what was typed.
class TFVenueSeries : public QDialog {
    Q_OBJECT
public:
    // True when the series was written.
    using Planner = std::function<bool(const SeriesRequest& request)>;

    TFVenueSeries(const StringTable& strings, QWidget* parent = nullptr);
    ~TFVenueSeries() override;

    void Set_Lang();
    // The readable projects offered as templates, with the first address each one has.
    void Set_Templates(const std::vector<std::pair<std::string, std::string>>& templates);
    void Set_Planner(Planner planner) { planner_ = std::move(planner); }
    SeriesRequest Request() const;
    void Btn_OKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Template_Chosen();

    std::unique_ptr<Ui::TFVenueSeries> ui;
    const StringTable& strings_;
    std::vector<std::pair<std::string, std::string>> templates_;
    Planner planner_;
};

} // namespace ordinor
