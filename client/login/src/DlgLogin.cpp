#include "clientLogin/DlgLogin.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "PromptQueue.h"
#include "TraderApp.h"
#include "clientControls/BmpCheckBox.h"
#include "clientControls/PngButton.h"
#include "clientControls/PngComboBox.h"
#include "clientControls/PngEdit.h"
#include "clientControls/PngPaint.h"
#include "clientControls/StaticEx.h"
#include "clientLogin/DlgSock.h"
#include "clientLogin/LoginBackend.h"
#include "clientLogin/Upgrader.h"
#include "clientLogin/UserNameCheck.h"
#include "clientQt/Prompts.h"
#include "clientRegister/RegisterBackend.h"
#include "clientRegister/SheetRegister.h"
#include "hostLib/UserConfig.h"
#include "qvEngine/Dir.h"
#include "qvEngine/Prompt.h"

namespace clientLogin {

const QRect CDlgLogin::kProgressArea(40, 360, 600, 27);

namespace {

constexpr int kWidth = 680;
constexpr int kHeight = 410;
constexpr int kVersionLabelId = 0xFFFF;
const char kPromptCaption[] = "提示";
const char kEmptyFields[] = "用户名、密码不能为空";
const char kGatewayLost[] = "交易网关连接已断";
const char kPassed[] = "验证通过";

// Masked edits show '*' as their password character.
class StarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint,
                  const QStyleOption* option,
                  const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) {
            return '*';
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle* Stars() {
    static StarStyle* style = new StarStyle();  // shared by every masked edit, kept to exit
    return style;
}

// A transparent text with black letters (the dialog's skin shows through).
void MakeTransparent(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    widget->setPalette(palette);
    widget->setAutoFillBackground(false);
}

QLabel* PlainLabel(QWidget* parent, int id, const QString& text, const QRect& rect) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("c%1").arg(id));
    label->setGeometry(rect);
    MakeTransparent(label);
    return label;
}

// Letters typed into the user-name edit become capitals.
void UpperCaseTyping(CPngEdit* edit) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        QString upper = text;
        for (QChar& c : upper) {
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
                c = c.toUpper();
            }
        }
        if (upper != text) {
            const int cursor = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(cursor);
        }
    });
}

}  // namespace

CDlgLogin::CDlgLogin(ILoginBackend& backend, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), backend_(backend) {
    SetUp();
}

CDlgLogin::~CDlgLogin() {
    backend_.UnsubscribeNetStatus(this);
    if (auto* messages = qvEngine::MessageMgr::Instance()) {
        messages->UnReg(static_cast<qvEngine::MsgObserver*>(this));
    }
}

QString CDlgLogin::Skin(const char* name) const {
    return skin_folder_ + QString::fromUtf8(name);
}

void CDlgLogin::SetUp() {
    backend_.SubscribeNetStatus(this);
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (auto* messages = qvEngine::MessageMgr::Instance()) {
        messages->Reg(this, MSG_NOTICE_PRIV_OFF);
    }
    backend_.QueryPublicIP();
    skin_folder_ = QString::fromStdString(qvEngine::CDir().ExeDir) + QStringLiteral("/skin/QPZ/");

    qvEngine::ClientLoginInfo& info = backend_.LoginInfo();
    std::string version = backend_.ExeVersion();
    version_line_ =
        windowTitle() + QStringLiteral(" (版本:%1 生成日期:%2)")
                            .arg(QString::fromStdString(version), QString::fromLatin1(__DATE__));
    version_label_ = new QLabel(QStringLiteral("V  ") + QString::fromStdString(version), this);
    version_label_->setObjectName(QStringLiteral("c%1").arg(kVersionLabelId));
    version_label_->setGeometry(20, 370, 180, 50);
    version_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MakeTransparent(version_label_);

    PlaceControls();

    mode_ = info.Account.Mode;
    (mode_ == 1 ? simulated_ : live_)->setChecked(true);
    ApplyProtect(info.Account.HideUserName == 1);
    protect_->setChecked(info.Account.HideUserName == 1);
    if (info.Account.RememberUser == 1) {
        remember_->setChecked(true);
        user_edit_->setText(QString::fromStdString(mode_ == 1 ? info.Account.SimulatedUserName
                                                              : info.Account.LiveUserName));
    }

    ui_list_ = CPngComboBox::Create(
        QRect(390, 218, 254, 36), this,
        {Skin("输入框.png"), Skin("输入框高亮.png"), Skin("icon-模式.png"), Skin("下三角.png"),
         Skin("下三角划过.png"), Skin("下三角按下.png"), Skin("登录模式展开底版head.png"),
         Skin("登录模式展开底版body.png"), Skin("登录模式展开底版tail.png"), Skin("上三角.png"),
         Skin("上三角按下.png"), Skin("上三角划过.png")});
    if (ui_list_ != nullptr) {
        int selected = 0;
        int index = 0;
        for (const hostLib::UIDescription& ui : backend_.UIInfo()) {
            ui_list_->AddString(QString::fromStdString(ui.Name));
            if (ui.Key == info.Account.UiName) {
                selected = index;
            }
            ++index;
        }
        if (index > 0) {
            ui_list_->SetCurSel(selected);
        }
    }

    status_->setFont(clientControls::SkinFont("微软雅黑", 0, 16));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    mode_ = 0;
    simulated_->hide();
    live_->hide();
    simulated_label_->hide();
    live_label_->hide();

    timer_ = new QTimer(this);
    timer_->setInterval(kLoginTimerMs);
    connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
}

