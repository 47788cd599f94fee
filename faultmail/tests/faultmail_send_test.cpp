// The dialog's send against the simulated SMTP sink: the report's archive and subject, script
// mode's text and file rule, the sink's refusals with the program's texts, a retry that still
// carries the screen, and settings that are missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Boxes.h"
#include "FaultmailDlg.h"
#include "MailFile.h"
#include "SimProcess.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPassword[] = "Dummy-mail-9";
constexpr char kClientCfg[] =
    R"({"Account":{"User":"abc"},"Email":{"Version":"2.0.1","ClientType":"期货版"}})";

std::string Complement(std::string bytes) {
    for (char& c : bytes) {
        c = static_cast<char>(~static_cast<unsigned char>(c));
    }
    return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    chmod(path.c_str(), mode);
}

struct Box {
    std::string Text;
    faultmail::BoxIcon Icon;
};

class SendTest : public testing::Test {
protected:
    void SetUp() override {
        char path[] = "/tmp/faultmail-send-XXXXXX";
        root_ = mkdtemp(path);
        WriteFile(root_ + "/config/client.cfg", kClientCfg);
        faultmail::SetBoxHook([this](const std::string& text, faultmail::BoxIcon icon) {
            boxes_.push_back({text, icon});
        });
    }
    void TearDown() override {
        faultmail::SetBoxHook({});
        fs::remove_all(root_);
    }

    std::unique_ptr<qvsim::CSimProcess> StartSink(std::vector<std::string> switches = {}) {
        std::vector<std::string> args = {"--user",  "mailer",   "--password",
                                         kPassword, "--ca-out", root_ + "/ca.pem"};
        args.insert(args.end(), switches.begin(), switches.end());
        std::string error;
        auto sink = qvsim::CSimProcess::Start("smtp_sink.py", args, &error);
        EXPECT_TRUE(sink) << error;
        if (sink) {
            WriteDeploy(sink->Port());
        }
        return sink;
    }

    void WriteDeploy(int port, const std::string& host = "127.0.0.1") {
        WriteFile(root_ + "/config/deploy.json",
                  R"({"mail":{"host":")" + host + R"(","port":)" + std::to_string(port) +
                      R"(,"user":"mailer","password":")" + kPassword +
                      R"(","from":"report@test","to":"support@test; copy@test","ca_file":")" +
                      root_ + R"(/ca.pem"}})",
                  0600);
    }

    std::unique_ptr<faultmail::CfaultmailDlg> Open(const std::string& script = {},
                                                   const std::string& model = {}) {
        faultmail::DialogSetup setup;
        setup.DataFolder = root_;
        setup.ScriptName = script;
        setup.ModelName = model;
        setup.Pid = 4242;
        return std::make_unique<faultmail::CfaultmailDlg>(setup);
    }

    faultmailtest::MailFile OnlyMail(const qvsim::CSimProcess& sink) {
        const std::vector<Json::Value> mails = sink.Records("mail");
        EXPECT_EQ(mails.size(), 1u);
        return mails.empty() ? faultmailtest::MailFile{}
                             : faultmailtest::ReadMailFile(mails[0]["path"].asString());
    }

    std::string root_;
    std::vector<Box> boxes_;
};

