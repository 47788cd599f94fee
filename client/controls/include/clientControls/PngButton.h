// A push button drawn from four pictures: normal, hover, pressed and disabled.
#pragma once

#include <QAbstractButton>
#include <QString>

class CPngButton : public QAbstractButton {
public:
    explicit CPngButton(QWidget* parent = nullptr);

    void SetImages(const QString& normal,
                   const QString& hover,
                   const QString& pressed,
                   const QString& disabled);

    // The picture drawn now: disabled, else pressed, else hover, else normal.
    const QString& CurrentImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString images_[4];
    bool hover_ = false;
    bool pressed_ = false;
};
