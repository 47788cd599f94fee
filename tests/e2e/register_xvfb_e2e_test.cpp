// The account-opening wizard as a person uses it, in the real client program on an X display
// (Xvfb, no window manager) against the simulated broker written into the client's root: xdotool
// presses 1022 in the log-in dialog, types into both pages, answers the message boxes with Enter
// and registers. Page 2 and the log-in dialog afterwards are grabbed from the screen and compared
// with references (QV_UPDATE_REFERENCES=1 writes them).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BrokerProcess.h"
#include "ScreenCompare.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts a program (no shell); its stdout into *out when out is given. -1 when it cannot start.
pid_t Spawn(const std::vector<std::string>& words,
            const std::vector<std::string>& extraEnv,
            int* outFd = nullptr) {
    std::vector<char*> argv;
    for (const std::string& w : words) {
        argv.push_back(const_cast<char*>(w.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> envStrings(extraEnv);
    for (char** e = environ; *e != nullptr; ++e) {
        envStrings.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& e : envStrings) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = {-1, -1};
    if (outFd != nullptr) {
        if (pipe(pipeFds) != 0) {
            return -1;
        }
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    }
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (outFd != nullptr) {
        close(pipeFds[1]);
        *outFd = pipeFds[0];
    }
    return rc == 0 ? pid : -1;
}

// Runs xdotool with the words; its output.
std::string Xdotool(const std::vector<std::string>& words) {
    std::vector<std::string> all{"xdotool"};
    all.insert(all.end(), words.begin(), words.end());
    int fd = -1;
    const pid_t pid = Spawn(all, {}, &fd);
    std::string out;
    if (pid > 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0) {
            out.append(buffer, static_cast<size_t>(n));
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    if (fd >= 0) {
        close(fd);
    }
    return out;
}

struct SWindow {
    std::string Id;
    QRect Geometry;
    std::string Name;
};

// The visible top-level windows of the client, with their geometry.
std::vector<SWindow> ClientWindows(pid_t client) {
    std::vector<SWindow> windows;
    const std::string ids =
        Xdotool({"search", "--onlyvisible", "--pid", std::to_string(client), "--name", ""});
    size_t start = 0;
    while (start < ids.size()) {
        size_t end = ids.find('\n', start);
        if (end == std::string::npos) {
            end = ids.size();
        }
        const std::string id = ids.substr(start, end - start);
        start = end + 1;
        if (id.empty()) {
            continue;
        }
        int x = 0, y = 0, w = 0, h = 0;
        const std::string shell = Xdotool({"getwindowgeometry", "--shell", id});
        for (const char* key : {"X=", "Y=", "WIDTH=", "HEIGHT="}) {
            const size_t at = shell.find(std::string("\n") + key);
            const size_t from = at == std::string::npos ? shell.find(key) : at + 1;
            if (from == std::string::npos) {
                continue;
            }
            const int value = std::atoi(shell.c_str() + from + std::strlen(key));
            (key[0] == 'X' ? x : key[0] == 'Y' ? y : key[0] == 'W' ? w : h) = value;
        }
        std::string name = Xdotool({"getwindowname", id});
        while (!name.empty() && name.back() == '\n') {
            name.pop_back();
        }
        windows.push_back({id, QRect(x, y, w, h), name});
    }
    return windows;
}

// Polls until a visible window of the client has the size; its id and geometry.
bool WaitForWindow(pid_t client, const QSize& size, SWindow* found) {
    for (int round = 0;; ++round) {
        int status = 0;
        if (waitpid(client, &status, WNOHANG) == client) {
            return false;  // the client ended
        }
        for (const SWindow& w : ClientWindows(client)) {
            if (w.Geometry.size() == size) {
                *found = w;
                return true;
            }
        }
        if (round > 6000) {  // a hung test only
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Polls until a message box of the client shows (caption "提示"); its id.
bool WaitForBox(pid_t client, SWindow* found) {
    for (int round = 0; round < 6000; ++round) {
        for (const SWindow& w : ClientWindows(client)) {
            if (w.Name == "提示") {
                *found = w;
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void Click(const QPoint& at) {
    Xdotool({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

void TypeInto(const QPoint& at, const std::string& text) {
    Click(at);
    Xdotool({"type", "--delay", "30", text});
}

// Enter in a message box (focused first: no window manager gives it the focus).
void Confirm(const SWindow& box) {
    Xdotool({"windowfocus", "--sync", box.Id});
    Xdotool({"key", "Return"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

QImage Grab(const QRect& area) {
    // Let the client finish painting (a caret may blink: the comparison tolerates it).
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage();
}

TEST(RegisterXvfb, XdotoolOpensAnAccountFromTheLogInDialog) {
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const fs::path home =
        fs::path(::testing::TempDir()) / ("register_xvfb_" + std::to_string(getpid()));
    const fs::path root = home / "Norbeam" / "Game";
    fs::create_directories(root);
    std::string error;
    auto broker = qvsim::CBrokerProcess::Start(root.string(), &error);
    ASSERT_TRUE(broker) << error;

    const pid_t client = Spawn({(bin / "client").string()},
                               {"XDG_DATA_HOME=" + home.string(), "QT_QPA_PLATFORM=xcb"});
    ASSERT_GT(client, 0);
    struct SEnd {
        pid_t Pid;
        ~SEnd() {
            kill(Pid, SIGTERM);
            int status = 0;
            waitpid(Pid, &status, 0);
        }
    } end{client};

    const QSize loginSize(680, 410);
    const QSize sheetSize(520, 316);
    SWindow login;
    ASSERT_TRUE(WaitForWindow(client, loginSize, &login)) << "no log-in dialog";
    const QPoint l = login.Geometry.topLeft();
    Click(l + QPoint(680 - 106 + 22, 4 + 12));  // 1022
    SWindow sheet;
    ASSERT_TRUE(WaitForWindow(client, sheetSize, &sheet)) << "no wizard";
    const QPoint s = sheet.Geometry.topLeft();

    TypeInto(s + QPoint(295 + 60, 132 + 12), "13800000000");  // 1049
    Click(s + QPoint(520 - 3 * 88 + 14 + 44, 280 + 13));      // Next
    SWindow box;
    ASSERT_TRUE(WaitForBox(client, &box)) << "no message box";
    Confirm(box);  // "发送验证码成功！": the wizard moves on by itself

    TypeInto(s + QPoint(95 + 60, 24 + 12), "LI SI");    // 1046
    TypeInto(s + QPoint(95 + 60, 74 + 12), "246810");   // 1047
    TypeInto(s + QPoint(95 + 60, 124 + 12), "INV-77");  // 1043
    const QImage page2 = Grab(sheet.Geometry);
    Click(s + QPoint(520 - 3 * 88 + 14 + 44, 280 + 13));  // 注册
    ASSERT_TRUE(WaitForBox(client, &box)) << "no message box";
    Confirm(box);  // "注册成功！": the sheet ends
    for (int round = 0; round < 6000; ++round) {
        bool sheetShown = false;
        for (const SWindow& w : ClientWindows(client)) {
            sheetShown = sheetShown || w.Geometry.size() == sheetSize;
        }
        if (!sheetShown) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const QImage after = Grab(login.Geometry);

    const std::vector<Json::Value> requests = broker->Records("admin_hub", "request");
    std::vector<int> codes;
    for (const Json::Value& r : requests) {
        codes.push_back(r["code"].asInt());
    }
    EXPECT_EQ(codes, (std::vector<int>{3001, 3002})) << broker->Stderr();
    if (codes.size() == 2) {
        EXPECT_EQ(requests[1]["values"]["nickname"].asString(), "LI SI");
        EXPECT_EQ(requests[1]["values"]["params"].asString(), "INV-77");
    }
    clientTest::CompareWithReference(page2, QStringLiteral(REGISTER_XVFB_REFERENCES),
                                     "xvfb-wizard-page2");
    clientTest::CompareWithReference(after, QStringLiteral(REGISTER_XVFB_REFERENCES),
                                     "xvfb-login-after-registration");
    broker->Stop();
    fs::remove_all(home);
}

}  // namespace
