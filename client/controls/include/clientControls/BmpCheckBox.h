// A check box drawn from an eight-cell strip (17 x 16 cells) or from two pictures (unchecked and
// checked, 15 x 15), with its label beside the box: grey when disabled, the hover colour (when one
// is set) while hovered.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QString>

class CBmpCheckBox : public QAbstractButton {
public:
    explicit CBmpCheckBox(QWidget* parent = nullptr);

    // The strip of eight cells: unchecked, hovered, pressed, disabled, then checked likewise.
    void SetStrip(const QPixmap& strip);
    // Picture mode: the unchecked and the checked picture, drawn without their alpha.
    void SetImages(const QString& unchecked, const QString& checked);
    void SetHoverTextColor(const QColor& colour) { hover_text_colour_ = colour; }

    // 0 unchecked, 1 hovered, 2 pressed, 6 disabled; 3, 4, 5 and 7 the same when checked.
    int StateIndex() const;
    // The strip cell's x of a state index.
    static int StripCellX(int state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void DrawBox(QPainter& painter, int state);
    void DrawLabel(QPainter& painter, int state);

    QPixmap strip_;
    QPixmap unchecked_;
    QPixmap checked_;
    bool png_mode_ = false;
    bool hover_ = false;
    bool pressed_ = false;
    bool focused_ = false;
    QColor hover_text_colour_;  // invalid: none
};