void CDlgLogin::PlaceControls() {
    const int right = kWidth;
    const int bottom = kHeight;
    user_edit_ = new CPngEdit(this);
    user_edit_->setObjectName(QStringLiteral("c%1").arg(kUserNameEdit));
    user_edit_->setGeometry(390, 80, 254, 36);
    user_edit_->SetImages(Skin("输入框.png"), Skin("输入框高亮.png"), Skin("用户名icon.png"));
    user_edit_->SetupTextArea();
    UpperCaseTyping(user_edit_);

    password_edit_ = new CPngEdit(this);
    password_edit_->setObjectName(QStringLiteral("c%1").arg(kPasswordEdit));
    password_edit_->setGeometry(390, 132, 254, 36);
    password_edit_->SetImages(Skin("输入框.png"), Skin("输入框高亮.png"), Skin("密码icon.png"));
    password_edit_->SetupTextArea();
    password_edit_->setStyle(Stars());
    password_edit_->setEchoMode(QLineEdit::Password);

    auto checkBox = [this](int id, int x, int y) {
        auto* box = new CBmpCheckBox(this);
        box->setObjectName(QStringLiteral("c%1").arg(id));
        box->setCheckable(true);
        box->setGeometry(x, y, 16, 16);
        return box;
    };
    remember_ = checkBox(kRememberCheck, 390, 188);
    remember_->SetImages(Skin("勾选框.png"), Skin("勾选框选中.png"));
    PlainLabel(this, 1011, QStringLiteral("记住账户"), QRect(412, 188, 80, 16));
    protect_ = checkBox(kProtectCheck, 518, 188);
    protect_->SetImages(Skin("勾选框.png"), Skin("勾选框选中.png"));
    PlainLabel(this, 1013, QStringLiteral("保护账户"), QRect(540, 188, 80, 16));
    connect(protect_, &QAbstractButton::clicked, this, [this](bool on) { ApplyProtect(on); });

    const QPixmap strip(QString::fromStdString(qvEngine::CDir().ExeDir) +
                        QStringLiteral("/skin/Common/strip148.png"));
    live_ = checkBox(kLiveCheck, 390, 40);
    live_->SetStrip(strip);
    live_label_ = PlainLabel(this, 1012, QStringLiteral("实盘"), QRect(412, 40, 60, 16));
    simulated_ = checkBox(kSimulatedCheck, 518, 40);
    simulated_->SetStrip(strip);
    simulated_label_ = PlainLabel(this, 1015, QStringLiteral("模拟"), QRect(540, 40, 60, 16));
    auto chooseMode = [this](int mode) {
        mode_ = mode;
        simulated_->setChecked(mode == 1);
        live_->setChecked(mode == 0);
        const auto& account = backend_.LoginInfo().Account;
        user_edit_->setText(
            QString::fromStdString(mode == 1 ? account.SimulatedUserName : account.LiveUserName));
    };
    connect(simulated_, &QAbstractButton::clicked, this, [chooseMode] { chooseMode(1); });
    connect(live_, &QAbstractButton::clicked, this, [chooseMode] { chooseMode(0); });

    status_ = new CStaticEx(this);
    status_->setObjectName(QStringLiteral("c%1").arg(kStatusText));
    status_->setGeometry(185, 365, 310, 20);
    status_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    MakeTransparent(status_);

    auto button = [this](int id, const QRect& rect, const char* normal, const char* hover,
                         const char* pressed, const char* disabled) {
        auto* b = new CPngButton(this);
        b->setObjectName(QStringLiteral("c%1").arg(id));
        b->setGeometry(rect);
        b->SetImages(Skin(normal), Skin(hover), Skin(pressed), Skin(disabled));
        return b;
    };
    login_button_ = button(kLoginButton, QRect(380, bottom - 115, 272, 58), "登录按钮.png",
                           "登录按钮划过.png", "登录按钮按下.png", "登录按钮禁用.png");
    connect(login_button_, &QAbstractButton::clicked, this, [this] { Login(); });
    auto* close = button(kCloseButton, QRect(right - 30, 4, 24, 24), "关闭常态.png", "关闭划过.png",
                         "关闭按下.png", "关闭常态.png");
    connect(close, &QAbstractButton::clicked, this, [this] { CancelAndClose(); });
    auto* minimise = button(kMinimiseButton, QRect(right - 55, 4, 24, 24), "最小化.png",
                            "最小化划过.png", "最小化按下.png", "最小化.png");
    connect(minimise, &QAbstractButton::clicked, this, [this] { showMinimized(); });
    auto* account = button(kAccountButton, QRect(right - 106, 4, 45, 24), "脱机.png",
                           "脱机划过.png", "脱机按下.png", "脱机.png");
    connect(account, &QAbstractButton::clicked, this, [this] { RunAccountWizard(); });
    auto* proxy = button(kProxyButton, QRect(right - 152, 4, 45, 24), "配置.png", "配置划过.png",
                         "配置按下.png", "配置.png");
    connect(proxy, &QAbstractButton::clicked, this, [this] { RunProxyDialog(); });
}

