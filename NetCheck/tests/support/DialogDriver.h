// Drives a NetCheck dialog in a test as a person would: the board written, the dialog opened on
// it, "检测" pressed and the events run until the check is over; the rows, status and progress as
// shown. Waits have no time bound: ctest's time-out ends a check that never finishes.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "NetCheckDlg.h"
#include "NetCheckTestSupport.h"
#include "Prompt.h"

namespace netcheck_test {

// Runs the dialog thread's events until done() holds.
inline void PumpUntil(const std::function<bool()>& done) {
    while (!done()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

class DialogDriver {
public:
    // A dialog on folder/NetCheck.log, initialised; boxes are captured into Prompts().
    explicit DialogDriver(const std::string& folder, const netcheck::SCheckOptions& options = {})
        : dialog_(std::make_unique<netcheck::CNetCheckDlg>(folder + "/NetCheck.log")) {
        netcheck::SetPromptHook(
            [this](const std::string& text, const std::string&) { prompts_.push_back(text); });
        dialog_->SetCheckOptions(options);
        dialog_->OnInitDialog();
    }
    ~DialogDriver() {
        dialog_.reset();
        netcheck::SetPromptHook(nullptr);
    }
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    netcheck::CNetCheckDlg& Dialog() { return *dialog_; }
    template <class T>
    T* Child(const char* name) {
        return dialog_->findChild<T*>(name);
    }

    // Presses "检测" and returns at once.
    void Start() { Child<QPushButton>("check")->click(); }
    // Presses "检测" and waits until it is enabled again (the check is over).
    void Check() {
        Start();
        PumpUntil([this] { return Child<QPushButton>("check")->isEnabled(); });
    }

    // The rows top to bottom as "name result".
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        QTableWidget* list = Child<QTableWidget>("list");
        for (int row = 0; row < list->rowCount(); ++row) {
            rows.push_back(list->item(row, 0)->text().toStdString() + " " +
                           list->item(row, 1)->text().toStdString());
        }
        return rows;
    }
    std::string Status() { return Child<QLabel>("status")->text().toStdString(); }
    int Progress() { return Child<QProgressBar>("progress")->value(); }
    bool CopyEnabled() { return Child<QPushButton>("copy")->isEnabled(); }
    const std::vector<std::string>& Prompts() const { return prompts_; }

private:
    std::unique_ptr<netcheck::CNetCheckDlg> dialog_;
    std::vector<std::string> prompts_;
};

}  // namespace netcheck_test
