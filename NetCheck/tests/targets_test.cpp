// The board's targets: which lines become targets, and what the target rule lets through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetCheckTestSupport.h"
#include "Targets.h"

namespace netcheck {
namespace {

struct SLineCase {
    std::string line;
    std::string name;  // empty: the line is skipped
    std::string address;
    int port;
};

TEST(LoadTargets, LinesBecomeTargetsOnlyWithinTheRule) {
    const std::string longName(253, 'a');
    const std::vector<SLineCase> cases = {
        {"认证服务器--10.0.0.1:7001\r", "认证服务器", "10.0.0.1", 7001},
        {"行情下载--quotes-1.example.com:65535", "行情下载", "quotes-1.example.com", 65535},
        {"a--b--1.2.3.4:5", "a", "b--1.2.3.4", 5},
        {"n--" + longName + ":1", "n", longName, 1},
        {"n--" + longName + "a:1", "", "", 0},  // 254 bytes
        {"--1.2.3.4:80", "", "", 0},            // no name
        {"n-1.2.3.4:80", "", "", 0},            // no "--"
        {"n--:80", "", "", 0},                  // no address
        {"n--1.2.3.4", "", "", 0},              // no port
        {"n--1.2.3.4:0", "", "", 0},
        {"n--1.2.3.4:65536", "", "", 0},
        {"n--1.2.3.4:080a", "", "", 0},
        {"n--1.2.3.4:-1", "", "", 0},
        {"n--1.2.3.4:", "", "", 0},
        {"n--1.2.3.4:7001:9", "", "", 0},
        {"n--1.2.3.4: 80", "", "", 0},
        {"n--256.1.1.1:80", "", "", 0},
        {"n--1.2.3:80", "", "", 0},
        {"n--1.2.3.4.5:80", "", "", 0},
        {"n--1..3.4:80", "", "", 0},
        {"n--010.0.0.1:80", "", "", 0},  // octal to the resolver
        {"n--0.0.0.0:80", "n", "0.0.0.0", 80},
        {"n---host:80", "", "", 0},  // the address begins with '-'
        {"n--a b:80", "", "", 0},
        {"n--$(id):80", "", "", 0},
        {"n--a;reboot:80", "", "", 0},
        {"n--a/b:80", "", "", 0},
        {"n--主机:80", "", "", 0},
        {"n--1.2.3.4:80\r\r", "", "", 0},
        {"************************************检测异常结果打印*********************************",
         "", "", 0},
    };
    for (const SLineCase& c : cases) {
        const TargetMap targets = ParseTargets(c.line + "\n");
        if (c.name.empty()) {
            EXPECT_TRUE(targets.empty()) << c.line;
            continue;
        }
        ASSERT_EQ(targets.size(), 1u) << c.line;
        EXPECT_EQ(targets.begin()->first, c.name) << c.line;
        EXPECT_EQ(targets.begin()->second.Address, c.address) << c.line;
        EXPECT_EQ(targets.begin()->second.Port, c.port) << c.line;
    }
}

TEST(LoadTargets, TheLastLineOfANameWinsAndTheMapIsInByteOrder) {
    const std::string folder = netcheck_test::ScratchFolder();
    const std::string path = folder + "/NetCheck.log";
    netcheck_test::WriteFile(path, netcheck_test::Board({
                                       "************网络检测打印************",
                                       "交易服务器--10.0.0.1:7001",
                                       "认证服务器--10.0.0.2:7002",
                                       "交易服务器--10.0.0.3:7003",
                                       " 1  localhost (127.0.0.1)  0.289 ms",
                                   }) + "查询服务器--10.0.0.4:7004");  // a last line without LF
    const TargetMap targets = LoadTargets(path);
    std::vector<std::string> names;
    for (const auto& [name, target] : targets) {
        names.push_back(name + " " + target.Address + ":" + std::to_string(target.Port));
    }
    // UTF-8 byte order: 交 E4 BA A4, 查 E6 9F A5, 认 E8 AE A4.
    EXPECT_EQ(names,
              (std::vector<std::string>{"交易服务器 10.0.0.3:7003", "查询服务器 10.0.0.4:7004",
                                        "认证服务器 10.0.0.2:7002"}));
    EXPECT_TRUE(LoadTargets(folder + "/missing.log").empty());
}

}  // namespace
}  // namespace netcheck
