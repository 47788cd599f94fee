#include "NetCheckDlg.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include "Board.h"
#include "DialogSink.h"
#include "Prompt.h"
#include "clientQt/Fonts.h"

namespace netcheck {

namespace {

constexpr char kChecking[] = "网络检测中.......";
constexpr char kTracingTail[] = "异常，检测大约需3分钟，请您耐心等候";
constexpr char kAllNormal[] = "网络检测完毕，您的网络正常！";
constexpr char kSomeFailed[] = "网络检测完毕，您的网络异常！";
constexpr char kCopyTip[] = "点击后右键粘贴即可复制日志信息";

QString Text(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CNetCheckDlg::CNetCheckDlg(std::string logPath, QWidget* parent)
    : QDialog(parent), log_path_(std::move(logPath)) {
    Build();
}

CNetCheckDlg::~CNetCheckDlg() {
    StopCheck();
}

// Dialog resource 102: 427 by 323 dialog units in "宋体" 9.
void CNetCheckDlg::Build() {
    setWindowTitle(QStringLiteral("网络检测工具"));
    const QFont font = clientQt::DialogFont("宋体", 9);
    setFont(font);
    const auto place = [&](QWidget* widget, int x, int y, int width, int height) {
        widget->setGeometry(clientQt::DialogRectToPixels(font, x, y, width, height));
    };
    setFixedSize(clientQt::DialogUnitsToPixels(font, 427, 323));

    status_ = new QLabel(this);
    status_->setObjectName("status");
    status_->setAlignment(Qt::AlignCenter);
    place(status_, 7, 8, 413, 12);

    progress_ = new QProgressBar(this);
    progress_->setObjectName("progress");
    progress_->setTextVisible(false);
    place(progress_, 7, 24, 413, 11);

    auto* frame = new QGroupBox(this);
    place(frame, 7, 40, 413, 254);

    list_ = new QTableWidget(this);
    list_->setObjectName("list");
    place(list_, 13, 48, 401, 240);

    check_ = new QPushButton(QStringLiteral("检测"), this);
    check_->setObjectName("check");
    place(check_, 206, 301, 60, 15);
    copy_ = new QPushButton(QStringLiteral("复制检测结果"), this);
    copy_->setObjectName("copy");
    copy_->setToolTip(QString::fromUtf8(kCopyTip));
    place(copy_, 276, 301, 70, 15);
    close_ = new QPushButton(QStringLiteral("关闭"), this);
    close_->setObjectName("close");
    close_->setDefault(true);
    place(close_, 356, 301, 60, 15);

    timer_ = new QTimer(this);
    timer_->setInterval(kTimerMs);
    connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
    connect(check_, &QPushButton::clicked, this, [this] { OnCheck(); });
    connect(copy_, &QPushButton::clicked, this, [this] { CopyResults(); });
    connect(close_, &QPushButton::clicked, this, [this] { accept(); });
}

void CNetCheckDlg::SetupResultList() {
    list_->setColumnCount(2);
    list_->setHorizontalHeaderLabels({QStringLiteral("网络检测项目"), QStringLiteral("检测结果")});
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    list_->verticalHeader()->hide();
    list_->setColumnWidth(0, 515);
    list_->setColumnWidth(1, 100);
    list_->setShowGrid(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CNetCheckDlg::OnInitDialog() {
    SetupResultList();
    targets_ = LoadTargets(log_path_);
    progress_->setRange(0, kProgressMax);
    progress_->setValue(0);
    status_->clear();
    copy_->setEnabled(false);
}

void CNetCheckDlg::OnCheck() {
    if (worker_.joinable()) {
        worker_.join();  // the last check's worker returns right after its last result
    }
    check_->setEnabled(false);
    status_->setText(QString::fromUtf8(kChecking));
    counter_ = 0;
    all_normal_ = true;
    list_->setRowCount(0);
    progress_->setValue(0);
    RewriteLog(log_path_);
    stop_ = std::make_shared<CheckStop>();
    auto sink = std::make_unique<DialogSink>(
        this, stop_, [this](int code, const std::string& text) { OnProbeResult(code, text); },
        [](const std::string& text) { ShowPrompt(text); });
    worker_ = std::thread(
        [targets = targets_, path = log_path_, options = options_, stop = stop_,
         sink = std::move(sink)] { RunDiagnosis(targets, path, stop->Signal(), options, *sink); });
    timer_->start();
    copy_->setEnabled(false);
}

void CNetCheckDlg::AddRow(const std::string& name, const char* result) {
    list_->insertRow(0);
    auto* nameItem = new QTableWidgetItem(Text(name));
    nameItem->setTextAlignment(Qt::AlignCenter);
    auto* resultItem = new QTableWidgetItem(QString::fromUtf8(result));
    resultItem->setTextAlignment(Qt::AlignCenter);
    list_->setItem(0, 0, nameItem);
    list_->setItem(0, 1, resultItem);
}

void CNetCheckDlg::OnProbeResult(int code, const std::string& text) {
    Q_ASSERT(QThread::currentThread() == thread());
    switch (code) {
        case kCodeReachable:
        case kCodeUnreachable:
            ++counter_;
            AddRow(text, code == kCodeReachable ? "正常" : "异常");
            status_->setText(QString::fromUtf8(kChecking));
            all_normal_ = all_normal_ && code == kCodeReachable;
            break;
        case kCodeTracing:
            status_->setText(Text(text) + QString::fromUtf8(kTracingTail));
            break;
        case kCodeNoTargets:
            check_->setEnabled(true);
            timer_->stop();
            progress_->setValue(kProgressMax);
            status_->setText(Text(text));
            return;
        default:
            return;
    }
    const int reached = std::min(counter_ * kProgressStep, kProgressMax);
    if (progress_->value() < reached) {
        progress_->setValue(reached);
    }
    if (counter_ == static_cast<int>(targets_.size())) {
        check_->setEnabled(true);
        timer_->stop();
        status_->setText(QString::fromUtf8(all_normal_ ? kAllNormal : kSomeFailed));
        copy_->setEnabled(true);
    }
}

void CNetCheckDlg::OnTimer() {
    if (progress_->value() < counter_ * kProgressStep + kProgressStep) {
        progress_->setValue(std::min(progress_->value() + 1, kProgressMax));
    }
}

void CNetCheckDlg::CopyResults() {
    const std::string text = CopyText(log_path_);
    QGuiApplication::clipboard()->setText(Text(text));
}

void CNetCheckDlg::StopCheck() {
    if (stop_) {
        stop_->Stop();
    }
    if (worker_.joinable()) {
        worker_.join();
    }
    timer_->stop();
}

void CNetCheckDlg::done(int result) {
    StopCheck();
    QDialog::done(result);
}

}  // namespace netcheck
