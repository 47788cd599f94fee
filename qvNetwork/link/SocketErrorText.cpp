#include "link/SocketErrorText.h"

namespace qvNet {

namespace {

struct SErrorText {
    int Code;
    const char* Text;
};

constexpr SErrorText kTexts[] = {
    {10004, "阻塞取消"},
    {10014, "接收缓存错误"},
    {10022, "未绑定"},
    {10035, "不支持阻塞接收"},
    {10036, "正在处理其它连接"},
    {10038, "不是一个socket"},
    {10040, "缓冲太小，内容被截断"},
    {10045, "不支持MSG_OOB"},
    {10050, "网络子系统失败"},
    {10052, "网络已重置"},
    {10053, "连接退出"},
    {10054, "连接被远程重置"},
    {10057, "通信未连接"},
    {10058, "socket已关闭"},
    {10060, "连接超时"},
    {10093, "网络库未初始化"},
};

}  // namespace

std::string SocketErrorText(int code) {
    for (const SErrorText& entry : kTexts) {
        if (entry.Code == code) {
            return entry.Text;
        }
    }
    // A string of its own rather than one shared static buffer: every caller keeps its text.
    return "未知错误:" + std::to_string(code);
}

}  // namespace qvNet
