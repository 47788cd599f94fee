#include "FaultmailDlg.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "Boxes.h"
#include "MailSettings.h"
#include "ReportFacts.h"
#include "ReportFolder.h"
#include "ScreenShot.h"
#include "clientQt/Fonts.h"
#include "mailKit/SmtpConnection.h"

namespace faultmail {
namespace {

constexpr char kArchiverFailed[] = "发送失败\n原因: 压缩程序可能已损坏或丢失。";
constexpr char kNotConfigured[] = "You need to configure your settings first";

std::string SendError(const mailKit::MailResult& result) {
    char head[64];
    std::snprintf(head, sizeof(head), "An error occured sending the message, Error:%08X\n",
                  static_cast<unsigned>(result.Code));
    std::string text = head + ("Description:" + result.Description);
    if (result.Status == mailKit::MailStatus::kRefused) {
        text += ", Response:" + result.LastReply;
    }
    return text;
}

bool ReadWhole(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return true;
}

// The wait cursor while the dialog packs or sends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

CfaultmailDlg::CfaultmailDlg(DialogSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)) {
    BuildControls();
    OnInitDialog();
}

CfaultmailDlg::~CfaultmailDlg() {
    if (!temp_folder_.empty()) {
        RemoveTree(temp_folder_);
    }
}

void CfaultmailDlg::BuildControls() {
    // Dialog 102: 320 x 153 dialog units in "宋体" 9, shown on the task bar.
    const QFont font = clientQt::DialogFont("宋体", 9);
    setFont(font);
    setWindowTitle(QStringLiteral("问题报告"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(clientQt::DialogUnitsToPixels(font, 320, 153));
    const auto place = [&](QWidget* widget, int x, int y, int width, int height) {
        widget->setGeometry(clientQt::DialogRectToPixels(font, x, y, width, height));
    };
    auto* subjectLabel = new QLabel(QStringLiteral("主题:"), this);
    place(subjectLabel, 7, 9, 40, 10);
    subject_edit_ = new QLineEdit(this);
    subject_edit_->setObjectName(QStringLiteral("1003"));
    subject_edit_->setReadOnly(true);
    place(subject_edit_, 50, 7, 263, 13);
    auto* descriptionLabel = new QLabel(QStringLiteral("问题描述:"), this);
    place(descriptionLabel, 7, 26, 60, 10);
    description_edit_ = new QPlainTextEdit(this);
    description_edit_->setObjectName(QStringLiteral("1004"));
    description_edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    description_edit_->setTabChangesFocus(true);
    place(description_edit_, 7, 38, 306, 88);
    send_button_ = new QPushButton(QStringLiteral("发送"), this);
    send_button_->setObjectName(QStringLiteral("1007"));
    send_button_->setAutoDefault(false);
    place(send_button_, 263, 131, 50, 15);
    connect(send_button_, &QPushButton::clicked, this, [this] { OnSend(); });
}

void CfaultmailDlg::OnInitDialog() {
    const ClientFacts facts = LoadClientFacts(setup_.DataFolder + "/config/client.cfg");
    if (ScriptMode()) {
        // The report file is read once and deleted, so a report goes out at most once.
        if (IsPlainScriptName(setup_.ScriptName)) {
            const std::string path = setup_.DataFolder + "/script/" + setup_.ScriptName + ".t";
            script_text_ = ReadScriptText(path);
            unlink(path.c_str());
        }
        subject_ = ScriptSubject(facts, setup_.ModelName);
    } else {
        temp_folder_ = setup_.DataFolder + "/tmp_" + std::to_string(setup_.Pid);
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        subject_ = ReportSubject(facts);
        archive_name_ = faultmail::ArchiveName(facts.User, local, setup_.Pid);
        if (MakeFreshFolder(temp_folder_) && !setup_.CaptureProgram.empty()) {
            RunCapture(setup_.CaptureProgram, temp_folder_ + "/screen.tmp");
        }
    }
    subject_edit_->setText(QString::fromStdString(subject_));
}

bool CfaultmailDlg::OnSend() {
    std::string description = description_edit_->toPlainText().toStdString();
    std::vector<mailKit::MailAttachment> attachments;
    const ReportFiles files{setup_.DataFolder, temp_folder_, archive_name_};
    if (ScriptMode()) {
        description += "\n\n" + script_text_;
    } else {
        PackOutcome packed;
        {
            const WaitCursor wait;
            packed = PackReport(files);
        }
        if (packed.Result == PackResult::kNothing) {
            return false;
        }
        if (packed.Result == PackResult::kFailed) {
            ShowBox(kArchiverFailed, BoxIcon::kError);
        } else {
            mailKit::MailAttachment archive{archive_name_, "application/zip", {}};
            if (ReadWhole(ArchivePath(files), archive.Bytes)) {
                attachments.push_back(std::move(archive));
            }
        }
    }
    MailSettings settings;
    if (LoadMailSettings(settings, setup_.DeployPath.empty()
                                       ? setup_.DataFolder + "/config/deploy.json"
                                       : setup_.DeployPath) != SettingsResult::kOk) {
        ShowBox(kNotConfigured, BoxIcon::kInformation);
        return false;
    }
    mailKit::MailMessage message;
    message.FromName = settings.SenderName;
    message.FromAddress = settings.SenderAddress;
    message.To = mailKit::SplitRecipients(settings.Recipients);
    message.Subject = subject_;
    message.Body = description;
    message.Attachments = std::move(attachments);
    mailKit::MailResult result;
    {
        const WaitCursor wait;
        result = mailKit::SendMail(settings.Server, message);
    }
    if (!archive_name_.empty()) {
        unlink(ArchivePath(files).c_str());
    }
    if (result.Status != mailKit::MailStatus::kOk) {
        // The screen image stays for another try; only the archive made from it is gone.
        ShowBox(SendError(result), BoxIcon::kError);
        return false;
    }
    if (!temp_folder_.empty()) {
        RemoveTree(temp_folder_);
        temp_folder_.clear();
    }
    accept();
    return true;
}

}  // namespace faultmail
