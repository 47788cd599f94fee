// Starts fixture_client (see there) as a program named "client", or any other name, from a test's
// scratch folder, and watches what it says.
#pragma once

#include <sys/types.h>

#include <string>

namespace upgraderTest {

class FixtureClient {
public:
    FixtureClient() = default;
    ~FixtureClient();  // kills and reaps a fixture still running
    FixtureClient(const FixtureClient&) = delete;
    FixtureClient& operator=(const FixtureClient&) = delete;

    // Copies the fixture to folder/name and starts it with mode, mapping folder/library (none for
    // an empty library); waits for "READY" as long as it lives. False when it did not get ready.
    bool Start(const std::string& folder,
               const std::string& mode,
               const std::string& name = "client",
               const std::string& library = "libqvNetwork.so");

    pid_t Pid() const { return pid_; }
    std::string Output() const;
    // True while it runs (not reaped).
    bool Running() const;
    // Waits for its end and reaps it; the raw wait status.
    int Wait();

private:
    pid_t pid_ = -1;
    std::string output_;
};

// A runtime folder of a test's own for its lifetime: short (socket paths are), in XDG_RUNTIME_DIR
// for this process and the programs it starts; the earlier value comes back at its end.
class ScratchRuntimeDir {
public:
    ScratchRuntimeDir();
    ~ScratchRuntimeDir();
    ScratchRuntimeDir(const ScratchRuntimeDir&) = delete;
    ScratchRuntimeDir& operator=(const ScratchRuntimeDir&) = delete;

    const std::string& Path() const { return path_; }  // empty when it could not be made

private:
    std::string path_;
    std::string previous_;
    bool had_previous_ = false;
};

// The folder of the test programs (build/bin), where fixture_client lies.
std::string TestProgramFolder();

}  // namespace upgraderTest
