#include "WindowFixture.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>
#include <QUrl>

#include <chrono>
#include <filesystem>
#include <thread>

#include "upgrader/Links.h"
#include "upgrader/Prompt.h"

namespace upgraderTest {

WindowHarness::WindowHarness() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        c = c == '/' ? '_' : c;
    }
    const char* home = getenv("XDG_DATA_HOME");
    folder_ = std::string(home != nullptr ? home : "/tmp") + "/" + name + ".window";
    std::filesystem::remove_all(folder_);
    const std::string runtime = folder_ + "/runtime";
    std::filesystem::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    upgrader::SetPromptHook([this](const std::string& text, const std::string& caption) {
        prompts_.push_back(caption + ": " + text);
    });
    upgrader::SetLinkHook([this](const QUrl& url) {
        opened_.push_back(url.toString(QUrl::FullyEncoded).toStdString());
        return true;
    });
}

WindowHarness::~WindowHarness() {
    window_.reset();
    Pump();
    upgrader::SetPromptHook(nullptr);
    upgrader::SetLinkHook(nullptr);
}

upgrader::UpdaterWindow& WindowHarness::Window() {
    if (!window_) {
        upgrader::UpdateArgs args;
        args.ClientVersion = "1.0.0.0";
        args.Number = 32;
        args.Title = kTitle;
        args.User = "trader";
        window_ = std::make_unique<upgrader::UpdaterWindow>(args, state_, nullptr);
        window_->SetInstaller([this] {
            ++installs_;
            return outcome_;
        });
        window_->SetLocalDownload([this] {
            ++downloads_;
            return download_ok_.load();
        });
    }
    return *window_;
}

void WindowHarness::Pump() {
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

void WindowHarness::WaitForDownload() {
    while (window_ && window_->DownloadRunning()) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Pump();
}

}  // namespace upgraderTest
