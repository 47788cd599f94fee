// Dialog 108, the choice of a download place and then the download's progress. First it lists its
// entries ("本地下载", then "网盘1".."网盘9") in blue under a heading, each with a hot area where
// the cursor is the hand: entry 0 starts the download here (once), entries 1 to 9 open their
// address while no download runs. Once the download starts, the entries go, the dialog takes its
// resource size again and shows the progress, the percentage (or the queue text and position while
// the server queues it), "安装" (enabled when the installer is complete) and "退出". Minimising
// hides it; closing it ends the program.
#pragma once

#include <QDialog>
#include <QFont>
#include <QRect>
#include <QSize>

#include <functional>
#include <string>
#include <vector>

#include "upgrader/UpdateState.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace upgrader {

inline constexpr int kChoiceWidth = 280;
inline constexpr int kChoiceRowHeight = 35;
inline constexpr int kProgressTickMs = 40;
inline constexpr char kChoiceHeading[] = "发现新版本！\r\n选择以下升级方式:";
inline constexpr char kQueueText[] = "下载排队中，请耐心等候....等待人数";
inline constexpr char kDownloadDone[] = "下载成功";

class ChoiceDialog : public QDialog {
public:
    struct Actions {
        std::function<void()> StartDownload;      // entry 0, once
        std::function<void(int entry)> OpenLink;  // entries 1 to 9, before the download
        std::function<void()> Install;            // "安装"
        std::function<void()> Quit;               // "退出", the close box, Escape
    };

    ChoiceDialog(const std::string& title,
                 std::vector<std::string> entries,
                 const UpdateState& state,
                 Actions actions);

    // The list's size for n entries: 280 wide, 35 x (n + 2) high, at least 35 x 4.
    static QSize ListSize(int entries);

    // Entry i's hot area: from (80, 35 + 35 i), its length in GBK bytes times the entry font's
    // average character width, one text line high. Empty once the download has started.
    std::vector<QRect> HotAreas() const;
    // The entry under a point, or -1.
    int EntryAt(const QPoint& point) const;
    bool DownloadStarted() const { return started_; }
    const QTimer* Timer() const { return timer_; }

    // The timer's step: percentage, queue, and the end of the download.
    void Tick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Build();
    void StartDownload();
    void PointAt(const QPoint& point);
    void ShowQueue(bool queued);

    std::vector<std::string> entries_;
    const UpdateState& state_;
    Actions actions_;
    QFont entry_font_;
    QSize resource_size_;
    bool started_ = false;
    QProgressBar* progress_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* queue_text_ = nullptr;
    QLineEdit* queue_field_ = nullptr;
    QPushButton* install_ = nullptr;
    QPushButton* quit_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace upgrader