TEST_F(SendTest, ReportModeMailsTheArchive) {
    auto sink = StartSink();
    ASSERT_TRUE(sink);
    WriteFile(root_ + "/log/20261218.log", "day log");
    WriteFile(root_ + "/log/net/NetCheck.log", "board");
    fs::create_symlink(root_ + "/config/deploy.json", root_ + "/log/deploy.log");
    WriteFile(root_ + "/CRASH.DMP", "dump bytes");
    WriteFile(root_ + "/dump.tmp", Complement("crash jpeg"));
    auto dialog = Open();
    EXPECT_EQ(dialog->SubjectEdit()->text().toStdString(), "[abc][2.0.1][期货版]");
    EXPECT_EQ(dialog->ArchiveName().substr(0, 4), "abc_");
    WriteFile(dialog->TempFolder() + "/screen.tmp", Complement("screen jpeg"));
    dialog->DescriptionEdit()->setPlainText(QStringLiteral("行情窗口卡住了"));

    ASSERT_TRUE(dialog->OnSend()) << (boxes_.empty() ? "" : boxes_[0].Text);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const faultmailtest::MailFile mail = OnlyMail(*sink);
    EXPECT_EQ(mail.Subject, "[abc][2.0.1][期货版]");
    EXPECT_EQ(mail.Body, "行情窗口卡住了");
    EXPECT_EQ(mail.BodyCharset, "gb2312");
    EXPECT_TRUE(mail.HasPriority3);
    EXPECT_EQ(mail.AttachmentName, "filename=\"" + dialog->ArchiveName() + "\"");
    const std::map<std::string, std::string> expected = {{"log/20261218.log", "day log"},
                                                         {"log/net/NetCheck.log", "board"},
                                                         {"CRASH.DMP", "dump bytes"},
                                                         {"screen.jpg", "screen jpeg"},
                                                         {"dump.jpg", "crash jpeg"}};
    EXPECT_EQ(faultmailtest::ReadZipBytes(mail.Attachment), expected);
    EXPECT_EQ(sink->Records("mail")[0]["recipients"].size(), 2u);
    // Success removes the archive and the temporary folder.
    EXPECT_FALSE(fs::exists(root_ + "/" + dialog->ArchiveName()));
    EXPECT_FALSE(fs::exists(dialog->TempFolder()));
    // The password went over TLS only, and the sink's record does not hold it.
    EXPECT_EQ(sink->Records("tls").size(), 1u);
    for (const Json::Value& record : sink->Records()) {
        EXPECT_EQ(record.toStyledString().find(kPassword), std::string::npos);
    }
}

TEST_F(SendTest, ScriptModeTakesTheTextOnce) {
    auto sink = StartSink();
    ASSERT_TRUE(sink);
    WriteFile(root_ + "/script/ma.t", "第一笔委托被拒\r\n第二行");
    WriteFile(root_ + "/x.t", "outside");
    WriteFile(root_ + "/script/a.t", "a");
    const struct {
        std::string name;
        std::string body;
    } cases[] = {
        {"ma", "描述\n\n第一笔委托被拒\n第二行"},
        {"ma", "描述\n\n"},  // the file went with the first start
        {"../x", "描述\n\n"},
        {"..\\x", "描述\n\n"},
        {"c:a", "描述\n\n"},
        {"script/a", "描述\n\n"},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        auto dialog = Open(c.name, "双均线");
        EXPECT_EQ(dialog->Subject(), "[abc][2.0.1][交易模型-双均线]");
        dialog->DescriptionEdit()->setPlainText(QStringLiteral("描述"));
        ASSERT_TRUE(dialog->OnSend()) << c.name;
        const std::vector<Json::Value> mails = sink->Records("mail");
        ASSERT_EQ(mails.size(), ++sent);
        const faultmailtest::MailFile mail =
            faultmailtest::ReadMailFile(mails.back()["path"].asString());
        EXPECT_EQ(mail.Body, c.body) << c.name;
        EXPECT_TRUE(mail.Attachment.empty());
    }
    EXPECT_FALSE(fs::exists(root_ + "/script/ma.t"));
    EXPECT_TRUE(fs::exists(root_ + "/x.t"));
    EXPECT_TRUE(fs::exists(root_ + "/script/a.t"));
}

