// Stands in for the capture program in the crash kit's tests:
//   crash_capture_standin TARGET
// appends "started PID TARGET" to $QV_CRASH_STARTS, writes "stand-in image" to TARGET, and with
// $QV_CRASH_HOLD set stays until its parent ($QV_CRASH_PARENT) has ended. The variables reach it
// only through the environment the crash kit copied at its start.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

void WriteAll(int fd, const std::string& text) {
    if (fd >= 0) {
        const ssize_t put = write(fd, text.data(), text.size());
        (void)put;
        close(fd);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 64;
    }
    const char* starts = std::getenv("QV_CRASH_STARTS");
    if (starts != nullptr) {
        WriteAll(open(starts, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600),
                 "started " + std::to_string(getpid()) + " " + argv[1] + "\n");
    }
    WriteAll(open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600), "stand-in image");
    const char* parent = std::getenv("QV_CRASH_PARENT");
    if (std::getenv("QV_CRASH_HOLD") != nullptr && parent != nullptr) {
        const pid_t waitFor = static_cast<pid_t>(std::atoi(parent));
        while (getppid() == waitFor) {
            usleep(10 * 1000);
        }
    }
    return 0;
}
