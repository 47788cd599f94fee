// The problem-report dialog: subject, description and "发送". In report mode it captures the
// screen when it opens and packs the logs, the crash files and the screen images when the user
// sends; in script mode it mails the text a trading script left.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace faultmail {

struct DialogSetup {
    std::string DataFolder;      // the data folder (qvEngine's root), without a trailing '/'
    std::string ScriptName;      // script mode: the script's base name
    std::string ModelName;       // script mode: the trading model's name
    std::string CaptureProgram;  // report mode: the capture program
    std::string DeployPath;      // the deployment settings; empty for the data folder's own
    unsigned Pid = 0;
};

class CfaultmailDlg : public QDialog {
public:
    explicit CfaultmailDlg(DialogSetup setup, QWidget* parent = nullptr);
    ~CfaultmailDlg() override;

    // The send button's work; true when the mail went out (the dialog is then accepted).
    bool OnSend();

    QLineEdit* SubjectEdit() const { return subject_edit_; }
    QPlainTextEdit* DescriptionEdit() const { return description_edit_; }
    QPushButton* SendButton() const { return send_button_; }
    const std::string& Subject() const { return subject_; }
    const std::string& ArchiveName() const { return archive_name_; }
    const std::string& TempFolder() const { return temp_folder_; }
    const std::string& ScriptText() const { return script_text_; }

private:
    void OnInitDialog();
    void BuildControls();
    bool ScriptMode() const { return !setup_.ScriptName.empty(); }

    DialogSetup setup_;
    std::string subject_;
    std::string archive_name_;
    std::string temp_folder_;
    std::string script_text_;
    QLineEdit* subject_edit_ = nullptr;
    QPlainTextEdit* description_edit_ = nullptr;
    QPushButton* send_button_ = nullptr;
};

}  // namespace faultmail
