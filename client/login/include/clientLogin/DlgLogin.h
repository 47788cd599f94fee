// The log-in dialog: a frameless 680 x 410 skinned window that takes the user name and password,
// remembers the account, applies the proxy settings and runs the trading library's log-in from a
// 40 ms timer inside its modal loop. It ends accepted when the log-in is complete, rejected when
// the user closes it (or "close" arrives) after the running log-in was cancelled.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QString>

#include <string>

#include "TradeKit/LoginSession.h"
#include "TradeKit/NetStatus.h"
#include "qvEngine/MessageMgr.h"

class CPngEdit;
class CPngButton;
class CPngComboBox;
class CBmpCheckBox;
class CStaticEx;
class QLabel;
class QTimer;

namespace clientLogin {

class ILoginBackend;

// Window messages of the log-in dialog.
inline constexpr unsigned MSG_UPGRADE_CLOSE = 1784;
inline constexpr unsigned MSG_LOGIN_QUESTION = 1786;
inline constexpr unsigned MSG_NOTICE_PRIV_OFF = 4027;

// Control ids, as object names "c<id>" of the dialog's children.
enum ELoginControl : int {
    kUserNameEdit = 1080,
    kPasswordEdit = 1081,
    kStatusText = 1082,
    kRememberCheck = 1032,
    kProtectCheck = 1102,
    kSimulatedCheck = 1033,
    kLiveCheck = 1034,
    kLoginButton = 1018,
    kCloseButton = 1019,
    kMinimiseButton = 1020,
    kProxyButton = 1021,
    kAccountButton = 1022,
};

inline constexpr int kLoginTimerMs = 40;

class CDlgLogin : public QDialog,
                  public tradeKit::ILoginListener,
                  public tradeKit::INetStatusListener,
                  public qvEngine::MsgObserver {
public:
    explicit CDlgLogin(ILoginBackend& backend, QWidget* parent = nullptr);
    ~CDlgLogin() override;

    // The log-in (button 1018, Enter, and again after a confirmed refusal).
    void Login();
    // Close (1019), "close" from the upgrader (1784) and Cancel: the log-in is cancelled first.
    void CancelAndClose();
    // A confirmed or declined refusal (1786).
    void OnLoginQuestion();
    // 4027: the web permission's notification flag goes off.
    void OnNoticePrivOff();
    // 1022: the account-opening wizard; a registered account fills in the name and password.
    void RunAccountWizard();

    void OnLoginStatus(int state, int progress, const std::string& text) override;
    // The trade gateway lost for good while the dialog is up (flag 0): the library's last server
    // text, or the dialog's own when there is none.
    void OnNetDisconnect(int flag, const std::string& text) override;
    int OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

    const QString& VersionLine() const { return version_line_; }
    bool LoggingIn() const { return timer_id_running_; }
    int Force() const { return force_; }
    bool ShowsProgress() const { return progress_; }
    // The run-time version label; null once the first "验证通过" removed it.
    QLabel* VersionLabel() const { return version_label_; }
    CPngComboBox* UiList() const { return ui_list_; }
    CPngEdit* UserNameEdit() const { return user_edit_; }
    CPngEdit* PasswordEdit() const { return password_edit_; }
    // The upgrader's process id of the last log-in, -1 when none was started.
    int UpgraderPid() const { return upgrader_pid_; }

    static const QRect kProgressArea;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void reject() override;

private:
    void SetUp();
    void PlaceControls();
    void ApplyProtect(bool on);
    void EnableInput(bool on);
    void StopTimer();
    void OnTimer();
    void FocusUserName();
    void StartUpgrader(const std::string& user);
    void RunProxyDialog();
    QString Skin(const char* name) const;

    ILoginBackend& backend_;
    QString skin_folder_;
    QString version_line_;
    std::string user_;
    std::string password_;
    std::string refusal_;
    int mode_ = 0;
    int force_ = 0;
    bool timer_id_running_ = false;
    bool progress_ = false;
    bool closing_ = false;
    int upgrader_pid_ = -1;
    QTimer* timer_ = nullptr;
    CPngEdit* user_edit_ = nullptr;
    CPngEdit* password_edit_ = nullptr;
    CPngComboBox* ui_list_ = nullptr;
    CBmpCheckBox* remember_ = nullptr;
    CBmpCheckBox* protect_ = nullptr;
    CBmpCheckBox* simulated_ = nullptr;
    CBmpCheckBox* live_ = nullptr;
    QLabel* simulated_label_ = nullptr;
    QLabel* live_label_ = nullptr;
    CStaticEx* status_ = nullptr;
    CPngButton* login_button_ = nullptr;
    QLabel* version_label_ = nullptr;
    bool dragging_ = false;
    QPoint drag_start_;
};

// Runs the log-in dialog modally with the program's backend; 1 when it ended with OK.
int RunLoginDialog();

}  // namespace clientLogin
