#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include <json/reader.h>

#include "ErrnoText.h"

extern char** environ;

namespace qvsim {
namespace {

using errno_text::ErrnoText;

// Milliseconds left until deadline, 0 when it passed.
int LeftMs(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Whether the child has ended; it stays a zombie for EndChild to reap.
bool HasEnded(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

}  // namespace

bool SpawnPython(const std::vector<std::string>& words,
                 const std::string& stderrPath,
                 SChild* child,
                 std::string* error) {
    int in_pipe[2];
    int out_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0) {
        *error = ErrnoText("pipe");
        return false;
    }
    if (pipe2(out_pipe, O_CLOEXEC) != 0) {
        *error = ErrnoText("pipe");
        close(in_pipe[0]);
        close(in_pipe[1]);
        return false;
    }
    std::vector<std::string> argvWords = {QV_PYTHON};
    argvWords.insert(argvWords.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& word : argvWords) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, QV_PYTHON, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in_pipe[0]);
    close(out_pipe[1]);
    child->Stdin = in_pipe[1];
    child->Stdout = out_pipe[0];
    if (spawned != 0) {
        *error = std::string("posix_spawnp " QV_PYTHON ": ") + std::strerror(spawned);
        return false;
    }
    child->Pid = pid;
    return true;
}

bool ReadReadyLine(const SChild& child,
                   std::string* ready,
                   std::vector<std::string>* earlier,
                   std::string* error) {
    std::string pending;
    for (;;) {
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.rfind("READY", 0) == 0) {
                *ready = line;
                return true;
            }
            earlier->push_back(line);
        }
        // No deadline: a loaded machine may take long to start python; the wait ends with the
        // child. Its stdout ends when it does, unless a child of its own still holds it, which
        // the look at its state each second covers.
        pollfd wait{child.Stdout, POLLIN, 0};
        const int got_ready = poll(&wait, 1, 1000);
        if (got_ready < 0 && errno != EINTR) {
            *error = ErrnoText("poll");
            return false;
        }
        if (got_ready <= 0) {
            if (HasEnded(child.Pid)) {
                *error = "the simulator ended before its READY line";
                return false;
            }
            continue;
        }
        char chunk[256];
        const ssize_t got = read(child.Stdout, chunk, sizeof(chunk));
        if (got == 0) {
            *error = "the simulator ended before its READY line";
            return false;
        }
        if (got < 0 && errno != EINTR) {
            *error = ErrnoText("read");
            return false;
        }
        if (got > 0) {
            pending.append(chunk, static_cast<size_t>(got));
        }
    }
}

void EndChild(SChild& child, std::chrono::milliseconds wait) {
    if (child.Stdin >= 0) {
        close(child.Stdin);  // --watch-stdin: the simulator ends
        child.Stdin = -1;
    }
    if (child.Pid > 0) {
        // Its stdout reaches end of file when it has ended.
        bool ended = false;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (child.Stdout >= 0 && !ended) {
            const int left = LeftMs(deadline);
            if (left == 0) {
                break;
            }
            pollfd watch{child.Stdout, POLLIN, 0};
            if (poll(&watch, 1, left) > 0) {
                char drain[256];
                const ssize_t got = read(child.Stdout, drain, sizeof(drain));
                ended = got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN);
            }
        }
        if (!ended) {
            kill(child.Pid, SIGKILL);
        }
        int status = 0;
        waitpid(child.Pid, &status, 0);
        child.Pid = -1;
    }
    if (child.Stdout >= 0) {
        close(child.Stdout);
        child.Stdout = -1;
    }
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<Json::Value> ReadRecords(const std::string& path, const std::string& event) {
    std::vector<Json::Value> entries;
    std::istringstream lines(ReadWholeFile(path));
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string line;
    while (std::getline(lines, line)) {
        Json::Value entry;
        std::string errors;
        if (line.empty() ||
            !reader->parse(line.data(), line.data() + line.size(), &entry, &errors) ||
            !entry.isObject()) {
            continue;  // a line still being written
        }
        if (event.empty() || (entry["event"].isString() && entry["event"].asString() == event)) {
            entries.push_back(entry);
        }
    }
    return entries;
}

}  // namespace qvsim
