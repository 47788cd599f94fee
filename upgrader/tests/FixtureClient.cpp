#include "FixtureClient.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace upgraderTest {

std::string TestProgramFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

ScratchRuntimeDir::ScratchRuntimeDir() {
    char folder[] = "/tmp/qvrun-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return;
    }
    path_ = folder;
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    had_previous_ = previous != nullptr;
    previous_ = had_previous_ ? previous : "";
    setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
}

ScratchRuntimeDir::~ScratchRuntimeDir() {
    if (path_.empty()) {
        return;
    }
    if (had_previous_) {
        setenv("XDG_RUNTIME_DIR", previous_.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
    std::filesystem::remove_all(path_);
}

FixtureClient::~FixtureClient() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        Wait();
    }
}

bool FixtureClient::Start(const std::string& folder,
                          const std::string& mode,
                          const std::string& name,
                          const std::string& library) {
    std::filesystem::create_directories(folder);
    const std::string program = folder + "/" + name;
    std::filesystem::copy_file(TestProgramFolder() + "/fixture_client", program,
                               std::filesystem::copy_options::overwrite_existing);
    output_ = folder + "/" + name + "." + mode + ".out";
    std::string mapped = library.empty() ? "-" : folder + "/" + library;
    std::string modeArg = mode;
    std::string path = program;
    char* const argv[] = {path.data(), modeArg.data(), mapped.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        pid_ = -1;
        return false;
    }
    while (Output().find("READY") == std::string::npos) {
        if (!Running()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string FixtureClient::Output() const {
    std::ifstream in(output_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool FixtureClient::Running() const {
    siginfo_t info{};
    return pid_ > 0 &&
           waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

int FixtureClient::Wait() {
    int status = 0;
    if (pid_ > 0) {
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    return status;
}

}  // namespace upgraderTest
