// The upgrader program as the log-in dialog starts it, in a process of its own: copied into the
// test's folder (without "config", so that its data folder is the user's: XDG_DATA_HOME of the
// test's folder), its stderr in a file of the test.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "UpgraderSuite.h"

namespace upgraderTest {

class UpgraderProgramSuite : public UpgraderSuite {
protected:
    void SetUp() override;
    void TearDown() override;  // kills and reaps a program still running

    // Starts the program with argument on the Qt platform platform_, with the entries of env_
    // ("NAME=value") in its environment.
    void Start(const std::string& argument);
    // Waits for its end; its exit code, or -1 when it did not exit.
    int Wait();
    // The argument of a client at version 1.0.0.0 with script 0.0.0.0001.
    std::string Argument(int port, const std::string& number = "32") const;
    std::string Stderr() const { return ReadFile(stderr_); }

    std::string platform_ = "offscreen";
    std::vector<std::string> env_;
    std::string program_;
    std::string stderr_;
    pid_t pid_ = -1;
};

}  // namespace upgraderTest
