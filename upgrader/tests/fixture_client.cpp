// A stand-in for the client in the installing tests, started under the file name "client":
//   fixture_client <mode> <library>
// It holds the client's lock "Morvenia_Varnix2" shared, maps the file <library> (when it is not
// "-") as the client maps libqvNetwork.so, and in the modes "obey" and "ignore" listens on its
// socket "Morvenia_Varnix2.<pid>.sock". "obey" ends with code 0 on "close"; "ignore" goes on;
// "nosocket" has no socket. On stdout: "READY" once set up, then "HEARD <line>" per message.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "procKit/NamedObjects.h"

namespace {

bool MapLibrary(const char* path) {
    const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ftruncate(fd, 4096) != 0) {
        return false;
    }
    void* mapped = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    return mapped != MAP_FAILED;
}

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const std::string mode = argv[1];
    procKit::NamedLock lock;
    if (!lock.HoldShared("Morvenia_Varnix2") ||
        (std::strcmp(argv[2], "-") != 0 && !MapLibrary(argv[2]))) {
        return 3;
    }
    if (mode == "nosocket") {
        Say("READY");
        for (;;) {
            pause();
        }
    }
    const std::string socket = procKit::SocketPath("Morvenia_Varnix2." + std::to_string(getpid()));
    const int listener = procKit::OpenLocalListener(socket);
    if (listener < 0) {
        return 4;
    }
    Say("READY");
    for (;;) {
        pollfd entry{listener, POLLIN, 0};
        if (poll(&entry, 1, -1) <= 0) {
            continue;
        }
        std::string message;
        if (procKit::ReadLocalMessage(listener, &message) != procKit::LocalResult::kOk) {
            continue;
        }
        Say("HEARD " + message);
        if (mode == "obey" && message == "close") {
            close(listener);
            unlink(socket.c_str());
            return 0;
        }
    }
}
