// The avatar picker: 16 tiles of the avatar sheet in four rows of four, a scroll bar and the wheel
// moving the view by whole rows over avatars 0-23; a click on a tile chooses its avatar (the HTTP
// node keeps it) and closes the picker.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>

#include <array>

class CPngStatic;
class QScrollBar;

namespace clientRegister {

class IRegisterBackend;

// Scroll-bar notifications, with Windows' numbers.
enum EScrollCode : int {
    kLineUp = 0,
    kLineDown = 1,
    kPageUp = 2,
    kPageDown = 3,
    kThumbPosition = 4,
    kThumbTrack = 5,
    kEndScroll = 8,
};

inline constexpr int kPickerTiles = 16;
inline constexpr int kPickerScrollId = 1024;
inline constexpr int kWheelNotch = 120;

class CDlgChoosePicture : public QDialog {
public:
    // The picker's top-left corner at a screen position.
    CDlgChoosePicture(IRegisterBackend& backend, const QPoint& position, QWidget* parent = nullptr);

    // The scroll bar's notification (code, position).
    void OnVScroll(int code, int position);
    // A wheel turn inside the picker, in Windows' units (120 a notch, negative toward the user).
    void OnWheel(int delta);
    void OnMouseMove(const QPoint& at);
    void OnLButtonDown(const QPoint& at);

    static QRect TileRect(int tile);
    int FirstIndex() const { return first_; }
    int HoverTile() const { return hover_; }
    bool ScrollToggle() const { return toggle_; }
    int ScrollPosition() const;
    QScrollBar* ScrollBar() const { return scroll_; }
    CPngStatic* Tile(int tile) const { return tiles_[tile]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowTiles();

    IRegisterBackend& backend_;
    int first_ = 0;
    int hover_ = -1;
    bool toggle_ = true;
    int wheel_rest_ = 0;  // the part of a notch the wheel has turned so far
    std::array<CPngStatic*, kPickerTiles> tiles_{};
    QScrollBar* scroll_ = nullptr;
};

}  // namespace clientRegister
