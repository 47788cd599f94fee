// A scratch folder that stands in for the user's data root while a benchmark runs: the logs and
// stores it writes land there, and the folder is removed at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "qvEngine/Dir.h"

namespace qvbench {

class ScratchRoot {
public:
    ScratchRoot() {
        char templ[] = "/tmp/qv_bench_XXXXXX";
        path_ = mkdtemp(templ) ? templ : "/tmp";
        qvEngine::CDir::OverrideRoot(path_);
    }
    ~ScratchRoot() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    ScratchRoot(const ScratchRoot&) = delete;
    ScratchRoot& operator=(const ScratchRoot&) = delete;

private:
    std::string path_;
};

}  // namespace qvbench
