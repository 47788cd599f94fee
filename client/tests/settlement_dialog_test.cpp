// The settlement confirmation dialog on the offscreen platform: its heading, its layout after
// resizes, every way out with its result and what it sent, the missing template, a confirmation
// that cannot go out, and a page that names resources and links.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "SettlementEditDlg.h"
#include "StatementSamples.h"
#include "qvEngine/Prompt.h"
#include "qvEngine/session/CommandTypes.h"
#include "qvEngine/session/UserProfile.h"

namespace {

TEST(SettlementCompany, TagNameLongerThanFourGbkBytesReplacesTheDefault) {
    const std::map<int, std::string> tags = {
        {1, "华信"}, {2, "华信期货"}, {3, "ABCD"}, {4, "ABCDE"}, {5, ""}};
    struct Case {
        int tag;
        bool noTags;
        std::string expected;
    } const cases[] = {
        {2, false, "华信期货"},               // 8 GBK bytes (12 in UTF-8)
        {1, false, client::kDefaultCompany},  // 4 GBK bytes, although 6 in UTF-8
        {4, false, "ABCDE"},
        {3, false, client::kDefaultCompany},
        {5, false, client::kDefaultCompany},
        {9, false, client::kDefaultCompany},   // not in the map
        {-1, false, client::kDefaultCompany},  // no tag
        {2, true, client::kDefaultCompany},    // no map
    };
    for (const Case& c : cases) {
        qvEngine::SUeser profile;
        profile.tag_1 = c.tag;
        EXPECT_EQ(client::SettlementCompanyText(&profile, c.noTags ? nullptr : &tags), c.expected)
            << c.tag;
    }
    EXPECT_EQ(client::SettlementCompanyText(nullptr, &tags), client::kDefaultCompany);
}

// A dialog over a statement of the test's own, recording what it sends and what it shows.
class SettlementDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        statement_ = settlement_test::SmallStatement();
        statement_.UserId = 880001;
        qvEngine::SetPromptHook(
            [this](const std::string& text, const std::string&) { prompts_.push_back(text); });
    }
    void TearDown() override {
        qvEngine::SetPromptHook(nullptr);
        if (!scratch_.empty()) {
            std::filesystem::remove_all(scratch_);
        }
    }

    client::SettlementSource Source() {
        client::SettlementSource source;
        source.List = [this] { return &statement_; };
        source.Confirm = [this](int user) {
            sent_.push_back(user);
            return confirm_result_;
        };
        source.Company = [] { return std::string("岫澜期货"); };
        return source;
    }

    // A template file of the test's own.
    std::string WriteTemplate(const std::string& text) {
        scratch_ = (std::filesystem::temp_directory_path() / "settlement-dialog-XXXXXX").string();
        EXPECT_NE(mkdtemp(scratch_.data()), nullptr);
        const std::string path = scratch_ + "/SettlementTemplate.html";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Runs the dialog modally; `action` runs inside its loop.
    static int RunWith(client::CSettlementEditDlg& dialog, std::function<void()> action) {
        QTimer::singleShot(0, &dialog, std::move(action));
        return dialog.DoModal();
    }

    SettlementList statement_;
    std::vector<int> sent_;
    std::vector<std::string> prompts_;
    int confirm_result_ = CMD_RET_SENT;
    std::string scratch_;
};

// Where the controls must be for a client area of the dialog's present size.
void ExpectLaidOut(const client::CSettlementEditDlg& dialog, const std::string& when) {
    SCOPED_TRACE(when);
    const int width = dialog.width();
    const int height = dialog.height();
    const QRect refuse = dialog.RefuseButton()->geometry();
    const QRect confirm = dialog.ConfirmButton()->geometry();
    const int centre = width / 2;
    EXPECT_EQ(refuse.x() + refuse.width(), centre - 30);
    EXPECT_EQ(confirm.x(), centre + 30);
    EXPECT_EQ(refuse.y() + refuse.height(), height - 5);
    EXPECT_EQ(confirm.y(), refuse.y());  // the refusal button's height places both
    EXPECT_EQ(dialog.Browser()->geometry(), QRect(0, 0, width - 2, height - refuse.height() - 15));
}

