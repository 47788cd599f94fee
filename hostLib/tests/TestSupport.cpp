#include "TestSupport.h"

#include <stdlib.h>

#include "hostLib/CodingConv.h"
#include "hostLib/JsonText.h"

namespace hostLib::test {

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hostlib-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) {
        std::filesystem::remove_all(path_, ec);
    }
}

std::string Wire(const std::string& utf8) {
    return CCodingConv::UTF8ToGBK(utf8);
}

Json::Value Parsed(const SentFrame& frame) {
    Json::Value v;
    ParseJson(CCodingConv::GBKToUTF8(frame.payload), v);
    return v;
}

}  // namespace hostLib::test
