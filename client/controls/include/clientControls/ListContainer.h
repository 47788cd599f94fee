// The drop-down of `CPngComboBox`: a popup window painted in 36-pixel rows (head, body, tail)
// holding the owner-drawn list `CListboBox`. It shows at most four rows; the list scrolls beyond.
// A click on an item hands its text to the owner and hides the drop-down; so does losing the
// focus or any key press.
#pragma once

#include <QListWidget>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class CPngComboBox;
class CListContainer;

class CListboBox : public QListWidget {
public:
    explicit CListboBox(CListContainer* container);

    const QString& SelectedText() const { return selected_text_; }
    void SetSelectedText(const QString& text) { selected_text_ = text; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CListContainer* container_;
    QString selected_text_;
};

class CListContainer : public QWidget {
public:
    // Six pictures: head, body, tail, up-arrow normal, up-arrow hover, up-arrow pressed. nullptr
    // when the up-arrow cannot be loaded.
    static CListContainer* Create(const QStringList& images,
                                  const QRect& rect,
                                  CPngComboBox* owner);

    int AddString(const QString& text);
    QString GetItemText(int i) const;
    // Hands the text to the owner and hides.
    void SetWindowText(const QString& text);

    CListboBox* List() const { return list_; }
    const QRect& UpArrowRect() const { return up_arrow_rect_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CListContainer(const QStringList& images, const QRect& rect, CPngComboBox* owner);
    void Resize();

    QStringList images_;
    CPngComboBox* owner_;
    QRect rect_;
    QRect up_arrow_rect_;
    CListboBox* list_ = nullptr;  // a child of the container
};
