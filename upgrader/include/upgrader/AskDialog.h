// Dialog 107, the question once the installer is complete: "发现新版本！" and "是否需要安装？" with
// "是" (install, then end) and "否" (end). Closing it asks the owner whether it may end now.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QPushButton;

namespace upgrader {

class AskDialog : public QDialog {
public:
    struct Actions {
        std::function<void()> Yes;
        std::function<void()> No;
        std::function<void()> Close;  // the close box, Escape or a close request
    };

    AskDialog(const std::string& title, Actions actions);

    QPushButton* YesButton() const { return yes_; }
    QPushButton* NoButton() const { return no_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    Actions actions_;
    QPushButton* yes_ = nullptr;
    QPushButton* no_ = nullptr;
};

}  // namespace upgrader
