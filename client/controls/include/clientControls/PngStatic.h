// A picture from the common skin folder: one 78-pixel tile of the avatar sheet (8 x 3 tiles), or
// the wizard's background, stretched over the control.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

class CPngStatic : public QWidget {
public:
    enum Mode { kAvatar = 0, kBackground = 1 };

    explicit CPngStatic(QWidget* parent = nullptr);

    void SetMode(int mode);
    void SetAvatarIndex(int index);

    QString ImagePath() const;
    // The part of the picture drawn: the avatar's tile, or the whole picture of the given size.
    QRect SourceRect(const QSize& picture) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int mode_ = kAvatar;
    int index_ = 0;
};
