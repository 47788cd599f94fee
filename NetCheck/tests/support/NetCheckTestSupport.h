// What the network checker's tests share: scratch folders, files, loopback listeners (open, closed
// and with a full backlog) and the traceroute stand-in of tests/sim, which ctest puts first on
// PATH as "traceroute" and which these helpers switch through its environment.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

namespace netcheck_test {

inline std::string ScratchFolder() {
    const char* base = std::getenv("XDG_DATA_HOME");
    std::string folder =
        std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/netcheck-XXXXXX";
    return mkdtemp(folder.data()) != nullptr ? folder : std::string();
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Lines joined with CR LF, each ended by it.
inline std::string Board(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// A TCP socket bound to 127.0.0.1 at a port the kernel picks: listening (reachable), or bound
// without listening (a connect is refused) until Listen().
class Listener {
public:
    explicit Listener(bool listening = true, int backlog = 16) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t size = sizeof(address);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        if (listening) {
            Listen(backlog);
        }
    }
    ~Listener() {
        for (const int fd : clients_) {
            close(fd);
        }
        close(fd_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    void Listen(int backlog = 16) { listen(fd_, backlog); }
    int Port() const { return port_; }

    // Listens with a backlog of 0 and fills it with one connection that is never accepted: the
    // SYN of any further connect is dropped, so that connect stays pending.
    void ListenFull() {
        listen(fd_, 0);
        const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port_));
        connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        clients_.push_back(client);
    }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> clients_;
};

// The stand-in's switches for the next traces (no trace may be running while they change).
struct StandinRun {
    std::string Record;
    explicit StandinRun(const std::string& folder,
                        const std::string& mode = "",
                        int hops = 3,
                        double delay = 0.05)
        : Record(folder + "/standin.jsonl") {
        setenv("TRACEROUTE_STANDIN_RECORD", Record.c_str(), 1);
        setenv("TRACEROUTE_STANDIN_MODE", mode.c_str(), 1);
        setenv("TRACEROUTE_STANDIN_HOPS", std::to_string(hops).c_str(), 1);
        setenv("TRACEROUTE_STANDIN_DELAY", std::to_string(delay).c_str(), 1);
    }
    ~StandinRun() {
        unsetenv("TRACEROUTE_STANDIN_RECORD");
        unsetenv("TRACEROUTE_STANDIN_MODE");
        unsetenv("TRACEROUTE_STANDIN_HOPS");
        unsetenv("TRACEROUTE_STANDIN_DELAY");
    }
    StandinRun(const StandinRun&) = delete;
    StandinRun& operator=(const StandinRun&) = delete;

    // One entry per run of the stand-in: {"args", "pid", "child", "fds"}.
    std::vector<Json::Value> Runs() const {
        std::vector<Json::Value> runs;
        std::istringstream lines(ReadFile(Record));
        std::string line;
        while (std::getline(lines, line)) {
            Json::Value value;
            std::istringstream in(line);
            if (Json::parseFromStream(Json::CharReaderBuilder(), in, &value, nullptr)) {
                runs.push_back(value);
            }
        }
        return runs;
    }
};

// The argument list the tracer gets for address: "--", address.
inline Json::Value TracerArgs(const std::string& address) {
    Json::Value args(Json::arrayValue);
    args.append("--");
    args.append(address);
    return args;
}

// The stand-in's hop line n for address, as it prints it.
inline std::string HopLine(const std::string& address, int n) {
    return " " + std::to_string(n) + "  hop" + std::to_string(n) + "." + address + " (10.255." +
           std::to_string((n >> 8) & 255) + "." + std::to_string(n & 255) +
           ")  0.101 ms  0.102 ms  0.103 ms\n";
}

// A process that no longer runs: gone, or a zombie nobody reaped yet.
inline bool ProcessGone(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return stat.empty() ||
           (paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z');
}

// Waits until a process signalled to die is gone: the signal is delivered asynchronously. Never
// returns for a process nobody ended (ctest's time-out then fails the test).
inline bool WaitGone(pid_t pid) {
    while (!ProcessGone(pid)) {
        usleep(10000);
    }
    return true;
}

}  // namespace netcheck_test
