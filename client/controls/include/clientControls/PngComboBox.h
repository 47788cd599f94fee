// A drop-down list drawn from pictures: a frame (focus frame while hovered or focused) with an icon
// on the left and an arrow on the right, its current text in black; a click opens the list
// (`CListContainer`) over it, a second click closes it.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class CListContainer;

class CPngComboBox : public QWidget {
public:
    // Twelve pictures: frame, focus frame, icon, arrow normal, arrow hover, arrow pressed,
    // drop-down head, body, tail, up-arrow normal, up-arrow pressed, up-arrow hover.
    // nullptr (nothing created) when the icon, the frame or the arrow cannot be loaded; the
    // combo box is a child of the parent otherwise.
    static CPngComboBox* Create(const QRect& rect, QWidget* parent, const QStringList& images);
    ~CPngComboBox() override;

    // Adds an item to the drop-down (created with the first item); its index, or -1 when the
    // drop-down pictures cannot be loaded.
    int AddString(const QString& text);
    // The text becomes item i's.
    void SetCurSel(int i);
    // A new text is stored and repainted.
    void SetWindowText(const QString& text);
    const QString& Text() const { return text_; }

    CListContainer* DropDown() const { return drop_down_; }
    const QRect& IconRect() const { return icon_rect_; }
    const QRect& ArrowRect() const { return arrow_rect_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CPngComboBox(QWidget* parent, const QStringList& images);

    QStringList images_;
    bool hover_ = false;
    bool focused_ = false;
    bool pressed_ = false;
    int margin_ = 30;
    QRect icon_rect_;
    QRect arrow_rect_;
    QString text_;
    CListContainer* drop_down_ = nullptr;  // owned; a window of its own
};
