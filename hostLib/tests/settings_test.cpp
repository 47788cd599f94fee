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
#include "qvEngine/json/JsonText.h"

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
    EXPECT_EQ(settings.Mail.Tls, "starttls");  // default kept
    EXPECT_EQ(settings.PublicIpServer.Host, "127.0.0.1");
    EXPECT_EQ(settings.PublicIpServer.Port, 6700);  // default kept
    EXPECT_EQ(settings.AdminServer.Port, 8888);     // default kept
    EXPECT_EQ(settings.WireEncoding, "GB18030");
    EXPECT_TRUE(settings.Document.isMember("future_key"));

    qvEngine::CDir::OverrideRoot(scratch.path());
    EXPECT_EQ(DeploySettingsPath(), path);
    EXPECT_EQ(LoadDeploySettings(settings), DEPLOY_OK);
    qvEngine::CDir::OverrideRoot(TestRoot());
}

TEST_F(DeploySettingsTest, RefusesOpenMissingAndMistypedFiles) {
    SDeploySettings settings;
    std::string error;
    EXPECT_EQ(LoadDeploySettings(settings, &error, scratch.path() + "/none.json"), DEPLOY_MISSING);
    EXPECT_EQ(LoadDeploySettings(settings, &error, Write("{\"rc4_key\":\"dummy-secret\"}", 0644)),
              DEPLOY_TOO_OPEN);
    EXPECT_TRUE(settings.Rc4Key.empty());
    const std::string bad[] = {"{\"rc4_key\":5}",
                               "[1]",
                               "{\"mail\":{\"port\":70000}}",
                               "{\"mail\":\"x\"}",
                               "{\"mail\":{\"tls\":\"none\"}}",
                               "{"};
    for (const std::string& text : bad) {
        EXPECT_EQ(LoadDeploySettings(settings, &error, Write(text, 0600)), DEPLOY_INVALID) << text;
        EXPECT_EQ(error.find("dummy"), std::string::npos);
    }
    const std::string path = Write("{\"rc4_key\":\"dummy-secret\"}", 0600);
    const std::string link = scratch.path() + "/link.json";
    std::filesystem::create_symlink(path, link);
    EXPECT_EQ(LoadDeploySettings(settings, &error, link), DEPLOY_TOO_OPEN);
    // Neither a FIFO (whose opening would wait for a writer) nor a folder is a settings file.
    const std::string fifo = scratch.path() + "/fifo.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(LoadDeploySettings(settings, &error, fifo), DEPLOY_TOO_OPEN);
    const std::string folder = scratch.path() + "/folder.json";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    chmod(folder.c_str(), 0700);
    EXPECT_EQ(LoadDeploySettings(settings, &error, folder), DEPLOY_TOO_OPEN);
    EXPECT_TRUE(settings.Rc4Key.empty());
}

// Values the links cannot use are refused when the file is read, with a text that names the key
// and never the value.
TEST_F(DeploySettingsTest, UnusableKeyOrEncodingIsRefusedAtLoad) {
    struct Case {
        std::string json;
        const char* error;  // the end of the error text
    } const cases[] = {
        {"{\"rc4_key\":\"\"}", "\"rc4_key\" must have 1 to 256 bytes"},
        {"{\"rc4_key\":\"" + std::string(257, 'd') + "\"}", "\"rc4_key\" must have 1 to 256 bytes"},
        {"{\"wire_encoding\":\"dummy-coding\"}",
         "\"wire_encoding\" names no coding this system can convert"},
        {"{\"public_ip_server\":{\"port\":true}}", "\"public_ip_server.port\" is not an integer"},
        {"{\"mail\":{\"port\":-1}}", "\"mail.port\" is not a port number"},
        {"{\"client_token\":null,\"mail\":{\"user\":[]}}", "\"mail.user\" is not a text"},
    };
    for (const Case& c : cases) {
        SDeploySettings settings;
        std::string error;
        EXPECT_EQ(LoadDeploySettings(settings, &error, Write(c.json, 0600)), DEPLOY_INVALID)
            << c.json;
        EXPECT_TRUE(error.ends_with(c.error)) << error;
        EXPECT_EQ(error.find("dummy"), std::string::npos) << error;
        EXPECT_EQ(error.find("ddd"), std::string::npos) << error;
    }
    const std::string usable[] = {"{\"rc4_key\":\"k\"}",
                                  "{\"rc4_key\":\"" + std::string(256, 'k') + "\"}",
                                  "{\"wire_encoding\":\"UTF-8\"}", "{\"wire_encoding\":\"\"}"};
    for (const std::string& json : usable) {
        SDeploySettings settings;
        std::string error;
        EXPECT_EQ(LoadDeploySettings(settings, &error, Write(json, 0600)), DEPLOY_OK)
            << json << error;
        EXPECT_FALSE(settings.WireEncoding.empty());
    }
}

TEST_F(DeploySettingsTest, WrittenSettingsReadBackWhole) {
    SDeploySettings written;
    written.Rc4Key = std::string("dummy\0key", 9);
    written.ClientToken = "dummy-token";
    written.AdminAccessKey = "dummy-admin";
    written.Mail = {"smtp.test", 465,       "dummy-user", "dummy-mail",
                    "from@test", "to@test", "smtps",      "/ca.pem"};
    written.UpdateServer = {"update.test", 8080};
    written.PublicIpServer = {"127.0.0.1", 65535};
    written.AdminServer = {"admin.test", 18888};
    written.UpdatePublicKey = "dummy-public-key";
    written.WireEncoding = "GB18030";
    SDeploySettings read;
    std::string error;
    ASSERT_EQ(
        LoadDeploySettings(read, &error,
                           Write(qvEngine::JsonText::Write(DeploySettingsToJson(written)), 0600)),
        DEPLOY_OK)
        << error;
    EXPECT_EQ(read.Rc4Key, written.Rc4Key);
    EXPECT_EQ(read.ClientToken, written.ClientToken);
    EXPECT_EQ(read.AdminAccessKey, written.AdminAccessKey);
    EXPECT_EQ(
        std::tie(read.Mail.Host, read.Mail.Port, read.Mail.User, read.Mail.Password, read.Mail.From,
                 read.Mail.To, read.Mail.Tls, read.Mail.CaFile),
        std::tie(written.Mail.Host, written.Mail.Port, written.Mail.User, written.Mail.Password,
                 written.Mail.From, written.Mail.To, written.Mail.Tls, written.Mail.CaFile));
    EXPECT_EQ(std::tie(read.UpdateServer.Host, read.UpdateServer.Port),
              std::tie(written.UpdateServer.Host, written.UpdateServer.Port));
    EXPECT_EQ(std::tie(read.PublicIpServer.Host, read.PublicIpServer.Port),
              std::tie(written.PublicIpServer.Host, written.PublicIpServer.Port));
    EXPECT_EQ(std::tie(read.AdminServer.Host, read.AdminServer.Port),
              std::tie(written.AdminServer.Host, written.AdminServer.Port));
    EXPECT_EQ(read.UpdatePublicKey, written.UpdatePublicKey);
    EXPECT_EQ(read.WireEncoding, written.WireEncoding);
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
