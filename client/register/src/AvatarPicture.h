// The avatar picture of page 2: one tile of the avatar sheet in an 84 x 84 control that wears a
// 3-pixel dialog frame while the pointer is over it (the tile then fills the 78 x 78 inside).
#pragma once

#include <QWidget>

class CPngStatic;

namespace clientRegister {

inline constexpr int kFrameWidth = 3;

class AvatarPicture : public QWidget {
public:
    explicit AvatarPicture(QWidget* parent);

    void SetFramed(bool framed);
    bool Framed() const { return framed_; }
    void SetAvatarIndex(int index);
    int AvatarIndex() const { return index_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceTile();

    CPngStatic* tile_;
    bool framed_ = false;
    int index_ = 0;
};

}  // namespace clientRegister
