#pragma once
#include "core/modbus/DeviceSearch.h"
#include "core/modbus/ScanRange.h"

#include <QDialog>
#include <QString>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Ui {
class TFFindConverters;
}

namespace ordinor {

struct SharedState;

// What the engineer chose to do with the address picked in the list.
enum class FindChoice { None, Monitor, Update };

// Searches a range of addresses for converters: who answers an echo request, and whose Modbus TCP port
// accepts a connection. The search runs on a thread of its own and reports each address as soon as it
// is known; the window stays live and Cancel stops it at once, keeping what was found. The caller reads
// the choice after exec() and opens the Device Monitor or Update Device itself.
class TFFindConverters : public QDialog {
    Q_OBJECT
public:
    // `clients` make each search worker's own echo and Modbus clients; `networks` are the workstation's,
    // from which the ranges offered first are taken.
    TFFindConverters(SharedState& state, SearchClients clients, std::vector<LocalNetwork> networks,
                     QWidget* parent = nullptr);
    // Cancels a search still running and waits for it; its clients' time-outs bound the wait.
    ~TFFindConverters() override;

    // Parallelism, rate and time-outs of the next search; the port is always the window's own field.
    void Set_Search_Options(const SearchOptions& options) { options_ = options; }

    void Set_Lang();
    void FormShow();
    // Checks the range and starts the search; a range that does not parse is only explained.
    void Btn_SearchClick();
    void Btn_StopClick();
    void Btn_MonitorClick();
    void Btn_Use_UpdateClick();
    // Close, Escape and the close box: a running search is cancelled first and the window closes once
    // it has ended, without blocking meanwhile.
    void reject() override;

    bool Is_Searching() const { return searching_; }
    FindChoice Chosen_Action() const { return chosen_action_; }
    std::string Chosen_Address() const { return chosen_address_; }
    int Chosen_Port() const { return chosen_port_; }

signals:
    // From the search thread, delivered queued on the window's thread.
    void Hit_Found(const ordinor::SearchHit& hit);
    void Search_Progress(int done, int total);
    // `echo_unusable`: why echo requests could not be sent at all, empty when they could.
    void Search_Ended(bool cancelled, const QString& failure, const QString& echo_unusable);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Show_Hit(const SearchHit& hit);
    void Show_Progress(int done, int total);
    void End_Search(bool cancelled, const QString& failure, const QString& echo_unusable = {});
    void Refresh_Buttons();
    // Ends the window with `choice` once no search runs any more.
    void Finish(FindChoice choice);
    void Choose(FindChoice choice);
    void Join_Search();
    void Show_Range_Error(const QString& text);
    int Project_Port() const;

    std::unique_ptr<Ui::TFFindConverters> ui;
    SharedState& state_;
    SearchClients clients_;
    std::vector<LocalNetwork> networks_;
    SearchOptions options_;

    std::thread search_;
    std::atomic<bool> cancel_{false};
    bool searching_ = false;
    // The window closes as soon as the cancelled search has ended.
    bool close_pending_ = false;
    FindChoice pending_choice_ = FindChoice::None;
    // What the table shows, lowest address first.
    std::vector<SearchHit> hits_;
    QString searched_range_;
    int searched_port_ = Modbus_Default_Port;

    FindChoice chosen_action_ = FindChoice::None;
    std::string chosen_address_;
    int chosen_port_ = Modbus_Default_Port;
};

} // namespace ordinor

Q_DECLARE_METATYPE(ordinor::SearchHit)
