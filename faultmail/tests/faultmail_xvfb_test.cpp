// faultmail on an X display (Xvfb): the dialog as a person sees it, and the program itself
// started as the client starts it, driven with xdotool, capturing the screen at its start and
// mailing it to the simulated SMTP sink.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSize>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FaultmailDlg.h"
#include "MailFile.h"
#include "ScreenCompare.h"
#include "SimProcess.h"
#include "Xdotool.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr char kPassword[] = "Dummy-mail-9";

void WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    chmod(path.c_str(), mode);
}

std::string ProgramFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().string();
}

// Runs a program with an argument vector and the given extra environment; returns its pid.
pid_t Spawn(const std::vector<std::string>& words, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env = extraEnv;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        env.emplace_back(*entry);
    }
    std::vector<char*> argv;
    for (const std::string& word : words) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : env) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return -1;
    }
    return pid;
}

TEST(FaultmailXvfbTest, TheDialogWithAChineseDescription) {
    char path[] = "/tmp/faultmail-shot-XXXXXX";
    const std::string root = mkdtemp(path);
    WriteFile(root + "/config/client.cfg",
              R"({"Account":{"User":"abc"},"Email":{"Version":"2.0.1","ClientType":"期货版"}})");
    faultmail::DialogSetup setup;
    setup.DataFolder = root;
    setup.ScriptName = "ma";
    setup.ModelName = "双均线";
    faultmail::CfaultmailDlg dialog(setup);
    dialog.DescriptionEdit()->setPlainText(
        QStringLiteral("下单后行情窗口不再刷新，\n撤单按钮也没有反应。"));
    dialog.show();
    QCoreApplication::processEvents();
    clientTest::CompareWithReference(dialog.grab().toImage(), QStringLiteral(FAULTMAIL_REFERENCES),
                                     "faultmail-dialog");
    fs::remove_all(root);
}

// A scratch application-data folder with the sink's account in the root's deploy.json.
class ProgramRun {
public:
    ProgramRun() {
        char path[] = "/tmp/faultmail-run-XXXXXX";
        home_ = mkdtemp(path);
        root_ = home_ + "/Norbeam/Game";
        std::string error;
        sink_ = qvsim::CSimProcess::Start(
            "smtp_sink.py",
            {"--user", "mailer", "--password", kPassword, "--ca-out", home_ + "/ca.pem"}, &error);
        EXPECT_TRUE(sink_) << error;
        WriteFile(root_ + "/config/client.cfg", R"({"Account":{"User":"abc"}})");
        WriteFile(root_ + "/config/deploy.json",
                  R"({"mail":{"host":"127.0.0.1","port":)" +
                      std::to_string(sink_ ? sink_->Port() : 0) +
                      R"(,"user":"mailer","password":")" + kPassword +
                      R"(","from":"report@test","to":"support@test","ca_file":")" + home_ +
                      R"(/ca.pem"}})",
                  0600);
    }
    ~ProgramRun() { fs::remove_all(home_); }

    // Starts faultmail as the client starts it, waits for its window (as long as it lives), types
    // the description, presses "发送" and waits for the program's end. Its exit status.
    int SendReport(const std::string& description) {
        const pid_t pid = Spawn({ProgramFolder() + "/faultmail"}, {"XDG_DATA_HOME=" + home_});
        EXPECT_GT(pid, 0);
        std::string window;
        int status = 0;
        while (window.empty()) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ADD_FAILURE() << "faultmail ended before its window showed";
                return status;
            }
            window = qvsim::Xdotool({"search", "--onlyvisible", "--name", "问题报告"});
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        window = window.substr(0, window.find('\n'));
        EXPECT_TRUE(fs::exists(root_ + "/tmp_" + std::to_string(pid) + "/screen.tmp"));
        // The description edit takes the click; Tab then reaches "发送".
        qvsim::Xdotool({"windowfocus", "--sync", window});
        qvsim::Xdotool({"mousemove", "--window", window, "100", "120", "click", "1"});
        qvsim::Xdotool({"type", "--window", window, description});
        qvsim::Xdotool({"key", "--window", window, "Tab", "space"});
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        return status;
    }

    faultmailtest::MailFile OnlyMail() const {
        const std::vector<Json::Value> mails = sink_->Records("mail");
        EXPECT_EQ(mails.size(), 1u);
        return mails.empty() ? faultmailtest::MailFile{}
                             : faultmailtest::ReadMailFile(mails[0]["path"].asString());
    }

    const std::string& home() const { return home_; }
    const std::string& root() const { return root_; }
    bool ready() const { return sink_ != nullptr; }

private:
    std::string home_;
    std::string root_;
    std::unique_ptr<qvsim::CSimProcess> sink_;
};

QSize ImageSize(const std::string& jpeg) {
    return QImage::fromData(reinterpret_cast<const uchar*>(jpeg.data()),
                            static_cast<int>(jpeg.size()), "JPG")
        .size();
}

TEST(FaultmailXvfbTest, TheProgramMailsTheScreenItCaptured) {
    ProgramRun run;
    ASSERT_TRUE(run.ready());
    WriteFile(run.root() + "/log/20261218.log", "day log");
    const int status = run.SendReport("screen froze");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const faultmailtest::MailFile mail = run.OnlyMail();
    EXPECT_EQ(mail.Body, "screen froze");
    const std::map<std::string, std::string> entries = faultmailtest::ReadZipBytes(mail.Attachment);
    ASSERT_EQ(entries.count("screen.jpg"), 1u);
    EXPECT_EQ(entries.at("log/20261218.log"), "day log");
    EXPECT_EQ(ImageSize(entries.at("screen.jpg")), QGuiApplication::primaryScreen()->size());
    // Success leaves neither the archive nor the temporary folder.
    for (const auto& entry : fs::directory_iterator(run.root())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "config" || name == "log") << name;
    }
}

// The whole chain: the client faults in its UI module (the crash test's client, started as its
// child) and leaves its crash files; faultmail then mails them with the screen.
TEST(FaultmailXvfbTest, TheCrashFilesOfAFaultedClientAreMailed) {
    ProgramRun run;
    ASSERT_TRUE(run.ready());
    const pid_t client = Spawn({ProgramFolder() + "/client_crash_xvfb_tests"},
                               {"QV_CLIENT_CRASH_ROOT=" + run.root()});
    ASSERT_GT(client, 0);
    int status = 0;
    ASSERT_EQ(waitpid(client, &status, 0), client);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    // The capture program may finish after the client has gone.
    while (!fs::exists(run.root() + "/dump.tmp")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string dump = faultmailtest::ReadWholeFile(run.root() + "/CRASH.DMP");
    std::string screen = faultmailtest::ReadWholeFile(run.root() + "/dump.tmp");
    for (char& c : screen) {
        c = static_cast<char>(~static_cast<unsigned char>(c));
    }
    ASSERT_FALSE(dump.empty());

    status = run.SendReport("client crashed");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::map<std::string, std::string> entries =
        faultmailtest::ReadZipBytes(run.OnlyMail().Attachment);
    ASSERT_EQ(entries.count("CRASH.DMP"), 1u);
    EXPECT_EQ(entries.at("CRASH.DMP"), dump);
    ASSERT_EQ(entries.count("dump.jpg"), 1u);
    EXPECT_EQ(entries.at("dump.jpg"), screen);
    EXPECT_EQ(ImageSize(entries.at("dump.jpg")), QGuiApplication::primaryScreen()->size());
    EXPECT_EQ(entries.count("screen.jpg"), 1u);
}

}  // namespace
