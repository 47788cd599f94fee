#include "clientControls/ListContainer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

#include "clientControls/PngComboBox.h"
#include "clientControls/PngPaint.h"

namespace {

constexpr int kRow = 36;
constexpr int kRowWidth = 212;
const QColor kSelectedBand(30, 50, 90);

enum Image { kHead, kBody, kTail, kUpNormal, kUpHover, kUpPressed, kImageCount };

// Rows of 36 pixels; the text at (20, 7)-(232, 28) of the row, yellow when selected (the list's
// selected text), black otherwise. Black and yellow cannot both reach 4.5:1 on one row picture:
// the selected row gets a dark band under its yellow text, the others show the light rows.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(CListboBox* list) : QStyledItemDelegate(list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(kRowWidth, kRow);
    }

    void paint(QPainter* painter,
               const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QString text = index.data().toString();
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        if (selected) {
            list_->SetSelectedText(text);
        }
        painter->save();
        if (selected) {
            painter->fillRect(option.rect.adjusted(1, 1, -1, -1), kSelectedBand);
        }
        painter->setFont(list_->font());
        painter->setPen(selected ? QColor(255, 255, 0) : QColor(0, 0, 0));
        const QRect r = option.rect;
        painter->drawText(QRect(r.left() + 20, r.top() + 7, 212, 21),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        painter->restore();
    }

private:
    CListboBox* list_;
};

}  // namespace

CListboBox::CListboBox(CListContainer* container) : QListWidget(container), container_(container) {
    setObjectName("2017");
    setFont(clientControls::SkinFont("微软雅黑", 0, 16));
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setItemDelegate(new RowDelegate(this));
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // A vertical scroll bar only, as the list box's style asks (no WS_HSCROLL).
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
}

void CListboBox::mouseMoveEvent(QMouseEvent* event) {
    QListWidgetItem* under = itemAt(event->position().toPoint());
    if (under != nullptr) {
        setCurrentItem(under);
        selected_text_ = under->text();
    }
}

void CListboBox::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    QListWidgetItem* under = itemAt(event->position().toPoint());
    if (under != nullptr) {
        setCurrentItem(under);
        selected_text_ = under->text();
    }
    container_->SetWindowText(selected_text_);
}

void CListboBox::keyPressEvent(QKeyEvent* event) {
    event->accept();
    container_->hide();
}

void CListboBox::wheelEvent(QWheelEvent* event) {
    QListWidget::wheelEvent(event);
    event->accept();
}

CListContainer* CListContainer::Create(const QStringList& images,
                                       const QRect& rect,
                                       CPngComboBox* owner) {
    if (images.size() != kImageCount) {
        return nullptr;
    }
    const QPixmap up = clientControls::LoadPng(images[kUpNormal]);
    if (up.isNull()) {
        return nullptr;
    }
    auto* container = new CListContainer(images, rect, owner);
    const int w = up.width();
    const int h = up.height();
    container->up_arrow_rect_ = QRect(179 - w, 18 - h / 2, w, h);
    return container;
}

CListContainer::CListContainer(const QStringList& images, const QRect& rect, CPngComboBox* owner)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      images_(images),
      owner_(owner),
      rect_(rect) {
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(rect_);
}

int CListContainer::AddString(const QString& text) {
    if (list_ == nullptr) {
        list_ = new CListboBox(this);
        list_->setGeometry(0, 0, rect_.width(), rect_.height() - 2);
        list_->show();
    }
    list_->addItem(text);
    Resize();
    return list_->count() - 1;
}

QString CListContainer::GetItemText(int i) const {
    if (list_ == nullptr || i < 0 || i >= list_->count()) {
        return QString();
    }
    return list_->item(i)->text();
}

void CListContainer::SetWindowText(const QString& text) {
    owner_->SetWindowText(text);
    hide();
}

void CListContainer::Resize() {
    const int height = kRow * std::min(list_->count(), 4);
    if (height == rect_.height()) {
        return;
    }
    rect_.setHeight(height);
    resize(rect_.size());
    list_->setGeometry(0, 0, rect_.width(), rect_.height() - 2);
}

void CListContainer::paintEvent(QPaintEvent*) {
    if (list_ == nullptr || list_->count() == 0) {
        return;
    }
    QPainter painter(this);
    const int count = list_->count();
    DrawPngFile(painter, QRect(0, 0, kRowWidth, kRow), images_[kHead]);
    DrawPngFile(painter, up_arrow_rect_, images_[kUpNormal]);
    const int rows = std::min(count, 4);
    for (int row = 1; row < rows; ++row) {
        DrawPngFile(painter, QRect(0, row * kRow, kRowWidth, kRow),
                    images_[row == rows - 1 ? kTail : kBody]);
    }
}

void CListContainer::keyPressEvent(QKeyEvent* event) {
    event->accept();
    hide();
}
