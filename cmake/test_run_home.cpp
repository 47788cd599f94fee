// Linked into every test program: each run gets a data folder of its own, so that what a test
// reads back (the event log above all) was written by this run. ctest gives every test program a
// folder of the build (XDG_DATA_HOME); it outlives the run, and day logs are appended to, so a line
// an earlier run left there would satisfy or spoil a later run's check. The run's folder is made
// below it before anything else starts and is removed when every test passed (a failed run keeps
// its logs for a look).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

std::string& RunHome() {
    static std::string folder;
    return folder;
}

__attribute__((constructor(101))) void MakeRunHome() {
    const char* base = getenv("XDG_DATA_HOME");
    if (base == nullptr || base[0] != '/') {
        return;  // not under ctest: the caller chose the folder
    }
    std::string folder = std::string(base) + "/run-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        return;
    }
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    RunHome() = folder;
}

class RunHomeCleanup : public ::testing::Environment {
public:
    void TearDown() override {
        if (!RunHome().empty() && ::testing::UnitTest::GetInstance()->Passed()) {
            std::error_code ec;
            std::filesystem::remove_all(RunHome(), ec);
        }
    }
};

[[maybe_unused]] const auto* const g_cleanup =
    ::testing::AddGlobalTestEnvironment(new RunHomeCleanup);

}  // namespace
