// Page 1 of the account-opening wizard: the mobile number, for which the administration server
// sends an SMS code (request 3001). Next asks for the code; once it was sent, Next goes on.
#pragma once

#include <QWidget>

#include <string>

#include "qvEngine/ObserverInterfaces.h"

class QLabel;
class QLineEdit;

namespace clientRegister {

class CSheetRegister;
class IRegisterBackend;

class CPageForTypeChoose : public QWidget, public qvEngine::IFeedbackObserver {
public:
    CPageForTypeChoose(IRegisterBackend& backend, QWidget* parent = nullptr);

    void SetSheet(CSheetRegister* sheet) { sheet_ = sheet; }
    void OnSetActive();
    void OnKillActive();
    // True: go on to page 2; false: stay (a code was requested, or the number is missing).
    bool OnWizardNext();
    // The answer of 3001, handled once the node's call has returned.
    void Update(FeedbackParam* param) override;
    using qvEngine::IFeedbackObserver::Update;

    // The number of the last request (page 2 sends it with the registration).
    const std::string& Mobile() const { return mobile_; }
    bool CodeSent() const { return code_sent_; }
    bool Active() const { return active_; }
    QLineEdit* MobileEdit() const { return mobile_edit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnAnswer(int error, const std::string& text);

    IRegisterBackend& backend_;
    CSheetRegister* sheet_ = nullptr;
    std::string mobile_;
    bool code_sent_ = false;
    bool active_ = false;
    QLineEdit* mobile_edit_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* title_ = nullptr;
};

}  // namespace clientRegister
