// The settlement page built from statements: the table of statements, placeholders and their
// texts, sections and their copies, and templates of every odd shape.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "StatementSamples.h"
#include "settlement/SettlementHtml.h"

using namespace settlement;
using namespace settlement_test;

namespace {

// Every section with a one-line prototype naming each of its placeholders in brackets.
std::string Prototype(Section section) {
    std::string line;
    for (const std::string& name : SectionPlaceholders(section)) {
        line += "[" + name + "]";
    }
    return line;
}

std::string AllSections() {
    return "<!--Currency/DetailBegin\n" + Prototype(Section::kCurrency) +
           "\nCurrency/DetailEnd-->\n<!--D/WBegin\n" + Prototype(Section::kDeposit) +
           "\nD/WEnd-->\n<!--CDBegin\n" + Prototype(Section::kCredit) +
           "\nCDEnd-->\n<!--TABegin\n" + Prototype(Section::kTrade) + "\nTAEnd-->\n<!--PDBegin\n" +
           Prototype(Section::kPosition) + "\nPDEnd-->\n";
}

std::string Render(const SettlementList& list, const std::string& templateText) {
    CSettlementDoc doc;
    doc.SetTemplate(templateText);
    FillSettlementDoc(list, "公司", doc, TableFacts());
    return doc.Document();
}

SettlementList Empty() {
    SettlementList s;
    s.TradingDay = kDay;
    return s;
}

struct Case {
    const char* what;
    std::function<void(SettlementList&)> make;
    std::string placeholder;  // in brackets in the template, beside all sections
    std::string expected;     // the bracketed text that must be in the page
};

TEST(SettlementPage, EdgeCasesOfTheStatement) {
    using S = SettlementList;
    const Case cases[] = {
        {"no capital changes: count", [](S&) {}, "var_D/W_TotalCount", "共0条"},
        {"no capital changes: amount", [](S&) {}, "var_D/W_TotalAmount", "0.00"},
        {"no capital changes: header amount", [](S&) {}, "var_Deposit/Withdrawal", "0.00"},
        {"no capital changes: pair", [](S& s) { s.Type = 1; }, "var_D/W_TotalCurrency",
         "美元(人民币)"},
        {"one currency sums",
         [](S& s) {
             s.CapitalChanges = {Movement(100, -1, 1), Movement(-300, 2, 2), Movement(50, 2, 3)};
         },
         "var_Deposit/Withdrawal", "-1.50"},
        {"two currencies: amount",
         [](S& s) {
             s.CapitalChanges = {Movement(100, 0, 1), Movement(200, 1, 2)};
         },
         "var_D/W_TotalAmount", "--"},
        {"two currencies: header",
         [](S& s) {
             s.CapitalChanges = {Movement(100, 0, 1), Movement(200, 1, 2)};
         },
         "var_Deposit/Withdrawal", "--"},
        {"two currencies: pair",
         [](S& s) {
             s.CapitalChanges = {Movement(100, 0, 1), Movement(200, 1, 2)};
         },
         "var_D/W_TotalCurrency", "--"},
        {"two currencies: each block its own",
         [](S& s) {
             s.CapitalChanges = {Movement(100, 0, 1), Movement(200, 1, 2)};
         },
         "var_D/W_2_Amount", "2.00"},
        {"a later unknown currency breaks one currency",
         [](S& s) {
             s.CapitalChanges = {Movement(100, 0, 1), Movement(200, -1, 2)};
         },
         "var_D/W_TotalAmount", "--"},
        {"deposit of 0", [](S& s) { s.CapitalChanges = {Movement(0, 0, 1)}; },
         "var_D/W_1_Direction", "入金"},
        {"deposit of 0 aligns right", [](S& s) { s.CapitalChanges = {Movement(0, 0, 1)}; },
         "var_Align_D/W_1_Direction", "right"},
        {"withdrawal", [](S& s) { s.CapitalChanges = {Movement(-1, 0, 1)}; }, "var_D/W_1_Direction",
         "出金"},
        {"credit change of 0", [](S& s) { s.CreditChanges = {Credit(0, 4)}; }, "var_CD_1_Direction",
         "增加额度"},
        {"credit decrease", [](S& s) { s.CreditChanges = {Credit(-5, 4)}; }, "var_CD_1_Direction",
         "减少额度"},
        {"credit totals",
         [](S& s) {
             s.CreditChanges = {Credit(-5, 4), Credit(205, 5)};
         },
         "var_CD_TotalAmount", "2.00"},
        {"money -1", [](S& s) { s.WinByPosition = -1; }, "var_MTMP/L", "-0.01"},
        {"money -1 is green", [](S& s) { s.WinByPosition = -1; }, "var_color_MTMP/L", "green"},
        {"money 0 is black", [](S&) {}, "var_color_Total", "black"},
        {"total less commission",
         [](S& s) {
             s.WinByExit = 1000;
             s.WinByPosition = 500;
             s.SettledCommission = 2000;
         },
         "var_Total", "-5.00"},
        {"risk quality 0", [](S& s) { s.SettledMargin = 500000; }, "var_RiskDegree", "0.00"},
        {"risk degree",
         [](S& s) {
             s.SettledMargin = 500000;
             s.Quality = 3;
         },
         "var_RiskDegree", "1666.66"},
        {"risk degree of the lowest margin by -1",
         [](S& s) {
             s.SettledMargin = std::numeric_limits<int64_t>::min();
             s.Quality = -1;
         },
         "var_RiskDegree", "92233720368547760.00"},
        {"trading day as a date", [](S&) {}, "var_SettlementDate", "2024-06-14"},
        {"base currency", [](S& s) { s.BaseCurrency = 2; }, "var_CurrencyCode", "HKD"},
        {"price with 2 decimals",
         [](S& s) {
             s.Trades = {Trade("rb", 1, 1)};
             s.Trades[0]->Price = 123456;
         },
         "var_TA_TradePrice", "1234.56"},
        {"price with decimals -1",
         [](S& s) {
             s.Trades = {Trade("rb", 1, 1)};
             s.Trades[0]->DecInPrice = -1;
         },
         "var_TA_TradePrice", ""},
        {"domestic opening trade", [](S& s) { s.Trades = {Trade("rb", 1, 1)}; }, "var_TA_OpenClose",
         "开仓"},
        {"domestic opening trade: no win", [](S& s) { s.Trades = {Trade("rb", 1, 1)}; },
         "var_TA_Win", "--"},
        {"domestic opening trade: no converted win", [](S& s) { s.Trades = {Trade("rb", 1, 1)}; },
         "var_TA_CUrrency_Win", "--"},
        {"domestic opening trade: black", [](S& s) { s.Trades = {Trade("rb", 1, 1)}; },
         "var_color_TA_Win", "black"},
        {"domestic closing trade", [](S& s) { s.Trades = {Trade("rb", 1, 0)}; },
         "var_Align_TA_OpenClose", "right"},
        {"domestic closing trade: win", [](S& s) { s.Trades = {Trade("rb", 1, 0)}; }, "var_TA_Win",
         "-40.00"},
        {"other opening trade", [](S& s) { s.Trades = {Trade("CL", 1, 1)}; }, "var_TA_OpenClose",
         "--"},
        {"other opening trade: centred", [](S& s) { s.Trades = {Trade("CL", 1, 1)}; },
         "var_Align_TA_OpenClose", "center"},
        {"other opening trade: win", [](S& s) { s.Trades = {Trade("CL", 1, 1)}; }, "var_TA_Win",
         "-40.00"},
        {"other opening trade: green", [](S& s) { s.Trades = {Trade("CL", 1, 1)}; },
         "var_color_TA_Currency_Win", "green"},
        {"other exchange", [](S& s) { s.Trades = {Trade("CL", 1, 1)}; }, "var_TA_Exchange",
         "JINWAI"},
        {"trade of exchange 0", [](S& s) { s.Trades = {Trade("zz", 1, 1)}; }, "var_TA_Exchange",
         "--"},
        {"buy opening", [](S& s) { s.Trades = {Trade("rb", 1, 1)}; }, "var_TA_Direction", "买"},
        {"buy flag closing sells", [](S& s) { s.Trades = {Trade("rb", 1, 0)}; }, "var_TA_Direction",
         "卖"},
        {"sell flag closing buys", [](S& s) { s.Trades = {Trade("rb", 0, 0)}; },
         "var_color_TA_Direction", "red"},
        {"converted commission",
         [](S& s) {
             s.Trades = {Trade("CL", 1, 1)};
             s.Trades[0]->ExchangeRate = 7.1234;
         },
         "var_TA_Currency_Comission", "23.18"},
        {"commission truncated", [](S& s) { s.Trades = {Trade("CL", 1, 1)}; }, "var_TA_Comission",
         "3.25"},
        {"converted win truncated",
         [](S& s) {
             s.Trades = {Trade("CL", 1, 0)};
             s.Trades[0]->ExchangeRate = 0.33335;
         },
         "var_TA_CUrrency_Win", "-13.33"},
        {"trade totals: commission",
         [](S& s) {
             s.Trades = {Trade("CL", 1, 1), Trade("CL", 1, 1)};
         },
         "var_TA_TotalComission", "6.50"},
        {"trade totals: win of rounded products",
         [](S& s) {
             s.Trades = {Trade("CL", 1, 0), Trade("rb", 1, 1)};
             s.Trades[0]->ExchangeRate = 0.33335;
         },
         "var_TA_TotalWin", "-53.33"},
        {"trade totals: volume",
         [](S& s) {
             s.Trades = {Trade("CL", 1, 1), Trade("rb", 1, 1)};
         },
         "var_TA_TotalVolume", "4"},
        {"position of exchange 0", [](S& s) { s.Positions = {Position("zz")}; },
         "var_PD_1_Exchange", "--"},
        {"position of a known exchange", [](S& s) { s.Positions = {Position("rb")}; },
         "var_PD_Exchange", "SHFE"},
        {"position without a time",
         [](S& s) {
             s.Positions = {Position("rb")};
             s.Positions[0]->CreatedAt = 0;
         },
         "var_PD_Time", "--"},
        {"position time", [](S& s) { s.Positions = {Position("rb")}; }, "var_PD_Time", "10:00:00"},
        {"position date", [](S& s) { s.Positions = {Position("rb")}; }, "var_PD_Date", "20240614"},
        {"position prices", [](S& s) { s.Positions = {Position("rb")}; }, "var_PD_OriginCost",
         "3650.50"},
        {"position converted margin",
         [](S& s) {
             s.Positions = {Position("CL")};
             s.Positions[0]->ExchangeRate = 7.5;
         },
         "var_PD_Currency_Margin", "27375.00"},
        {"position rate",
         [](S& s) {
             s.Positions = {Position("CL")};
             s.Positions[0]->ExchangeRate = 7.1234;
         },
         "var_PD_RateExchange", "7.1234"},
        {"position totals: margin",
         [](S& s) {
             s.Positions = {Position("CL"), Position("rb")};
             s.Positions[0]->ExchangeRate = 0.5;
         },
         "var_PD_TotalMargin", "5475.00"},
        {"position sell",
         [](S& s) {
             s.Positions = {Position("rb")};
             s.Positions[0]->IsBuy = 0;
         },
         "var_color_PD_Diretction", "green"},
        {"currency detail total", [](S& s) { s.CurrencyDetails = {Detail(1)}; },
         "var_CurDetail_Total", "-25.00"},
        {"currency detail name", [](S& s) { s.CurrencyDetails = {Detail(1)}; },
         "var_CurDetail_1_Currency", "美元"},
        {"block 10 is not block 1",
         [](S& s) {
             for (unsigned i = 1; i <= 10; ++i)
                 s.CapitalChanges.push_back(Movement(int64_t(i) * 100, 0, i));
         },
         "var_D/W_10_ID", "10"},
        {"block 1 is not block 10",
         [](S& s) {
             for (unsigned i = 1; i <= 10; ++i)
                 s.CapitalChanges.push_back(Movement(int64_t(i) * 100, 0, i));
         },
         "var_D/W_1_Amount", "1.00"},
        {"a value holding a placeholder word shows as itself", [](S& s) { s.Name = "var_Total"; },
         "var_ClientName", "var_Total"},
        {"values are escaped", [](S& s) { s.UserName = "<b>&\"'"; }, "var_ClientID",
         "&lt;b&gt;&amp;&quot;&#39;"},
        {"copies escape their values",
         [](S& s) {
             s.Trades = {Trade("rb", 1, 1)};
             s.Trades[0]->TradeNo = "<i>";
         },
         "var_TA_ID", "&lt;i&gt;"},
        {"a copy's value holding a placeholder word shows as itself",
         [](S& s) {
             s.Positions = {Position("rb")};
             s.Positions[0]->InstrumentId = "var_PD_TotalCount";
         },
         "var_PD_Instument", "var_PD_TotalCount"},
        {"numbered default of a block", [](S& s) { s.Positions = {Position("rb")}; },
         "var_PD_1_Instument", "rb2410"},
        {"no default beyond the blocks", [](S&) {}, "var_PD_1_Volume", "var_PD_1_Volume"},
        {"a long value stays whole", [](S& s) { s.Name = std::string(5000, 'n'); },
         "var_ClientName", std::string(5000, 'n')},
    };
    for (const Case& c : cases) {
        SettlementList list = Empty();
        c.make(list);
        const std::string page = Render(list, "[" + c.placeholder + "]\n" + AllSections());
        EXPECT_NE(page.find("[" + c.expected + "]"), std::string::npos)
            << c.what << ": " << page.substr(0, 400);
    }
}

TEST(SettlementPage, CopiesStandInListOrderBeforeTheCommentWhichStays) {
    SettlementList list = Empty();
    qvEngine::RefPtr<SettlementTrade> second = Trade("CL", 1, 1);
    second->TradeNo = "T2";
    list.Trades = {Trade("rb", 1, 1), second};
    const std::string page =
        Render(list, "<table>\n<!--TABegin\n<tr>var_TA_ID</tr>\nTAEnd-->\n</table>");
    EXPECT_EQ(
        page,
        "<table>\r\r\n<tr>T1</tr>\r\n\r\n<tr>T2</tr>\r\n\n<!--TABegin\r\n<tr>var_TA_ID</tr>\r\n"
        "TAEnd-->\r\n</table>\r\n");
}

TEST(SettlementPage, TradeMarkersRepeatedMisorderedOrMissing) {
    SettlementList list = Empty();
    list.Trades = {Trade("rb", 1, 1)};
    const std::string page =
        Render(list, "<!--TABegin|var_TA_Volume|var_TA_ID|var_TA_ID|var_TA_Comission|TAEnd-->");
    EXPECT_EQ(page.substr(0, page.find("<!--")), "|2|T1|T1|3.25|");
}

TEST(SettlementPage, MissingSectionsAddNothingButTotalsAreSet) {
    SettlementList list = Empty();
    list.CapitalChanges = {Movement(100, 0, 1)};
    list.Trades = {Trade("rb", 1, 1)};
    CSettlementDoc doc;
    EXPECT_EQ(doc.SetTemplate("<p>var_D/W_TotalCount var_TA_TotalCount var_D/W_1_Date</p>\n"
                              "<!--D/WBegin no end marker"),
              TemplateLoad::kNoTradeMarkers);
    FillSettlementDoc(list, "", doc, TableFacts());
    EXPECT_EQ(doc.Count(Section::kDeposit), 0);
    EXPECT_EQ(doc.Count(Section::kTrade), 1);
    EXPECT_EQ(doc.AddDepositBlock({"a", "b", "c", "d", "e", "f", "g", "h"}), -1);
    EXPECT_EQ(doc.Document(),
              "<p>共1条 共1条 var_D/W_1_Date</p>\r\n<!--D/WBegin no end marker\r\n");
}

TEST(SettlementPage, AnEndMarkerBeforeTheBeginDoesNotMakeASection) {
    CSettlementDoc doc;
    doc.SetTemplate("PDEnd--> <!--PDBegin x");
    EXPECT_FALSE(doc.HasSection(Section::kPosition));
    EXPECT_EQ(doc.AddPositionBlock(std::vector<std::string>(18, "v")), -1);
}

TEST(SettlementPage, LinesOfAnyLengthKeepTheirMarkers) {
    const std::string filler(3000, 'x');
    SettlementList list = Empty();
    list.Name = "甲";
    list.Trades = {Trade("rb", 1, 1)};
    const std::string page =
        Render(list, filler + "var_ClientName" + filler + "<!--TABegin" + filler + "var_TA_ID" +
                         filler + "TAEnd-->\r\nlast line without an end");
    EXPECT_NE(page.find(filler + "甲" + filler), std::string::npos);
    EXPECT_NE(page.find(filler + "T1" + filler), std::string::npos);
    EXPECT_EQ(page.find('\n'), page.size() - std::string("\nlast line without an end\r\n").size());
    EXPECT_EQ(page.substr(page.size() - 2), "\r\n");
}

TEST(SettlementPage, InsertPositionIsClampedAtTheStart) {
    SettlementList list = Empty();
    list.Trades = {Trade("rb", 1, 1)};
    const std::string page = Render(list, "<!--TABegin(var_TA_ID)TAEnd-->");
    EXPECT_EQ(page, "(T1)<!--TABegin(var_TA_ID)TAEnd-->\r\n");
}

TEST(SettlementPage, DefaultsReachOnlyWhatNoValueReached) {
    CSettlementDoc doc;
    doc.SetTemplate(
        "var_Company|var_Total|var_RiskDegree|var_color_Total|var_PD_1_Volume|"
        "var_PD_1_RateExchange|var_Align_PD_1_Diretction|var_D/W_1_Info|");
    doc.SetValue("var_Total", "12.00");
    doc.SetValue("var_Total", "99.00");  // the first value stays
    doc.FillDefaults();
    EXPECT_EQ(doc.Document(),
              "--|12.00|0.00|var_color_Total|var_PD_1_Volume|"
              "var_PD_1_RateExchange|var_Align_PD_1_Diretction|var_D/W_1_Info|\r\n");
}

TEST(SettlementPage, NoTemplateNoPage) {
    CSettlementDoc doc;
    EXPECT_EQ(doc.Document(), "");
    EXPECT_EQ(doc.LoadTemplate("/nonexistent/SettlementTemplate.html"), TemplateLoad::kNotOpened);
    EXPECT_EQ(doc.LoadTemplate("/"), TemplateLoad::kNotOpened);
    EXPECT_FALSE(BuildSettlementHtml(Empty(), "", doc, "/nonexistent/x.html", TableFacts()));
    EXPECT_EQ(doc.Document(), "");
}

}  // namespace
