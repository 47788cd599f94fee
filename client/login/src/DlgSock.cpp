#include "clientLogin/DlgSock.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "clientControls/BmpCheckBox.h"
#include "clientLogin/LoginBackend.h"
#include "clientQt/Fonts.h"
#include "qvEngine/Dir.h"
#include "qvEngine/Prompt.h"

namespace clientLogin {
namespace {

const char kNoAddress[] = "请输入代理地址";
const char kNoConnection[] = "无法连接到指定的代理，请确定地址输入是否正确";

}  // namespace

int ProxyPortOf(const QString& text) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok && port >= 1 && port <= 65535 ? port : kDefaultProxyPort;
}

CDlgSock::CDlgSock(ILoginBackend& backend, const QString& caption, QWidget* parent)
    : QDialog(parent), backend_(backend) {
    setWindowTitle(QStringLiteral("代理设置"));
    setFont(clientQt::DialogFont("MS Shell Dlg", 9));
    const QFont& dialogFont = font();
    auto at = [&dialogFont](int x, int y, int w, int h) {
        return clientQt::DialogRectToPixels(dialogFont, x, y, w, h);
    };
    setFixedSize(clientQt::DialogUnitsToPixels(dialogFont, 230, 160));

    auto* group = new QGroupBox(QStringLiteral("代理"), this);
    group->setGeometry(at(7, 20, 216, 98));
    auto named = [](QWidget* widget, int id) {
        widget->setObjectName(QStringLiteral("c%1").arg(id));
        return widget;
    };
    auto* captionLabel = new QLabel(caption, this);
    named(captionLabel, kCaptionLabel)->setGeometry(at(7, 5, 216, 10));
    use_proxy_ = new QCheckBox(QStringLiteral("使用代理"), this);
    named(use_proxy_, kUseProxyCheck)->setGeometry(at(14, 32, 60, 10));
    socks4_ = new QRadioButton(QStringLiteral("Sock4协议"), this);
    named(socks4_, kSocks4Radio)->setGeometry(at(80, 32, 60, 10));
    socks5_ = new QRadioButton(QStringLiteral("Sock5协议"), this);
    named(socks5_, kSocks5Radio)->setGeometry(at(150, 32, 60, 10));
    auto* protocols = new QButtonGroup(this);
    protocols->addButton(socks4_);
    protocols->addButton(socks5_);

    auto edit = [this, &at, &named](int id, const char* label, int x, int y, int w) {
        auto* text = new QLabel(QString::fromUtf8(label), this);
        text->setGeometry(at(x, y + 2, 30, 10));
        auto* line = new QLineEdit(this);
        named(line, id)->setGeometry(at(x + 32, y, w, 12));
        return line;
    };
    address_ = edit(kAddressEdit, "地址:", 14, 48, 100);
    port_edit_ = edit(kPortEdit, "端口:", 150, 48, 32);
    user_ = edit(kUserEdit, "用户:", 14, 66, 100);
    password_ = edit(kProxyPasswordEdit, "密码:", 14, 84, 100);
    password_->setEchoMode(QLineEdit::Password);
    port_edit_->installEventFilter(this);

    const QPixmap strip(QString::fromStdString(qvEngine::CDir().ExeDir) +
                        QStringLiteral("/skin/Common/strip108.png"));
    auto line = [this, &strip, &at, &named](int id, const char* text, int x) {
        auto* box = new CBmpCheckBox(this);
        box->setCheckable(true);
        box->setAutoExclusive(true);
        box->SetStrip(strip);
        box->SetHoverTextColor(QColor(255, 0, 0));
        box->setText(QString::fromUtf8(text));
        named(box, id)->setGeometry(at(x, 124, 60, 10));
        return box;
    };
    telecom_ = line(kTelecomLine, "电信线路", 14);
    unicom_ = line(kUnicomLine, "联通线路", 90);

    auto* test = new QPushButton(QStringLiteral("测试"), this);
    named(test, kTestButton)->setGeometry(at(14, 140, 40, 14));
    connect(test, &QPushButton::clicked, this, [this] { Test(); });
    result_ = new QLabel(this);
    named(result_, kResultText)->setGeometry(at(58, 142, 70, 10));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("c1"));
    ok->setGeometry(at(132, 140, 42, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("c2"));
    cancel->setGeometry(at(180, 140, 42, 14));
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(use_proxy_, &QCheckBox::toggled, this, [this](bool on) { ApplyUseProxy(on); });
    connect(socks5_, &QRadioButton::clicked, this, [this] {
        for (QLineEdit* e : {address_, port_edit_, user_, password_}) {
            e->setEnabled(true);
        }
        socks5_->setEnabled(true);
        socks4_->setEnabled(false);
    });

    const qvEngine::ClientLoginInfo& info = backend_.LoginInfo();
    port_ = info.ProxyPort;
    port_edit_->setText(QString::number(static_cast<unsigned>(port_)));
    address_->setText(QString::fromStdString(info.ProxyHost));
    user_->setText(QString::fromStdString(info.ProxyUser));
    password_->setText(QString::fromStdString(info.ProxyPassword));
    (info.Line != 0 ? telecom_ : unicom_)->setChecked(true);
    use_proxy_->setChecked(info.ProxyEnabled != 0);
    ApplyUseProxy(info.ProxyEnabled != 0);
}

void CDlgSock::ApplyUseProxy(bool on) {
    socks5_->setChecked(on);
    for (QLineEdit* e : {address_, port_edit_, user_, password_}) {
        e->setEnabled(on);
    }
    socks5_->setEnabled(on);
    socks4_->setEnabled(false);  // the proxy is SOCKS5 only
}

bool CDlgSock::eventFilter(QObject* watched, QEvent* event) {
    if (watched == port_edit_ && event->type() == QEvent::FocusOut) {
        PortLeft();
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgSock::PortLeft() {
    port_ = ProxyPortOf(port_edit_->text());
    if (port_edit_->text().trimmed() != QString::number(port_)) {
        port_edit_->setText(QString::number(port_));
    }
}

bool CDlgSock::RunTest(const char* waitText) {
    PortLeft();
    result_->setText(QString::fromUtf8(waitText));
    result_->repaint();
    return backend_.TestConnect(address_->text().toStdString(), port_) == 1;
}

void CDlgSock::Test() {
    if (address_->text().isEmpty()) {
        qvEngine::ShowPrompt(kNoAddress, "提示");
        return;
    }
    const bool passed = RunTest("正在连接，请等待...");
    result_->clear();
    if (passed) {
        qvEngine::ShowPrompt("可以连接", "OK");
    } else {
        qvEngine::ShowPrompt(kNoConnection, "Test");
    }
}

void CDlgSock::accept() {
    qvEngine::ClientLoginInfo& info = backend_.LoginInfo();
    info.Line = telecom_->isChecked() ? 1 : 0;
    if (!use_proxy_->isChecked()) {
        info.ProxyEnabled = 0;
        QDialog::accept();
        return;
    }
    if (address_->text().isEmpty()) {
        qvEngine::ShowPrompt(kNoAddress, "提示");
        return;
    }
    if (!RunTest("正在测试连接，请等待...")) {
        result_->clear();
        qvEngine::ShowPrompt(kNoConnection, "Test");
        return;
    }
    info.ProxyEnabled = 1;
    info.ProxyHost = address_->text().toStdString();
    info.ProxyPort = port_;
    info.ProxyUser = user_->text().toStdString();
    info.ProxyPassword = password_->text().toStdString();
    QDialog::accept();
}

}  // namespace clientLogin
