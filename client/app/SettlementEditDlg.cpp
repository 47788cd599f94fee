#include "SettlementEditDlg.h"

#include <QPushButton>
#include <QResizeEvent>

#include "PromptQueue.h"
#include "TraderApp.h"
#include "clientQt/Fonts.h"
#include "hostLib/CodingConv.h"
#include "qvEngine/CoreNodeType.h"
#include "qvEngine/Log.h"
#include "qvEngine/Prompt.h"
#include "qvEngine/nodes/qvClientMisc.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/session/CommandTypes.h"
#include "qvEngine/session/UserProfile.h"
#include "settlement/SettlementHtml.h"

namespace client {
namespace {

// Resource facts: the dialog's size and font, its controls' places, in dialog units.
constexpr int kDialogWidth = 525;
constexpr int kDialogHeight = 306;
constexpr char kDialogFont[] = "Fixedsys";
constexpr int kDialogFontSize = 10;

// The buttons stand this far either side of the centre line and above the bottom edge; the page
// leaves this much below it for the buttons.
constexpr int kButtonGap = 30;
constexpr int kBottomGap = 5;
constexpr int kPageGap = 15;

}  // namespace

std::string SettlementCompanyText(const qvEngine::SUeser* profile,
                                  const std::map<int, std::string>* tagNames) {
    if (profile == nullptr || tagNames == nullptr) {
        return kDefaultCompany;
    }
    const auto name = tagNames->find(profile->tag_1);
    if (name == tagNames->end() || hostLib::CCodingConv::UTF8ToGBK(name->second).size() <= 4) {
        return kDefaultCompany;
    }
    return name->second;
}

SettlementSource SettlementSource::FromNodes() {
    SettlementSource source;
    source.List = []() -> const SettlementList* {
        auto* trader = qvGetNode<qvTrader>(NODE_TRADER);
        return trader != nullptr ? &trader->GetSettlementList() : nullptr;
    };
    source.Confirm = [](int user) {
        auto* trader = qvGetNode<qvTrader>(NODE_TRADER);
        return trader != nullptr ? trader->ConfirmSettlement(user, nullptr)
                                 : static_cast<int>(CMD_RET_DISCONNECTED);
    };
    source.Company = [] {
        auto* misc = qvGetNode<qvClientMisc>(NODE_CLIENT_MISC);
        return misc != nullptr ? SettlementCompanyText(misc->GetUserProfile(), misc->GetTag1Names())
                               : std::string(kDefaultCompany);
    };
    return source;
}

StatementBrowser::StatementBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant StatementBrowser::loadResource(int, const QUrl&) {
    ++refused_loads_;
    return QVariant();
}

void StatementBrowser::ShowPage(const QString& html) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHtml(html);
    if (isVisible()) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

void StatementBrowser::showEvent(QShowEvent* event) {
    QTextBrowser::showEvent(event);
    // Laid out at its shown width by now: a page that fits drops the scroll bar (a cheap layout).
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

CSettlementEditDlg::CSettlementEditDlg(SettlementSource source, QWidget* parent)
    : QDialog(parent), source_(std::move(source)) {
    setWindowTitle(QStringLiteral("结算单"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setFont(clientQt::DialogFont(kDialogFont, kDialogFontSize));
    const QFont& units = font();

    confirm_ = new QPushButton(QStringLiteral("确认"), this);
    confirm_->setObjectName(QString::number(kConfirmId));
    confirm_->setGeometry(clientQt::DialogRectToPixels(units, 258, 293, 43, 13));
    refuse_ = new QPushButton(QStringLiteral("不同意 (退出)"), this);
    refuse_->setObjectName(QString::number(kRefuseId));
    refuse_->setGeometry(clientQt::DialogRectToPixels(units, 147, 292, 56, 14));
    browser_ = new StatementBrowser(this);
    browser_->setObjectName(QString::number(kBrowserId));
    browser_->setGeometry(clientQt::DialogRectToPixels(units, 0, 0, kDialogWidth, 247));

    connect(confirm_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(refuse_, &QPushButton::clicked, this, [this] { OnCancel(); });
    resize(clientQt::DialogUnitsToPixels(units, kDialogWidth, kDialogHeight));
}

CSettlementEditDlg::~CSettlementEditDlg() = default;

bool CSettlementEditDlg::OnInitDialog() {
    const std::string company = source_.Company ? source_.Company() : kDefaultCompany;
    static const SettlementList kNoStatement;
    const SettlementList* list = source_.List ? source_.List() : nullptr;
    settlement::CSettlementDoc doc;
    const bool built =
        source_.TemplatePath.empty()
            ? settlement::BuildSettlementHtml(list != nullptr ? *list : kNoStatement, company, doc)
            : settlement::BuildSettlementHtml(list != nullptr ? *list : kNoStatement, company, doc,
                                              source_.TemplatePath,
                                              settlement::MarketProductFacts());
    if (!built) {
        qvEngine::CLog::instance()->Error("[Client ] [结算单模板无法读取]");
        qvEngine::ShowPrompt(kNoTemplateText, kAppTitle);
        Layout();
        return false;
    }
    page_ = doc.Document();
    browser_->ShowPage(QString::fromStdString(page_));
    Layout();
    return true;
}

int CSettlementEditDlg::DoModal() {
    OnInitDialog();
    if (cancelled_) {  // "close" came while the template's message was up
        return kIdCancel;
    }
    return exec() == QDialog::Accepted ? kIdOk : kIdCancel;
}

void CSettlementEditDlg::OnOK() {
    const SettlementList* list = source_.List ? source_.List() : nullptr;
    const int result = list != nullptr && source_.Confirm
                           ? source_.Confirm(static_cast<int>(list->UserId))
                           : static_cast<int>(CMD_RET_DISCONNECTED);
    if (result != CMD_RET_SENT) {
        // The statement would count as confirmed although the broker never heard of it.
        qvEngine::CLog::instance()->Error("[Client ] [结算单确认未能发送: %d]", result);
        qvEngine::ShowPrompt(kConfirmNotSentText, kAppTitle);
        return;
    }
    qvEngine::CLog::instance()->Report("[Client ] [结算单确认已发送]");
    accept();
}

void CSettlementEditDlg::OnCancel() {
    qvEngine::CLog::instance()->Report("[Client ] [结算单未确认]");
    cancelled_ = true;
    reject();
}

void CSettlementEditDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Layout();
}

void CSettlementEditDlg::Layout() {
    if (confirm_ == nullptr || refuse_ == nullptr || browser_ == nullptr) {
        return;
    }
    // Right and bottom edges are exclusive, as the client rectangle's.
    const QRect client = rect();
    const int right = client.x() + client.width();
    const int bottom = client.y() + client.height();
    const int centre = (client.x() + right) / 2;
    const QSize button = refuse_->frameGeometry().size();
    const int top = bottom - button.height() - kBottomGap;
    refuse_->move(centre - button.width() - kButtonGap, top);
    confirm_->move(centre + kButtonGap, top);
    browser_->resize(client.width() - 2, bottom - button.height() - kPageGap);
}

int RunSettlementConfirmation() {
    CSettlementEditDlg dialog;
    CTraderApp& app = CTraderApp::Instance();
    app.PushTopWindow([&dialog] { dialog.OnCancel(); });
    const int result = dialog.DoModal();
    app.PopTopWindow();
    qvEngine::CLog::instance()->Report("[Client ] [结算单对话框结束: %d]", result);
    return result == kIdOk ? 1 : 0;
}

}  // namespace client
