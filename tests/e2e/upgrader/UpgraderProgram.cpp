#include "UpgraderProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "upgrader/DataFolder.h"

extern char** environ;

namespace upgraderTest {

void UpgraderProgramSuite::SetUp() {
    UpgraderSuite::SetUp();
    program_ = folder_ + "/program/upgrader";
    std::filesystem::create_directories(folder_ + "/program");
    std::filesystem::copy_file(upgrader::ProgramFolder() + "/upgrader", program_);
    data_ = folder_ + "/share/Norbeam/Game";
    ASSERT_TRUE(upgrader::MakePrivateFolders(data_ + "/config"));
    stderr_ = folder_ + "/upgrader.stderr";
}

void UpgraderProgramSuite::TearDown() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        Wait();
    }
}

void UpgraderProgramSuite::Start(const std::string& argument) {
    std::vector<std::string> env = env_;
    env.push_back("XDG_DATA_HOME=" + folder_ + "/share");
    env.push_back("QT_QPA_PLATFORM=" + platform_);
    const auto overridden = [&env](const std::string& text) {
        for (const std::string& entry : env) {
            if (text.compare(0, entry.find('=') + 1, entry, 0, entry.find('=') + 1) == 0) {
                return true;
            }
        }
        return false;
    };
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (!overridden(text)) {
            env.push_back(text);
        }
    }
    std::vector<char*> envp;
    for (std::string& text : env) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, stderr_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::string arg = argument;
    char* const argv[] = {program_.data(), arg.data(), nullptr};
    ASSERT_EQ(posix_spawn(&pid_, program_.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
}

int UpgraderProgramSuite::Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string UpgraderProgramSuite::Argument(int port, const std::string& number) const {
    return "-1.0.0.0-" + number + "-岫澜期货交易系统-trader-127.0.0.1-" + std::to_string(port) +
           "-0.0.0.0001";
}

}  // namespace upgraderTest
