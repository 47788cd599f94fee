// The network checker's dialog "网络检测工具": probes the servers named on the network-check board,
// shows "正常" or "异常" for each (newest first), traces the unreachable addresses into the board
// and copies the board to the clipboard.
#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <thread>

#include "Diagnosis.h"
#include "Targets.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace netcheck {

class CheckStop;

class CNetCheckDlg : public QDialog {
public:
    static constexpr int kProgressMax = 900;
    static constexpr int kProgressStep = 150;
    static constexpr int kTimerMs = 1100;

    // The dialog on the board at logPath (see ChooseLogPath).
    explicit CNetCheckDlg(std::string logPath, QWidget* parent = nullptr);
    ~CNetCheckDlg() override;

    // The list's columns, the targets, the progress range, the empty status and the disabled copy
    // button.
    void OnInitDialog();

    // "检测": rewrites the board and starts a worker on the targets loaded at start.
    void OnCheck();
    // "复制检测结果": the board's text on the clipboard.
    void CopyResults();
    // A result of the worker (see EResultCode); dialog thread.
    void OnProbeResult(int code, const std::string& text);
    // One tick of the progress timer.
    void OnTimer();

    // Probe wait and trace limits of the next check (tests shorten or lengthen them).
    void SetCheckOptions(const SCheckOptions& options) { options_ = options; }
    const std::string& LogPath() const { return log_path_; }
    const TargetMap& Targets() const { return targets_; }
    // True while a worker runs (or has not been joined yet).
    bool Checking() const { return worker_.joinable(); }

    // Closing ends a running check at once.
    void done(int result) override;

private:
    void Build();
    void SetupResultList();
    void AddRow(const std::string& name, const char* result);
    void StopCheck();

    std::string log_path_;
    TargetMap targets_;
    int counter_ = 0;
    bool all_normal_ = true;
    SCheckOptions options_;

    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTableWidget* list_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* check_ = nullptr;
    QPushButton* copy_ = nullptr;
    QTimer* timer_ = nullptr;

    std::shared_ptr<CheckStop> stop_;
    std::thread worker_;
};

}  // namespace netcheck
