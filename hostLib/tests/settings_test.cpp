#include <gtest/gtest.h>
#include <sys/stat.h>

#include <arpa/inet.h>

#include "TestSupport.h"
#include "hostLib/AtomicFile.h"
#include "hostLib/Cef3ClientApp.h"
#include "hostLib/Currency.h"
#include "hostLib/DeploySettings.h"
#include "hostLib/TerminalFacts.h"
#include "hostLib/XJson.h"
#include "qvEngine/Dir.h"

namespace {

using namespace hostLib;
using namespace hostLib::test;

class DeploySettingsTest : public ::testing::Test {
protected:
    std::string Write(const std::string& text, unsigned mode) {
        const std::string path = scratch.path() + "/config/deploy.json";
        EXPECT_TRUE(WriteFileAtomically(path, text, mode));
        return path;
    }
    ScratchFolder scratch;
};

TEST_F(DeploySettingsTest, ReadsA0600File) {
    const std::string path = Write(
        "{\"rc4_key\":\"dummy-rc4\",\"client_token\":\"dummy-token\",\"mail\":{\"host\":\"smtp."
        "test\",\"port\":465,"
        "\"password\":\"dummy-mail\"},\"public_ip_server\":{\"host\":\"127.0.0.1\"},\"wire_"
        "encoding\":\"GB18030\","
        "\"future_key\":1}",
        0600);
    SDeploySettings settings;
    std::string error;
    ASSERT_EQ(LoadDeploySettings(settings, &error, path), DEPLOY_OK) << error;
    EXPECT_EQ(settings.Rc4Key, "dummy-rc4");
    EXPECT_EQ(settings.Mail.Port, 465);
    EXPECT_EQ(settings.PublicIpServer.Host, "127.0.0.1");
    EXPECT_EQ(settings.PublicIpServer.Port, 6700);  // default kept
    EXPECT_EQ(settings.WireEncoding, "GB18030");
    EXPECT_TRUE(settings.Document.isMember("future_key"));

    qvEngine::CDir::OverrideRoot(scratch.path());
    EXPECT_EQ(DeploySettingsPath(), path);
    EXPECT_EQ(LoadDeploySettings(settings), DEPLOY_OK);
    qvEngine::CDir::OverrideRoot("");
}

TEST_F(DeploySettingsTest, RefusesOpenMissingAndMistypedFiles) {
    SDeploySettings settings;
    std::string error;
    EXPECT_EQ(LoadDeploySettings(settings, &error, scratch.path() + "/none.json"), DEPLOY_MISSING);
    EXPECT_EQ(LoadDeploySettings(settings, &error, Write("{\"rc4_key\":\"dummy-secret\"}", 0644)),
              DEPLOY_TOO_OPEN);
    EXPECT_TRUE(settings.Rc4Key.empty());
    const std::string bad[] = {"{\"rc4_key\":5}", "[1]", "{\"mail\":{\"port\":70000}}",
                               "{\"mail\":\"x\"}", "{"};
    for (const std::string& text : bad) {
        EXPECT_EQ(LoadDeploySettings(settings, &error, Write(text, 0600)), DEPLOY_INVALID) << text;
        EXPECT_EQ(error.find("dummy"), std::string::npos);
    }
    const std::string path = Write("{\"rc4_key\":\"dummy-secret\"}", 0600);
    const std::string link = scratch.path() + "/link.json";
    std::filesystem::create_symlink(path, link);
    EXPECT_EQ(LoadDeploySettings(settings, &error, link), DEPLOY_TOO_OPEN);
}

TEST(CurrencyTest, CodesAndNumbersMapBothWays) {
    for (int number : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, kCurrencyBase}) {
        const std::string code = g_CurrencyLocal2Server(number);
        ASSERT_FALSE(code.empty());
        EXPECT_EQ(g_CurrencyServer2Local(code), number);
        EXPECT_FALSE(g_getCurrencyName(number).empty());
    }
    EXPECT_EQ(g_CurrencyServer2Local("BASE"), kCurrencyBase);
    EXPECT_EQ(g_CurrencyServer2Local("usd"), 1);
    EXPECT_EQ(g_CurrencyServer2Local("US"), -1);
    EXPECT_EQ(g_CurrencyServer2Local(""), -1);
    EXPECT_EQ(g_CurrencyLocal2Server(-1), "");
    EXPECT_EQ(g_getCurrencyName(0), "人民币");
    EXPECT_EQ(g_PriceServer2Local(123456, "rb2405"), 123456);
}

TEST(TerminalFactsTest, FactsHaveTheirForms) {
    std::string mac = "unchanged";
    if (GetMACAddress(mac)) {
        ASSERT_EQ(mac.size(), 17u) << mac;
        for (size_t i = 0; i < mac.size(); ++i) {
            const char c = mac[i];
            EXPECT_TRUE(i % 3 == 2 ? c == '-' : (std::isdigit(c) || (c >= 'A' && c <= 'F'))) << mac;
        }
    } else {
        EXPECT_EQ(mac, "unchanged");
    }
    std::string ip = "0.0.0.0";
    if (GetIPAddress(ip)) {
        in_addr parsed{};
        EXPECT_EQ(inet_pton(AF_INET, ip.c_str(), &parsed), 1) << ip;
        EXPECT_NE(ip.rfind("127.", 0), 0u);
    }
    std::string serial;
    if (GetHardDiskSN(serial)) {
        EXPECT_FALSE(serial.empty());
        for (unsigned char c : serial) {
            EXPECT_TRUE(c >= 0x20 && c < 0x7F);
        }
    }
}

TEST(XJsonTest, ReadsFilesAndNeverThrowsOnAccess) {
    ScratchFolder scratch;
    const std::string path = scratch.path() + "/client.cfg";
    ASSERT_TRUE(WriteFileAtomically(path, "{\"Account\":{\"User\":\"alice\"},\"Email\":7}"));
    XJson::Value cfg;
    ASSERT_TRUE(open2xjson(path, cfg));
    EXPECT_TRUE(cfg.has("Account"));
    EXPECT_EQ(cfg["Account"]["User"].asString(), "alice");
    EXPECT_EQ(cfg["Email"]["Version"].asString("none"), "none");  // 7 is no object
    EXPECT_FALSE(cfg["Email"].has("Version"));
    EXPECT_EQ(cfg.content()["Email"].asInt(), 7);
    ASSERT_TRUE(WriteFileAtomically(path, "{\"Account\":"));
    EXPECT_FALSE(open2xjson(path, cfg));
    EXPECT_FALSE(open2xjson(scratch.path() + "/missing.cfg", cfg));
}

TEST(Cef3ClientAppTest, InitAndExitKeepTheStartOrder) {
    qvEngine::RefPtr<Cef3ClientApp> app = new Cef3ClientApp;
    EXPECT_EQ(app->Init(nullptr), 1);
    EXPECT_TRUE(app->IsStarted());
    app->Exit();
    EXPECT_FALSE(app->IsStarted());
}

}  // namespace
