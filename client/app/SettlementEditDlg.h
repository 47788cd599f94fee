// The settlement confirmation dialog of the start-up: it shows the statement the trader node holds
// as a page (no script, no resource loaded, no link followed) and ends with kIdOk once the
// confirmation went out, or with kIdCancel after "不同意 (退出)", the close box, Escape or the
// upgrader's "close". Nothing is sent on the way out but the confirmation.
#pragma once

#include <QDialog>
#include <QTextBrowser>

#include <functional>
#include <map>
#include <string>

#include "qvEngine/trade/SettlementRecords.h"

class QPushButton;

namespace qvEngine {
struct SUeser;
}

namespace client {

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

inline constexpr char kDefaultCompany[] = "岫澜期货交易结算单";
inline constexpr char kNoTemplateText[] = "无法找到文件html模板文件";
inline constexpr char kConfirmNotSentText[] = "结算单确认未能发送, 请检查网络连接后重试";

// The heading of the statement: the name of the user's "tag_1" tag when it is longer than 4 bytes
// in GBK (more than two Chinese characters), else kDefaultCompany.
std::string SettlementCompanyText(const qvEngine::SUeser* profile,
                                  const std::map<int, std::string>* tagNames);

// What the dialog reads and sends; by default the client-misc and trader nodes of the registry.
struct SettlementSource {
    // The stored statement (null without a trader node).
    std::function<const SettlementList*()> List;
    // Sends the confirmation of the user's statement: the command layer's result (1 sent).
    std::function<int(int user)> Confirm;
    // The heading text.
    std::function<std::string()> Company;
    // The template file; empty for the usual one (config folder, else beside the program).
    std::string TemplatePath;

    static SettlementSource FromNodes();
};

// The page view: shows the page it is given and nothing else. Every resource the page names
// (images, style sheets) loads as nothing, and a clicked link goes nowhere.
class StatementBrowser : public QTextBrowser {
public:
    explicit StatementBrowser(QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;
    int RefusedLoads() const { return refused_loads_; }

    // Hands the page over so that it is laid out once, at the width it is shown at. A long page's
    // first layout would otherwise bring up the vertical scroll bar, whose width narrows the page
    // and lays the whole of it out again: the scroll bar stands from the start until the view is
    // shown (or at once, when it already is), then comes and goes as usual.
    void ShowPage(const QString& html);

protected:
    void showEvent(QShowEvent* event) override;

private:
    int refused_loads_ = 0;
};

class CSettlementEditDlg : public QDialog {
public:
    // Control identifiers of the dialog (object names "1", "1015", "1016").
    static constexpr int kConfirmId = 1;
    static constexpr int kRefuseId = 1015;
    static constexpr int kBrowserId = 1016;

    explicit CSettlementEditDlg(SettlementSource source = SettlementSource::FromNodes(),
                                QWidget* parent = nullptr);
    ~CSettlementEditDlg() override;

    // Builds the page and shows it; false (after the message) when the template cannot be read,
    // the page then stays empty and both buttons still work.
    bool OnInitDialog();
    // OnInitDialog, then the modal loop: kIdOk or kIdCancel.
    int DoModal();

    // "确认": sends the confirmation and ends with kIdOk; when it cannot be sent the user is told
    // and the dialog stays.
    void OnOK();
    // "不同意 (退出)", the close box, Escape and "close": ends with kIdCancel.
    void OnCancel();

    QPushButton* ConfirmButton() const { return confirm_; }
    QPushButton* RefuseButton() const { return refuse_; }
    StatementBrowser* Browser() const { return browser_; }
    // The filled page ("" before OnInitDialog or without a template).
    const std::string& Page() const { return page_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();

    SettlementSource source_;
    QPushButton* confirm_ = nullptr;
    QPushButton* refuse_ = nullptr;
    StatementBrowser* browser_ = nullptr;
    std::string page_;
    bool cancelled_ = false;
};

// The start-up's settlement step: the dialog, modal, as the current top window (the upgrader's
// "close" cancels it). 1 when confirmed.
int RunSettlementConfirmation();

}  // namespace client
