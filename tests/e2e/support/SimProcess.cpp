#include "SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <json/reader.h>

extern char** environ;

namespace qvsim {
namespace {

std::string ErrnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsSecretOption(const std::string& word) {
    for (const char* option : kSecretOptions) {
        if (word == option) {
            return true;
        }
    }
    return false;
}

// Writes a secret into a new file of its own, readable by the user only.
bool WriteSecretFile(const std::string& path, const std::string& value, std::string* error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = ErrnoText("open secret file");
        return false;
    }
    size_t done = 0;
    while (done < value.size()) {
        const ssize_t wrote = write(fd, value.data() + done, value.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            *error = ErrnoText("write secret file");
            close(fd);
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    close(fd);
    return true;
}

// args with the value of every secret option moved into a file in folder.
bool SecretsToFiles(const std::vector<std::string>& args,
                    const std::string& folder,
                    std::vector<std::string>* out,
                    std::string* error) {
    for (size_t k = 0; k < args.size(); ++k) {
        if (!IsSecretOption(args[k]) || k + 1 >= args.size()) {
            out->push_back(args[k]);
            continue;
        }
        const std::string path = folder + "/" + args[k].substr(2) + ".secret";
        if (!WriteSecretFile(path, args[k + 1], error)) {
            return false;
        }
        out->push_back(args[k] + "-file");
        out->push_back(path);
        ++k;
    }
    return true;
}

}  // namespace

std::string SimFolder() {
    return QV_SIM_DIR;
}

std::unique_ptr<CSimProcess> CSimProcess::Start(const std::string& script,
                                                const std::vector<std::string>& args,
                                                std::string* error,
                                                std::chrono::milliseconds timeout) {
    std::unique_ptr<CSimProcess> sim(new CSimProcess);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qvsim-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        *error = ErrnoText("mkdtemp");
        return nullptr;
    }
    sim->folder_ = pattern;
    sim->recordPath_ = sim->folder_ + "/record.jsonl";
    sim->stderrPath_ = sim->folder_ + "/stderr.log";

    int in_pipe[2];
    int out_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0) {
        *error = ErrnoText("pipe");
        return nullptr;
    }
    if (pipe2(out_pipe, O_CLOEXEC) != 0) {
        *error = ErrnoText("pipe");
        close(in_pipe[0]);
        close(in_pipe[1]);
        return nullptr;
    }
    sim->stdin_ = in_pipe[1];
    sim->stdout_ = out_pipe[0];

    std::vector<std::string> words = {"python3", SimFolder() + "/" + script, "--record",
                                      sim->recordPath_, "--watch-stdin"};
    if (!SecretsToFiles(args, sim->folder_, &words, error)) {
        close(in_pipe[0]);
        close(out_pipe[1]);
        return nullptr;  // the destructor removes the folder
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, sim->stderrPath_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in_pipe[0]);
    close(out_pipe[1]);
    if (spawned != 0) {
        *error = std::string("posix_spawnp python3: ") + std::strerror(spawned);
        return nullptr;
    }
    sim->pid_ = pid;
    if (!sim->ReadReady(timeout, error)) {
        *error += "\n" + script + " stderr:\n" + sim->Stderr();
        return nullptr;  // the destructor stops it
    }
    return sim;
}

bool CSimProcess::ReadReady(std::chrono::milliseconds timeout, std::string* error) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string line;
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            *error = "no READY line within the time-out";
            return false;
        }
        pollfd wait{stdout_, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) {
            *error = ErrnoText("poll");
            return false;
        }
        if (ready <= 0) {
            continue;
        }
        char chunk[256];
        const ssize_t got = read(stdout_, chunk, sizeof(chunk));
        if (got == 0) {
            *error = "the simulator ended before its READY line";
            return false;
        }
        if (got < 0 && errno != EINTR) {
            *error = ErrnoText("read");
            return false;
        }
        if (got > 0) {
            line.append(chunk, static_cast<size_t>(got));
        }
    }
    std::istringstream words(line.substr(0, line.find('\n')));
    std::string first;
    words >> first;
    if (first != "READY") {
        *error = "unexpected first line: " + line;
        return false;
    }
    int port = 0;
    while (words >> port) {
        ports_.push_back(port);
    }
    return true;
}

CSimProcess::~CSimProcess() {
    Stop();
}

void CSimProcess::Stop() {
    if (stdin_ >= 0) {
        close(stdin_);  // --watch-stdin: the simulator ends
        stdin_ = -1;
    }
    if (pid_ > 0) {
        // Its stdout reaches end of file when it has ended: wait for that, at most 5 s.
        bool ended = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (stdout_ >= 0 && !ended) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                break;
            }
            pollfd wait{stdout_, POLLIN, 0};
            if (poll(&wait, 1, static_cast<int>(left.count())) > 0) {
                char drain[256];
                const ssize_t got = read(stdout_, drain, sizeof(drain));
                ended = got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN);
            }
        }
        if (!ended) {
            kill(pid_, SIGKILL);
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    if (stdout_ >= 0) {
        close(stdout_);
        stdout_ = -1;
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
}

std::vector<Json::Value> CSimProcess::Records(const std::string& event) const {
    std::vector<Json::Value> entries;
    std::istringstream lines(ReadFile(recordPath_));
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

std::string CSimProcess::Stderr() const {
    return stderrPath_.empty() ? std::string() : ReadFile(stderrPath_);
}

}  // namespace qvsim