void CDlgLogin::ApplyProtect(bool on) {
    if (on) {
        user_edit_->setStyle(Stars());
    }
    user_edit_->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    InvalidateParentArea(user_edit_);
}

void CDlgLogin::EnableInput(bool on) {
    user_edit_->setEnabled(on);
    password_edit_->setEnabled(on);
    if (ui_list_ != nullptr) {
        ui_list_->setEnabled(on);
    }
    login_button_->setEnabled(on);
}

void CDlgLogin::FocusUserName() {
    user_edit_->setFocus();
    user_edit_->selectAll();
}

void CDlgLogin::Login() {
    qvEngine::ClientLoginInfo& info = backend_.LoginInfo();
    info.LoginOk = 1;
    if (ui_list_ != nullptr) {
        const std::string shown = ui_list_->Text().toStdString();
        for (const hostLib::UIDescription& ui : backend_.UIInfo()) {
            if (ui.Name == shown) {
                info.Account.UiName = ui.Key;
                break;
            }
        }
    }
    if (info.ProxyEnabled != 0) {
        backend_.SetProxy(info.ProxyHost, info.ProxyPort, 1);
        backend_.SetProxyUser(info.ProxyUser, info.ProxyPassword);
    } else {
        backend_.SetProxy("", 0, 0);
        backend_.SetProxyUser("", "");
    }

    const std::string typed = user_edit_->text().toStdString();
    const SUserNameCheck check = CheckUserName(typed);
    if (check.Accepted != typed) {
        qvEngine::ShowPrompt(check.Message, kPromptCaption);
        FocusUserName();
        return;
    }
    const std::string password = password_edit_->text().toStdString();
    if (typed.empty() || password.empty()) {
        qvEngine::ShowPrompt(kEmptyFields, kPromptCaption);
        FocusUserName();
        return;
    }

    user_ = typed;
    password_ = password;
    status_->SetWindowText(QStringLiteral("开始认证"));
    timer_->start();
    timer_id_running_ = true;
    EnableInput(false);
    if (backend_.ScriptEventExists() && info.AutoUpdate != 0) {
        StartUpgrader(typed);
    }

    info.Account.HideUserName = protect_->isChecked() ? 1 : 0;
    info.Account.RememberUser = remember_->isChecked() ? 1 : 0;
    info.Account.UserName = typed;
    (mode_ == 1 ? info.Account.SimulatedUserName : info.Account.LiveUserName) = typed;
    info.Account.ClientVersion = backend_.ExeVersion();
    info.Account.ClientKind = "普通客户端";
    info.Account.Mode = mode_;
    backend_.Store(info);
}

void CDlgLogin::StartUpgrader(const std::string& user) {
    const qvEngine::ClientLoginInfo& info = backend_.LoginInfo();
    SUpgraderFields fields;
    const std::string version = backend_.ExeVersion();
    if (!version.empty()) {
        fields.ProgramVersion = version;
    }
    fields.UserName = user;
    fields.UpdateServer = info.UpdateServer;
    fields.UpdatePort = info.UpdatePort;
    fields.ScriptVersion = backend_.ScriptVersion();
    upgrader_pid_ = clientLogin::StartUpgrader(backend_.AppPath(), UpgraderArgument(fields));
}

void CDlgLogin::StopTimer() {
    timer_->stop();
    timer_id_running_ = false;
}

void CDlgLogin::OnTimer() {
    if (backend_.LoginState() == 1 && backend_.IsPublicIPDone()) {
        backend_.LoginServer(user_, password_, mode_, force_, this);
    }
}

