// NetCheck's dialog as a person sees it, on the platform the test runs on (offscreen, or xcb under
// Xvfb): a finished check against a reference image, the copied board on the clipboard (read by
// xclip on X11 while the dialog's process still owns it), and closing during a probe and during a
// trace. With QV_UPDATE_REFERENCES=1 the reference is written instead (look at it first).
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>

#include <string>
#include <vector>

#include "Board.h"
#include "DialogDriver.h"
#include "ScreenCompare.h"

#ifndef NETCHECK_REFERENCES
#error "NETCHECK_REFERENCES names the folder of the reference images"
#endif

namespace {

using netcheck_test::Board;
using netcheck_test::DialogDriver;
using netcheck_test::Listener;
using netcheck_test::ProcessGone;
using netcheck_test::PumpUntil;
using netcheck_test::StandinRun;
using netcheck_test::WaitGone;
using netcheck_test::WriteFile;

const std::string kBanner =
    "************************************网络检测打印************************************";

std::string Line(const std::string& name, int port) {
    return name + "--127.0.0.1:" + std::to_string(port);
}

// The clipboard's text as another program gets it: through xclip on X11.
std::string ClipboardText() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return QGuiApplication::clipboard()->text().toStdString();
    }
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                 QStringLiteral("-t"), QStringLiteral("UTF8_STRING")});
    // The dialog's process answers xclip's request from its event loop: keep it running.
    PumpUntil([&] { return xclip.state() == QProcess::NotRunning; });
    EXPECT_EQ(xclip.exitCode(), 0) << xclip.readAllStandardError().toStdString();
    return xclip.readAllStandardOutput().toStdString();
}

class NetCheckScreens : public ::testing::Test {
protected:
    std::string folder_ = netcheck_test::ScratchFolder();
};

TEST_F(NetCheckScreens, AFinishedCheck) {
    Listener open;
    Listener closed(false);
    WriteFile(folder_ + "/NetCheck.log",
              Board({kBanner, Line("认证服务器", open.Port()), Line("交易服务器", closed.Port())}));
    StandinRun standin(folder_);
    DialogDriver driver(folder_);
    driver.Dialog().show();
    driver.Check();
    ASSERT_EQ(driver.Status(), "网络检测完毕，您的网络异常！");
    QApplication::processEvents();
    clientTest::CompareWithReference(driver.Dialog().grab().toImage(),
                                     QStringLiteral(NETCHECK_REFERENCES), "finished-check");
}

TEST_F(NetCheckScreens, CopyPutsTheBoardOnTheClipboard) {
    Listener open;
    const std::string target = Line("认证服务器", open.Port());
    WriteFile(folder_ + "/NetCheck.log", Board({kBanner, target, "x", "abc"}));
    DialogDriver driver(folder_);
    driver.Dialog().show();
    driver.Check();
    ASSERT_TRUE(driver.CopyEnabled());
    driver.Child<QPushButton>("copy")->click();
    // Each line gets CR LF and one more CR LF; a one-byte line only the second.
    const std::string pair = "\r\n\r\n";
    EXPECT_EQ(ClipboardText(), kBanner + pair + target + pair + "\r\n" + "abc" + pair + pair +
                                   pair + pair + netcheck::kSeparator + pair);
}

TEST_F(NetCheckScreens, ClosingDuringAProbeEndsAtOnce) {
    Listener open;
    Listener full(false);
    full.ListenFull();
    WriteFile(folder_ + "/NetCheck.log",
              Board({kBanner, Line("a", open.Port()), Line("b", full.Port())}));
    netcheck::SCheckOptions options;
    options.ProbeWaitMs = 3600 * 1000;  // only the close can end this probe
    DialogDriver driver(folder_, options);
    driver.Dialog().show();
    driver.Start();
    PumpUntil([&] { return driver.Rows().size() == 1; });  // "b" is being probed now
    driver.Child<QPushButton>("close")->click();
    EXPECT_FALSE(driver.Dialog().Checking());
    EXPECT_FALSE(driver.Dialog().isVisible());
    EXPECT_EQ(driver.Rows(), std::vector<std::string>{"a 正常"});
}

TEST_F(NetCheckScreens, ClosingDuringATraceEndsAtOnce) {
    Listener closed(false);
    WriteFile(folder_ + "/NetCheck.log", Board({kBanner, Line("交易服务器", closed.Port())}));
    StandinRun standin(folder_, "hang");
    netcheck::SCheckOptions options;
    options.Capture.TimeLimitSeconds = 3600;
    DialogDriver driver(folder_, options);
    driver.Dialog().show();
    driver.Start();
    PumpUntil([&] { return !standin.Runs().empty(); });
    EXPECT_EQ(driver.Status(), "交易服务器异常，检测大约需3分钟，请您耐心等候");
    driver.Child<QPushButton>("close")->click();
    EXPECT_FALSE(driver.Dialog().Checking());
    const Json::Value run = standin.Runs().at(0);
    EXPECT_TRUE(ProcessGone(run["pid"].asInt()));
    EXPECT_TRUE(WaitGone(run["child"].asInt()));
    EXPECT_TRUE(driver.Rows().empty());
}

}  // namespace