TEST_F(SendTest, RefusalsShowTheTextsAndKeepTheDialog) {
    const struct {
        std::vector<std::string> switches;
        std::string head;   // the text's first line
        std::string reply;  // the server's reply in the long form; empty for the short form
        bool authSeen;
    } cases[] = {
        {{"--refuse-login"}, "Error:00000043", "535 5.7.8", true},
        {{"--refuse-recipient"}, "Error:00000037", "550 5.1.1", true},
        {{"--size-limit", "300"}, "Error:00000037", "552 5.3.4", true},
        {{"--no-starttls"}, "Error:00000040", "", false},
        {{"--other-authority"}, "Error:0000003C", "", false},
    };
    for (const auto& c : cases) {
        auto sink = StartSink(c.switches);
        ASSERT_TRUE(sink);
        boxes_.clear();
        auto dialog = Open();
        WriteFile(dialog->TempFolder() + "/screen.tmp", Complement(std::string(400, 's')));
        EXPECT_FALSE(dialog->OnSend()) << c.switches[0];
        ASSERT_EQ(boxes_.size(), 1u) << c.switches[0];
        const std::string& text = boxes_[0].Text;
        EXPECT_EQ(boxes_[0].Icon, faultmail::BoxIcon::kError);
        EXPECT_EQ(
            text.rfind("An error occured sending the message, " + c.head + "\nDescription:", 0), 0u)
            << text;
        if (c.reply.empty()) {
            EXPECT_EQ(text.find(", Response:"), std::string::npos) << text;
        } else {
            EXPECT_NE(text.find(", Response:" + c.reply), std::string::npos) << text;
        }
        EXPECT_EQ(text.find(kPassword), std::string::npos);
        EXPECT_EQ(!sink->Records("auth").empty(), c.authSeen) << c.switches[0];
        EXPECT_TRUE(sink->Records("mail").empty());
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        EXPECT_TRUE(fs::exists(dialog->TempFolder() + "/screen.tmp"));
        EXPECT_FALSE(fs::exists(root_ + "/" + dialog->ArchiveName()));
    }
}

TEST_F(SendTest, ARetryAfterARefusedLogInStillCarriesTheScreen) {
    auto refusing = StartSink({"--refuse-login"});
    ASSERT_TRUE(refusing);
    auto dialog = Open();
    WriteFile(dialog->TempFolder() + "/screen.tmp", Complement("screen jpeg"));
    EXPECT_FALSE(dialog->OnSend());
    auto sink = StartSink();
    ASSERT_TRUE(sink);
    ASSERT_TRUE(dialog->OnSend());
    EXPECT_EQ(faultmailtest::ReadZipBytes(OnlyMail(*sink).Attachment),
              (std::map<std::string, std::string>{{"screen.jpg", "screen jpeg"}}));
}

TEST_F(SendTest, DroppedDuringDataIsAFailure) {
    auto sink = StartSink({"--drop-in-data"});
    ASSERT_TRUE(sink);
    auto dialog = Open();
    WriteFile(dialog->TempFolder() + "/screen.tmp", Complement("screen jpeg"));
    EXPECT_FALSE(dialog->OnSend());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].Text.rfind("An error occured sending the message, Error:", 0), 0u);
    EXPECT_EQ(sink->Records("dropped").size(), 1u);
}

TEST_F(SendTest, MissingSettingsAskForThem) {
    const struct {
        std::string deploy;
        mode_t mode;
    } cases[] = {
        {"", 0},                                                     // no file
        {R"({"mail":{"host":"127.0.0.1","from":"a@test"}})", 0644},  // too open
        {R"({"mail":{"host":"","from":"a@test"}})", 0600},
        {R"({"mail":{"host":"127.0.0.1","from":""}})", 0600},
    };
    for (const auto& c : cases) {
        fs::remove(root_ + "/config/deploy.json");
        if (!c.deploy.empty()) {
            WriteFile(root_ + "/config/deploy.json", c.deploy, c.mode);
        }
        boxes_.clear();
        auto dialog = Open("ma", "m");
        EXPECT_FALSE(dialog->OnSend());
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].Text, "You need to configure your settings first");
    }
}

}  // namespace