void CDlgLogin::OnLoginStatus(int state, int, const std::string& text) {
    if (closing_) {
        return;
    }
    switch (state) {
        case tradeKit::LOGIN_NOTE_PROGRESS:
            status_->setGeometry(kProgressArea.x(), kProgressArea.y() + 2, kProgressArea.width(),
                                 kProgressArea.height());
            status_->SetWindowText(QString::fromStdString(text));
            if (text == kPassed && version_label_ != nullptr) {
                delete version_label_;
                version_label_ = nullptr;
            }
            progress_ = true;
            update(kProgressArea);
            break;
        case tradeKit::LOGIN_NOTE_FAILED:
        case tradeKit::LOGIN_NOTE_REFUSED:
            backend_.CancelLoginServer(this);
            StopTimer();
            if (state == tradeKit::LOGIN_NOTE_REFUSED) {
                refusal_ = text;
                QMetaObject::invokeMethod(
                    this, [this] { OnLoginQuestion(); }, Qt::QueuedConnection);
            } else {
                client::PromptCallback(text.c_str());
            }
            EnableInput(true);
            progress_ = false;
            update(kProgressArea);
            break;
        case tradeKit::LOGIN_NOTE_DONE:
            StopTimer();
            accept();
            break;
        default:
            break;
    }
}

void CDlgLogin::OnLoginQuestion() {
    if (closing_) {
        return;
    }
    if (clientQt::AskQuestion(refusal_, kPromptCaption) == clientQt::EAnswer::kOk) {
        force_ = 1;
        Login();
    } else {
        force_ = 0;
    }
}

void CDlgLogin::OnNetDisconnect(int flag, const std::string& text) {
    if (flag == 0) {
        qvEngine::ShowPrompt(text.empty() ? std::string(kGatewayLost) : text, kPromptCaption);
    }
}

void CDlgLogin::OnNoticePrivOff() {
    hostLib::UsrCommonConfig* config = hostLib::UsrCommonConfig::Instance();
    hostLib::UserPermissionInfo permission = config->GetWenUserPermission();
    permission.notification_priv = 0;
    config->SetWebUserPermission(permission);
}

int CDlgLogin::OnMessage(unsigned msg, uintptr_t, intptr_t) {
    if (msg == MSG_NOTICE_PRIV_OFF) {
        OnNoticePrivOff();
    }
    return 1;
}

void CDlgLogin::CancelAndClose() {
    closing_ = true;
    backend_.CancelLoginServer(this);
    StopTimer();
    QDialog::reject();
}

void CDlgLogin::reject() {
    CancelAndClose();
}

void CDlgLogin::RunProxyDialog() {
    CDlgSock proxy(backend_, version_line_, this);
    proxy.exec();
}

void CDlgLogin::RunAccountWizard() {
    clientRegister::IRegisterBackend& http = backend_.Register();
    {
        clientRegister::CSheetRegister sheet(http, this);
        sheet.SetWizardMode();
        sheet.exec();
    }
    // The sheet's result is not used: the node knows whether an account was created. The
    // password goes into the edit only.
    std::string user;
    std::string password;
    if (http.GetRegisteredAccount(&user, &password) == 1) {
        user_edit_->setText(QString::fromStdString(user));
        password_edit_->setText(QString::fromStdString(password));
        remember_->setChecked(true);
    }
}

void CDlgLogin::paintEvent(QPaintEvent*) {
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter offscreen(&image);
        DrawPngFile(offscreen, QRect(QPoint(-2, -4), QPoint(kWidth + 5, kHeight + 3)),
                    Skin("BG.png"));
        DrawPngFile(offscreen, QRect(QPoint(90, 105), QPoint(263, 285)), Skin("LOGO.png"));
        if (progress_) {
            DrawPngFile(offscreen, kProgressArea, Skin("进度条底.png"));
            DrawPngFile(offscreen, kProgressArea, Skin("进度条.png"));
        }
    }
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

void CDlgLogin::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focusWidget() == user_edit_) {
            password_edit_->setFocus();
        } else {
            Login();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgLogin::mousePressEvent(QMouseEvent* event) {
    // The dialog is dragged by any free point: a system move, or the pointer's travel where the
    // window system refuses one.
    if (event->button() == Qt::LeftButton) {
        QWindow* window = windowHandle();
        dragging_ = window == nullptr || !window->startSystemMove();
        drag_start_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void CDlgLogin::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - drag_start_);
    }
    QDialog::mouseMoveEvent(event);
}

void CDlgLogin::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}

int RunLoginDialog() {
    std::unique_ptr<ILoginBackend> backend = MakeNodeBackend();
    CDlgLogin dialog(*backend);
    client::CTraderApp& app = client::CTraderApp::Instance();
    app.PushTopWindow([&dialog] {
        QMetaObject::invokeMethod(
            &dialog, [&dialog] { dialog.CancelAndClose(); }, Qt::QueuedConnection);
    });
    const int result = dialog.exec();
    app.PopTopWindow();
    return result == QDialog::Accepted ? 1 : 0;
}

}  // namespace clientLogin
