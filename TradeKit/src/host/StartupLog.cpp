#include "StartupLog.h"

#include <string>

#include "../nodes/Nodes.h"
#include "qvEngine/Log.h"
#include "qvEngine/NetCheckLog.h"
#include "qvEngine/nodes/qvClientBase.h"

namespace tradeKit {
namespace {

constexpr char kStars[] = "************************************";
constexpr char kClientName[] = "岫澜";
constexpr int kClientType = 32;

std::string Banner(const char* title) {
    return std::string(kStars) + title + kStars;
}

}  // namespace

void WriteLogBanners() {
    qvEngine::CMarketLog::instance()->Report(Banner("行情日志打印"));
    qvEngine::CLog::instance()->Report(Banner("事件日志打印"));
    qvEngine::CSubmitLog::instance()->Report(Banner("命令日志打印"));
    qvEngine::CSyncLog::instance()->Report(Banner("查询日志打印"));
    qvEngine::CNetCheckLog::instance()->Report(0, "%s", Banner("网络检测打印").c_str());
}

void WriteMachineLines() {
    std::string version = "1.0.0.0";
    std::string memory;
    std::string cpu;
    std::string os;
    if (qvClientBase* base = ClientBaseNode("start-up lines")) {
        base->GetExeVersion(&version);
        base->GetMemoryInfo(&memory);
        base->GetCPUInfo(&cpu);
        base->GetOSInfo(&os);
    }
    qvEngine::CLog* log = qvEngine::CLog::instance();
    log->Report("[Version] [文件版本: %s, 生成时间:%s %s]", version.c_str(), __DATE__, __TIME__);
    log->Report("[OS版本 ] [%s]", os.c_str());
    log->Report("[处理器 ] [%s]", cpu.c_str());
    log->Report("[内存   ] [%s]", memory.c_str());
    log->Report("[Initiate ] [当前客服端名字： %s] [当前客服端类型： %d]", kClientName,
                kClientType);
}

}  // namespace tradeKit
