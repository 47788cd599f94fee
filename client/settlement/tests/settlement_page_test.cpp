// The project's template: where it is read from, that it holds every section and placeholder, and
// a small statement rendered with it, kept byte for byte as the expected page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "StatementSamples.h"
#include "qvEngine/Dir.h"
#include "settlement/SettlementHtml.h"

using namespace settlement;
using namespace settlement_test;

namespace {

const std::string kSourceTemplate = std::string(SETTLEMENT_SOURCE_DIR) + "/SettlementTemplate.html";
const std::string kGoldenPage =
    std::string(SETTLEMENT_SOURCE_DIR) + "/tests/golden/small_statement.html";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SettlementTemplate, HoldsEverySectionAndPlaceholder) {
    CSettlementDoc doc;
    ASSERT_EQ(doc.LoadTemplate(kSourceTemplate), TemplateLoad::kOk);
    const std::string text = ReadFile(kSourceTemplate);
    for (Section s : {Section::kCurrency, Section::kDeposit, Section::kCredit, Section::kTrade,
                      Section::kPosition}) {
        EXPECT_TRUE(doc.HasSection(s));
        for (const std::string& name : SectionPlaceholders(s)) {
            EXPECT_NE(text.find(name), std::string::npos) << name;
        }
    }
    const char* singles[] = {"var_Company",
                             "var_ClientID",
                             "var_ClientName",
                             "var_SettlementDate",
                             "var_CurrencyName",
                             "var_CurrencyCode",
                             "var_Balanceb/f",
                             "var_Balancec/f",
                             "var_MTMP/L",
                             "var_color_MTMP/L",
                             "var_Total",
                             "var_color_Total",
                             "var_FundAvail",
                             "var_CreditLimit",
                             "var_AvailableCredit",
                             "var_InOutCredit",
                             "var_RealizedP/L",
                             "var_color_RealizedP/L",
                             "var_Commission",
                             "var_MarginOccupied",
                             "var_RiskDegree",
                             "var_Deposit/Withdrawal",
                             "var_D/W_TotalCount",
                             "var_D/W_TotalAmount",
                             "var_D/W_TotalCurrency",
                             "var_CD_TotalCount",
                             "var_CD_TotalAmount",
                             "var_CD_TotalCurrency",
                             "var_TA_TotalCount",
                             "var_TA_TotalVolume",
                             "var_TA_TotalComission",
                             "var_TA_TotalWin",
                             "var_color_TA_TotalWin",
                             "var_PD_TotalCount",
                             "var_PD_TotalVolume",
                             "var_PD_TotalMargin",
                             "var_PD_TotalWin",
                             "var_color_PD_TotalWin"};
    for (const char* name : singles) {
        EXPECT_NE(text.find(name), std::string::npos) << name;
    }
}

TEST(SettlementTemplate, ConfigFolderFirstThenBesideTheProgram) {
    const std::string root = testing::TempDir() + "settlement-template-root";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "/config");
    qvEngine::CDir::OverrideRoot(root);
    const qvEngine::CDir dir;
    EXPECT_EQ(SettlementTemplatePath(), dir.ExeDir + "/SettlementTemplate.html");
    // The build's copy is there, and the build made no config folder beside the program.
    EXPECT_TRUE(std::filesystem::is_regular_file(SettlementTemplatePath()));
    EXPECT_FALSE(std::filesystem::exists(dir.ExeDir + "/config"));
    std::ofstream(root + "/config/SettlementTemplate.html") << "<p>var_ClientName</p>";
    EXPECT_EQ(SettlementTemplatePath(), root + "/config/SettlementTemplate.html");
    CSettlementDoc doc;
    SettlementList list;
    list.Name = "李四";
    ASSERT_TRUE(BuildSettlementHtml(list, "", doc));
    EXPECT_EQ(doc.Document(), "<p>李四</p>\r\n");
    qvEngine::CDir::OverrideRoot("");
    std::filesystem::remove_all(root);
}

TEST(SettlementTemplate, SmallStatementPageAsCheckedByHand) {
    CSettlementDoc doc;
    ASSERT_TRUE(
        BuildSettlementHtml(SmallStatement(), "岫澜期货", doc, kSourceTemplate, TableFacts()));
    const std::string page = doc.Document();
    if (const char* out = std::getenv("SETTLEMENT_PAGE_OUT")) {
        std::ofstream(out, std::ios::binary) << page;
    }
    EXPECT_EQ(page, ReadFile(kGoldenPage));
}

}  // namespace
