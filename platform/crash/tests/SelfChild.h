// This test program started again as a child with variables added to its environment (the child's
// main reads them and runs its part), and waited for as long as it lives.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace crashTest {

inline std::string ProgramPath() {
    char path[PATH_MAX] = {};
    const ssize_t size = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return size > 0 ? std::string(path, static_cast<size_t>(size)) : "";
}

// Starts the child; variables named with prefix in this environment are not passed on. -1 when it
// could not be started.
inline pid_t SpawnSelf(std::vector<std::string> variables, const std::string& prefix) {
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::string(*entry).rfind(prefix, 0) != 0) {
            variables.emplace_back(*entry);
        }
    }
    std::vector<char*> envp;
    for (std::string& entry : variables) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string program = ProgramPath();
    char* const argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) == 0 ? pid : -1;
}

// The child's wait status once it ended; a child still running after minutes (hung) is killed and
// hung set.
inline int WaitChild(pid_t pid, bool& hung) {
    int status = 0;
    hung = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

}  // namespace crashTest
