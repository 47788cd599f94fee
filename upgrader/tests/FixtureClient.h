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

// The folder of the test programs (build/bin), where fixture_client lies.
std::string TestProgramFolder();

}  // namespace upgraderTest