TEST_F(SettlementDialogTest, ControlsFollowEveryResize) {
    client::CSettlementEditDlg dialog(Source());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("结算单"));
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    QApplication::processEvents();
    ExpectLaidOut(dialog, "shown");
    const QSize shown = dialog.size();
    const QSize sizes[] = {{1200, 900}, {401, 301}, {300, 120}, {shown}};
    for (const QSize& size : sizes) {
        dialog.resize(size);
        QApplication::processEvents();
        ASSERT_EQ(dialog.size(), size);
        ExpectLaidOut(dialog, std::to_string(size.width()) + "x" + std::to_string(size.height()));
    }
    dialog.showMaximized();
    QApplication::processEvents();
    ExpectLaidOut(dialog, "maximised");
    dialog.showNormal();
    QApplication::processEvents();
    ExpectLaidOut(dialog, "restored");
    EXPECT_TRUE(sent_.empty());
}

TEST_F(SettlementDialogTest, ALongPageIsLaidOutOnlyAtTheWidthItIsShownAt) {
    // A page taller than the view needs the scroll bar: it is laid out once, already narrowed by
    // the scroll bar, not first at the full width and again when the bar comes up. A page that
    // fits shows no scroll bar.
    for (int i = 0; i < 40; ++i) {
        statement_.Trades.push_back(settlement_test::Trade("rb", i % 2, 0));
    }
    struct Case {
        const char* page;
        std::string templateText;  // empty: the project's template
        bool visibleFirst;         // the page handed to a view already showing
        bool scrollBar;
    } const cases[] = {
        {"long", "", false, true},
        {"long, view showing", "", true, true},
        {"short", "<p>var_ClientName</p>\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        client::SettlementSource source = Source();
        if (!c.templateText.empty()) {
            source.TemplatePath = WriteTemplate(c.templateText);
        }
        client::CSettlementEditDlg dialog(std::move(source));
        client::StatementBrowser* browser = dialog.Browser();
        if (c.visibleFirst) {
            dialog.show();
            QApplication::processEvents();
        }
        // The width of every layout pass (each announces the area it laid out).
        std::vector<qreal> laidOutAt;
        QTextDocument* document = browser->document();
        const QMetaObject::Connection recorder =
            QObject::connect(document->documentLayout(), &QAbstractTextDocumentLayout::update,
                             [&] { laidOutAt.push_back(document->textWidth()); });
        ASSERT_TRUE(dialog.OnInitDialog());
        dialog.show();
        QApplication::processEvents();
        QObject::disconnect(recorder);
        EXPECT_EQ(browser->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        EXPECT_EQ(browser->verticalScrollBar()->isVisible(), c.scrollBar);
        const int shown = browser->viewport()->width();
        EXPECT_EQ(document->textWidth(), shown);
        if (c.scrollBar) {
            ASSERT_FALSE(laidOutAt.empty());
            EXPECT_EQ(laidOutAt, std::vector<qreal>(laidOutAt.size(), shown));
        }
        dialog.close();
    }
}

TEST_F(SettlementDialogTest, EveryWayOutEndsWithItsResult) {
    struct Case {
        const char* way;
        std::function<void(client::CSettlementEditDlg&)> act;
        int result;
        std::vector<int> sent;
    } const cases[] = {
        {"confirm", [](auto& d) { d.ConfirmButton()->click(); }, client::kIdOk, {880001}},
        {"refuse", [](auto& d) { d.RefuseButton()->click(); }, client::kIdCancel, {}},
        {"close box", [](auto& d) { d.close(); }, client::kIdCancel, {}},
        {"escape", [](auto& d) { QTest::keyClick(&d, Qt::Key_Escape); }, client::kIdCancel, {}},
        {"upgrader's close", [](auto& d) { d.OnCancel(); }, client::kIdCancel, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        sent_.clear();
        client::CSettlementEditDlg dialog(Source());
        EXPECT_EQ(RunWith(dialog, [&] { c.act(dialog); }), c.result);
        EXPECT_EQ(sent_, c.sent);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.Page().empty());
    }
    EXPECT_TRUE(prompts_.empty());
}

TEST_F(SettlementDialogTest, AConfirmationThatCannotGoOutKeepsTheDialogWithAMessage) {
    confirm_result_ = CMD_RET_DISCONNECTED;
    client::CSettlementEditDlg dialog(Source());
    bool stayed = false;
    const int result = RunWith(dialog, [&] {
        dialog.ConfirmButton()->click();
        stayed = dialog.isVisible();
        confirm_result_ = CMD_RET_SENT;  // the link is back: the second try goes out
        dialog.ConfirmButton()->click();
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, client::kIdOk);
    EXPECT_EQ(sent_, (std::vector<int>{880001, 880001}));
    EXPECT_EQ(prompts_, std::vector<std::string>{client::kConfirmNotSentText});
}

TEST_F(SettlementDialogTest, WithoutATemplateThePageStaysEmptyAndConfirmStillSends) {
    client::SettlementSource source = Source();
    source.TemplatePath = WriteTemplate("") + ".absent";
    client::CSettlementEditDlg dialog(std::move(source));
    const int result = RunWith(dialog, [&] {
        // The message came before the loop; the dialog is up with an empty page.
        EXPECT_EQ(prompts_, std::vector<std::string>{client::kNoTemplateText});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.Browser()->document()->isEmpty());
        ExpectLaidOut(dialog, "no template");
        dialog.ConfirmButton()->click();
    });
    EXPECT_EQ(result, client::kIdOk);
    EXPECT_TRUE(dialog.Page().empty());
    EXPECT_EQ(sent_, std::vector<int>{880001});

    // "close" while the message is up ends the dialog before its loop starts.
    prompts_.clear();
    client::SettlementSource again = Source();
    again.TemplatePath = scratch_ + "/absent.html";
    client::CSettlementEditDlg closed(std::move(again));
    qvEngine::SetPromptHook([&](const std::string& text, const std::string&) {
        prompts_.push_back(text);
        closed.OnCancel();
    });
    EXPECT_EQ(closed.DoModal(), client::kIdCancel);
    EXPECT_EQ(prompts_.size(), 1u);
    EXPECT_FALSE(closed.isVisible());
}

TEST_F(SettlementDialogTest, ThePageLoadsNothingAndFollowsNoLink) {
    // A template with an image, a style sheet, a script and a link next to the statement's name.
    client::SettlementSource source = Source();
    source.TemplatePath = WriteTemplate(
        "<html><head><link rel=\"stylesheet\" href=\"file:///etc/hostname\">"
        "<script>document.write('SCRIPT-RAN')</script></head><body>"
        "<img src=\"file:///usr/share/pixmaps/debian-logo.png\"><img "
        "src=\"http://127.0.0.1:9/x.png\">"
        "<p>var_ClientName <a href=\"http://127.0.0.1:9/\">LINK</a></p></body></html>\n");
    client::CSettlementEditDlg dialog(std::move(source));
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    QApplication::processEvents();
    client::StatementBrowser* browser = dialog.Browser();
    const QString text = browser->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("张三"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("SCRIPT-RAN")));
    EXPECT_GE(browser->RefusedLoads(), 2);

    // Clicking the link leaves the page as it is.
    const int at = text.indexOf(QStringLiteral("LINK"));
    ASSERT_GE(at, 0);
    QTextCursor cursor(browser->document());
    cursor.setPosition(at + 1);
    const QPoint point = browser->cursorRect(cursor).center();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, point);
    QApplication::processEvents();
    EXPECT_TRUE(browser->source().isEmpty());
    EXPECT_EQ(browser->toPlainText(), text);
    dialog.close();
}

}  // namespace
