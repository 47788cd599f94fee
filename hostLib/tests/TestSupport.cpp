#include "TestSupport.h"

#include <stdlib.h>

#include <memory>

#include "hostLib/CodingConv.h"
#include "hostLib/LocalDB.h"
#include "hostLib/UserConfig.h"
#include "qvEngine/Dir.h"
#include "qvEngine/json/JsonText.h"

namespace JsonText = qvEngine::JsonText;

namespace hostLib::test {

namespace {

// Set before the first test, so that the event log, made on first use, lies in the scratch root.
class TestRootEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        root_ = std::make_unique<ScratchFolder>();
        qvEngine::CDir::OverrideRoot(root_->path());
    }
    void TearDown() override {
        qvEngine::CDir::OverrideRoot("");
        root_.reset();
    }
    const std::string& Root() const { return root_->path(); }

private:
    std::unique_ptr<ScratchFolder> root_;
};

TestRootEnvironment* const g_root =
    static_cast<TestRootEnvironment*>(::testing::AddGlobalTestEnvironment(new TestRootEnvironment));

}  // namespace

const std::string& TestRoot() {
    return g_root->Root();
}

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

void StoreTest::SetUp() {
    qvEngine::CDir::OverrideRoot(scratch.path());
    CLocalDB::SetStorePath("");
    UsrCommonConfig::Release();
}

void StoreTest::TearDown() {
    Restart();
    qvEngine::CDir::OverrideRoot(TestRoot());
}

void StoreTest::Restart() {
    CLocalDB::Close();
    UsrCommonConfig::Release();
}

std::string Wire(const std::string& utf8) {
    return CCodingConv::UTF8ToGBK(utf8);
}

Json::Value Parsed(const SentFrame& frame) {
    Json::Value v;
    JsonText::Parse(CCodingConv::GBKToUTF8(frame.payload), &v);
    return v;
}

}  // namespace hostLib::test
