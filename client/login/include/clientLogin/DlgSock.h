// The proxy dialog "代理设置": a SOCKS5 proxy's address, port, user and password, the network line,
// and a test of the address. OK keeps the proxy in the log-in settings only after a passed test;
// the log-in dialog applies and stores them at the next log-in (the password in the local store's
// 0600 file, never in the database or a log).
#pragma once

#include <QDialog>
#include <QString>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class CBmpCheckBox;

namespace clientLogin {

class ILoginBackend;

enum ESockControl : int {
    kUseProxyCheck = 1031,
    kSocks4Radio = 1003,
    kSocks5Radio = 1073,
    kAddressEdit = 1084,
    kPortEdit = 1085,
    kUserEdit = 1086,
    kProxyPasswordEdit = 1087,
    kTelecomLine = 1004,
    kUnicomLine = 1005,
    kCaptionLabel = 1014,
    kTestButton = 1019,
    kResultText = 1020,
};

inline constexpr int kDefaultProxyPort = 1080;

// The port of a port text: its number when it is a whole number from 1 to 65535, else 1080 (an
// empty text included).
int ProxyPortOf(const QString& text);

class CDlgSock : public QDialog {
public:
    CDlgSock(ILoginBackend& backend, const QString& caption, QWidget* parent = nullptr);

    // 1019 "测试".
    void Test();
    int Port() const { return port_; }
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyUseProxy(bool on);
    void PortLeft();
    bool RunTest(const char* waitText);

    ILoginBackend& backend_;
    int port_ = kDefaultProxyPort;
    QCheckBox* use_proxy_ = nullptr;
    QRadioButton* socks4_ = nullptr;
    QRadioButton* socks5_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* port_edit_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    CBmpCheckBox* telecom_ = nullptr;
    CBmpCheckBox* unicom_ = nullptr;
    QLabel* result_ = nullptr;
};

}  // namespace clientLogin
