// Page 2 of the account-opening wizard: the person's name, the SMS code, the invitation code (typed
// or read from a QR-code picture), the sex and the avatar; Finish ("注册") sends the registration
// (request 3002) and waits up to 30 seconds for its answer, the caption counting the wait in dots.
#pragma once

#include <QWidget>

#include <string>

#include "hostLib/QRcode.h"
#include "qvEngine/ObserverInterfaces.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace clientRegister {

class CSheetRegister;
class IRegisterBackend;
class AvatarPicture;

inline constexpr int kWaitSeconds = 30;
inline constexpr int kAvatarPictureId = 3002;

class CPageRegister : public QWidget, public qvEngine::IFeedbackObserver {
public:
    CPageRegister(IRegisterBackend& backend, QWidget* parent = nullptr);
    ~CPageRegister() override;

    void SetSheet(CSheetRegister* sheet) { sheet_ = sheet; }
    void OnSetActive();
    void OnKillActive();
    // True when the sheet may end (the registration passed); false: stay.
    bool OnWizardFinish();
    // The answer of 3002, handled once the node's call has returned.
    void Update(FeedbackParam* param) override;
    using qvEngine::IFeedbackObserver::Update;

    // 1058: a QR-code picture through the file hook into the invitation code.
    void ChooseQrPicture();
    // A click on the avatar picture: the picker at 1050's top-left corner, then the node's avatar.
    void ChooseAvatar();
    // The mouse at a point of the page: the picture's frame while the pointer is over it.
    void OnMouseMove(const QPoint& at);

    // The wait's tick (1000 ms; tests shorten it).
    void SetWaitTickMs(int ms);
    bool Waiting() const;
    int Countdown() const { return countdown_; }
    bool Registered() const { return registered_; }
    bool Active() const { return active_; }
    bool PictureFramed() const;
    AvatarPicture* Picture() const { return picture_; }
    QRect PictureRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void OnTimer();
    void EndWait();
    void SetCaption(const QString& text);
    void OnAnswer(int error, const std::string& text);

    IRegisterBackend& backend_;
    CSheetRegister* sheet_ = nullptr;
    bool active_ = false;
    bool registered_ = false;
    int countdown_ = kWaitSeconds;
    QTimer* timer_ = nullptr;
    AvatarPicture* picture_ = nullptr;
    QLabel* avatar_label_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* code_ = nullptr;
    QLineEdit* invitation_ = nullptr;
    QLabel* name_hint_ = nullptr;
    QLabel* code_hint_ = nullptr;
    QRadioButton* male_ = nullptr;
    QRadioButton* female_ = nullptr;
    // The QR work area: the module rows of the last picture (side 4v + 17, at most 177).
    hostLib::QRcodeImage::ModuleRow matrix_[hostLib::QRcodeImage::kMaxSide]{};
};

}  // namespace clientRegister
