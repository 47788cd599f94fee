#include "SimProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "ChildProcess.h"
#include "ErrnoText.h"

namespace qvsim {
namespace {

using errno_text::ErrnoText;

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
                                                std::string* error) {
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

    std::vector<std::string> words = {SimFolder() + "/" + script, "--record", sim->recordPath_,
                                      "--watch-stdin"};
    if (!SecretsToFiles(args, sim->folder_, &words, error)) {
        return nullptr;  // the destructor removes the folder
    }
    if (!SpawnPython(words, sim->stderrPath_, &sim->child_, error)) {
        return nullptr;
    }
    if (!sim->ReadReady(error)) {
        *error += "\n" + script + " stderr:\n" + sim->Stderr();
        return nullptr;  // the destructor stops it
    }
    return sim;
}

bool CSimProcess::ReadReady(std::string* error) {
    std::string line;
    std::vector<std::string> earlier;
    if (!ReadReadyLine(child_, &line, &earlier, error)) {
        return false;
    }
    if (!earlier.empty()) {
        *error = "unexpected first line: " + earlier.front();
        return false;
    }
    std::istringstream words(line);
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
    EndChild(child_, std::chrono::seconds(5));
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
}

std::vector<Json::Value> CSimProcess::Records(const std::string& event) const {
    return ReadRecords(recordPath_, event);
}

std::string CSimProcess::Stderr() const {
    return stderrPath_.empty() ? std::string() : ReadWholeFile(stderrPath_);
}

}  // namespace qvsim
