#include "clientRegister/DlgChoosePicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "clientControls/PngStatic.h"
#include "clientRegister/RegisterBackend.h"

namespace clientRegister {
namespace {

constexpr int kColumns = 4;
constexpr int kTileSide = 78;
constexpr int kTilePitch = 88;
constexpr int kLastFirst = 8;  // the view's first avatar is 0, 4 or 8: avatars 0-23
constexpr int kFrame = 3;
// The window is 412 x 407 with Windows' frame; its inside holds the tiles and the scroll bar.
constexpr int kClientWidth = 412;
constexpr int kClientHeight = 372;

}  // namespace

CDlgChoosePicture::CDlgChoosePicture(IRegisterBackend& backend,
                                     const QPoint& position,
                                     QWidget* parent)
    : QDialog(parent), backend_(backend) {
    setWindowTitle(QStringLiteral("头像选取"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QPalette white = palette();
    white.setColor(QPalette::Window, QColor(255, 255, 255));
    setPalette(white);
    setAutoFillBackground(true);
    setFixedSize(kClientWidth, kClientHeight);
    move(position);
    setMouseTracking(true);

    for (int i = 0; i < kPickerTiles; ++i) {
        auto* tile = new CPngStatic(this);
        tile->setObjectName(QStringLiteral("c%1").arg(3002 + i));
        tile->SetMode(CPngStatic::kAvatar);
        tile->SetAvatarIndex(i);
        tile->setGeometry(TileRect(i));
        // The picker follows the pointer over its tiles.
        tile->setAttribute(Qt::WA_TransparentForMouseEvents);
        tiles_[i] = tile;
    }
    const QRect first = TileRect(0);
    const QRect last = TileRect(kPickerTiles - 1);
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->setObjectName(QStringLiteral("c%1").arg(kPickerScrollId));
    scroll_->setGeometry(last.right() + 1 + 20, 10, 20, last.bottom() - first.top() + 1);
    scroll_->setRange(1, 3);
    scroll_->setPageStep(1);
    scroll_->setValue(1);
    scroll_->installEventFilter(this);
    connect(scroll_, &QAbstractSlider::actionTriggered, this, [this](int action) {
        switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
                OnVScroll(kLineUp, 0);
                break;
            case QAbstractSlider::SliderSingleStepAdd:
                OnVScroll(kLineDown, 0);
                break;
            case QAbstractSlider::SliderPageStepSub:
                OnVScroll(kPageUp, 0);
                break;
            case QAbstractSlider::SliderPageStepAdd:
                OnVScroll(kPageDown, 0);
                break;
            case QAbstractSlider::SliderMove:
                OnVScroll(kThumbTrack, scroll_->sliderPosition());
                break;
            default:
                break;
        }
        // The bar shows the view's row, whatever it would have moved to by itself.
        scroll_->setSliderPosition(first_ / kColumns + 1);
    });
}

QRect CDlgChoosePicture::TileRect(int tile) {
    const int c = tile % kColumns;
    const int r = tile / kColumns;
    return QRect(10 + kTilePitch * c, 10 + kTilePitch * r, kTileSide, kTileSide);
}

int CDlgChoosePicture::ScrollPosition() const {
    return scroll_->value();
}

void CDlgChoosePicture::ShowTiles() {
    for (int i = 0; i < kPickerTiles; ++i) {
        tiles_[i]->SetAvatarIndex(i + first_);
        tiles_[i]->repaint();
    }
    scroll_->setValue(first_ / kColumns + 1);
}

void CDlgChoosePicture::OnVScroll(int code, int position) {
    // A click brings a line notification and an end-of-scroll one: only every other acts.
    const bool acts = toggle_;
    toggle_ = !toggle_;
    if (!acts) {
        return;
    }
    if (code == kLineUp && first_ > 0) {
        first_ -= kColumns;
    } else if (code == kLineDown && first_ < kLastFirst) {
        first_ += kColumns;
    }
    if (position != 0 && code != kLineUp && code != kLineDown) {
        first_ = std::clamp((position - 1) * kColumns, 0, kLastFirst);
    }
    ShowTiles();
}

void CDlgChoosePicture::OnWheel(int delta) {
    // Whole notches only: a touchpad's fractions add up until they make one.
    wheel_rest_ += delta;
    const int notches = wheel_rest_ / kWheelNotch;
    wheel_rest_ -= notches * kWheelNotch;
    if (notches == 0) {
        return;
    }
    const int step = (notches * kWheelNotch / -kWheelNotch) * kColumns;
    first_ = std::clamp(first_ + step, 0, kLastFirst);
    ShowTiles();
}

void CDlgChoosePicture::OnMouseMove(const QPoint& at) {
    for (int i = 0; i < kPickerTiles; ++i) {
        if (i != hover_ && TileRect(i).contains(at)) {
            const int old = hover_;
            hover_ = i;
            if (old >= 0) {
                update(TileRect(old).adjusted(-kFrame, -kFrame, kFrame, kFrame));
            }
            update(TileRect(i).adjusted(-kFrame, -kFrame, kFrame, kFrame));
            return;
        }
    }
}

void CDlgChoosePicture::OnLButtonDown(const QPoint& at) {
    for (int i = 0; i < kPickerTiles; ++i) {
        if (TileRect(i).contains(at)) {
            backend_.SetProfile(i + first_);
            accept();
            return;
        }
    }
}

void CDlgChoosePicture::paintEvent(QPaintEvent*) {
    if (hover_ < 0) {
        return;
    }
    // A red 3-pixel square of side 84 around the hover tile (the white background elsewhere).
    QPainter painter(this);
    const QRect tile = TileRect(hover_);
    const QRect outer = tile.adjusted(-kFrame, -kFrame, kFrame, kFrame);
    const QColor red(255, 0, 0);
    painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), kFrame), red);
    painter.fillRect(QRect(outer.left(), tile.bottom() + 1, outer.width(), kFrame), red);
    painter.fillRect(QRect(outer.left(), tile.top(), kFrame, tile.height()), red);
    painter.fillRect(QRect(tile.right() + 1, tile.top(), kFrame, tile.height()), red);
}

bool CDlgChoosePicture::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_) {
        if (event->type() == QEvent::MouseButtonRelease) {
            OnVScroll(kEndScroll, 0);
        } else if (event->type() == QEvent::Wheel) {
            // The wheel over the bar turns the picker's view like anywhere in it.
            OnWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgChoosePicture::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(event->position().toPoint());
}

void CDlgChoosePicture::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        OnLButtonDown(event->position().toPoint());
    }
}

void CDlgChoosePicture::wheelEvent(QWheelEvent* event) {
    OnWheel(event->angleDelta().y());
    event->accept();
}

void CDlgChoosePicture::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    tiles_[0]->setFocus();
}

}  // namespace clientRegister
