#include "upgrader/ChoiceDialog.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "DialogFrame.h"
#include "clientQt/Fonts.h"
#include "upgrader/Gbk.h"

namespace upgrader {
namespace {

constexpr int kEntryLeft = 80;
constexpr int kHeadingLeft = 10;
constexpr int kHeadingTop = 10;
constexpr int kEntryFontPixels = 13;
const QColor kEntryColour(0, 0, 255);

int GbkLength(const std::string& text) {
    std::string gbk;
    return static_cast<int>(ToGbk(text, &gbk) ? gbk.size() : text.size());
}

QString Text(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ChoiceDialog::ChoiceDialog(const std::string& title,
                           std::vector<std::string> entries,
                           const UpdateState& state,
                           Actions actions)
    : entries_(std::move(entries)), state_(state), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("choice"));
    FrameDialog(*this, title, true);
    entry_font_ = QFont(clientQt::MapFontFamily("宋体"));
    entry_font_.setPixelSize(kEntryFontPixels);
    entry_font_.setWeight(QFont::Normal);
    setMouseTracking(true);
    Build();
    setFixedSize(ListSize(static_cast<int>(entries_.size())));
}

// Resource 108: 191 by 77 dialog units; every control hidden until the download starts.
void ChoiceDialog::Build() {
    const QFont dialogFont = font();
    const auto place = [&](QWidget* widget, int x, int y, int width, int height) {
        widget->setGeometry(clientQt::DialogRectToPixels(dialogFont, x, y, width, height));
        widget->hide();
    };
    resource_size_ = clientQt::DialogUnitsToPixels(dialogFont, 191, 77);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    place(progress_, 10, 12, 171, 12);
    percent_ = new QLabel(this);
    percent_->setObjectName(QStringLiteral("percent"));
    percent_->setAlignment(Qt::AlignCenter);
    place(percent_, 10, 30, 171, 10);
    queue_text_ = new QLabel(Text(kQueueText), this);
    queue_text_->setObjectName(QStringLiteral("queueText"));
    place(queue_text_, 8, 30, 144, 10);
    queue_field_ = new QLineEdit(this);
    queue_field_->setObjectName(QStringLiteral("queue"));
    queue_field_->setReadOnly(true);
    queue_field_->setFocusPolicy(Qt::NoFocus);
    place(queue_field_, 152, 28, 30, 13);
    install_ = new QPushButton(QStringLiteral("安装"), this);
    install_->setObjectName(QStringLiteral("install"));
    place(install_, 38, 52, 50, 15);
    quit_ = new QPushButton(QStringLiteral("退出"), this);
    quit_->setObjectName(QStringLiteral("quit"));
    place(quit_, 103, 52, 50, 15);

    timer_ = new QTimer(this);
    timer_->setInterval(kProgressTickMs);
    connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
    connect(install_, &QPushButton::clicked, this, [this] { actions_.Install(); });
    connect(quit_, &QPushButton::clicked, this, [this] { actions_.Quit(); });
}

QSize ChoiceDialog::ListSize(int entries) {
    return {kChoiceWidth, kChoiceRowHeight * std::max(entries + 2, 4)};
}

std::vector<QRect> ChoiceDialog::HotAreas() const {
    std::vector<QRect> areas;
    if (started_) {
        return areas;
    }
    const QFontMetrics metrics(entry_font_);
    for (size_t i = 0; i < entries_.size(); ++i) {
        const int top = kChoiceRowHeight + kChoiceRowHeight * static_cast<int>(i);
        areas.emplace_back(kEntryLeft, top, GbkLength(entries_[i]) * metrics.averageCharWidth(),
                           metrics.height());
    }
    return areas;
}

int ChoiceDialog::EntryAt(const QPoint& point) const {
    const std::vector<QRect> areas = HotAreas();
    for (size_t i = 0; i < areas.size(); ++i) {
        if (areas[i].contains(point)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void ChoiceDialog::paintEvent(QPaintEvent* /*event*/) {
    if (started_) {
        return;
    }
    QPainter painter(this);
    painter.setFont(entry_font_);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics metrics(entry_font_);
    // The heading is one line of text: its line break is not drawn.
    QString heading = Text(kChoiceHeading);
    heading.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(kHeadingLeft, kHeadingTop + metrics.ascent(), heading);
    painter.setPen(kEntryColour);
    for (size_t i = 0; i < entries_.size(); ++i) {
        const int top = kChoiceRowHeight + kChoiceRowHeight * static_cast<int>(i);
        painter.drawText(kEntryLeft, top + metrics.ascent(), Text(entries_[i]));
    }
}

void ChoiceDialog::PointAt(const QPoint& point) {
    if (EntryAt(point) >= 0) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
}

void ChoiceDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || started_) {
        QDialog::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    PointAt(point);
    const int entry = EntryAt(point);
    if (entry == 0) {
        StartDownload();
    } else if (entry > 0) {
        actions_.OpenLink(entry);
    }
}

void ChoiceDialog::mouseMoveEvent(QMouseEvent* event) {
    PointAt(event->position().toPoint());
    QDialog::mouseMoveEvent(event);
}

void ChoiceDialog::mouseReleaseEvent(QMouseEvent* event) {
    PointAt(event->position().toPoint());
    QDialog::mouseReleaseEvent(event);
}

void ChoiceDialog::StartDownload() {
    started_ = true;
    unsetCursor();
    setFixedSize(resource_size_);
    progress_->setValue(0);
    percent_->setText(QStringLiteral("0%"));
    install_->setEnabled(false);
    for (QWidget* widget : {static_cast<QWidget*>(progress_), static_cast<QWidget*>(percent_),
                            static_cast<QWidget*>(install_), static_cast<QWidget*>(quit_)}) {
        widget->show();
    }
    timer_->start();
    update();
    actions_.StartDownload();
}

void ChoiceDialog::ShowQueue(bool queued) {
    percent_->setVisible(!queued);
    queue_text_->setVisible(queued);
    queue_field_->setVisible(queued);
}

void ChoiceDialog::Tick() {
    const int percent = DownloadPercent(state_.InstallerOnDisk, state_.InstallerSize);
    progress_->setValue(percent);
    percent_->setText(QString::number(percent) + QLatin1Char('%'));
    const uint32_t queue = state_.Queue;
    if (queue != 0) {
        queue_field_->setText(QString::number(queue));
    }
    ShowQueue(queue != 0);
    if (state_.Finished) {
        timer_->stop();
        install_->setEnabled(true);
        percent_->setText(Text(kDownloadDone));
        ShowQueue(false);
    }
}

void ChoiceDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        // Minimising hides the dialog; the tray's double click shows it again.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        hide();
    }
}

void ChoiceDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    actions_.Quit();
}

void ChoiceDialog::reject() {
    actions_.Quit();
}

}  // namespace upgrader
