// Reads arbitrary bytes as the upgrader's argument. An accepted argument must keep every limit, and
// its fields, escaped again as the log-in dialog escapes them, must read back the same.
//
// Input: the argument itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "upgrader/CommandLine.h"
#include "upgrader/Gbk.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::string Escape(const std::string& field) {
    std::string out;
    for (const char c : field) {
        out += c == '%' ? std::string("%25") : c == '-' ? std::string("%2D") : std::string(1, c);
    }
    return out;
}

size_t GbkBytes(const std::string& text) {
    std::string gbk;
    Check(upgrader::ToGbk(text, &gbk));
    return gbk.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string argument(reinterpret_cast<const char*>(data), size);
    upgrader::UpdateArgs args;
    if (upgrader::ParseCommandLine(argument, &args) != upgrader::ArgsResult::kOk) {
        return 0;
    }
    Check(GbkBytes(args.ClientVersion) <= upgrader::kVersionBytes);
    Check(GbkBytes(args.ScriptVersion) <= upgrader::kVersionBytes);
    Check(GbkBytes(args.Title) <= upgrader::kTitleBytes);
    Check(GbkBytes(args.User) <= upgrader::kUserBytes);
    Check(GbkBytes(args.Server) <= upgrader::kServerBytes);
    Check(args.Number >= 0 && args.Number <= 99);
    Check(args.Port >= 0 && args.Port <= 65535);
    const std::string again = "-" + Escape(args.ClientVersion) + "-" + std::to_string(args.Number) +
                              "-" + Escape(args.Title) + "-" + Escape(args.User) + "-" +
                              Escape(args.Server) + "-" + std::to_string(args.Port) + "-" +
                              Escape(args.ScriptVersion);
    upgrader::UpdateArgs reread;
    Check(upgrader::ParseCommandLine(again, &reread) == upgrader::ArgsResult::kOk);
    Check(reread.ClientVersion == args.ClientVersion && reread.Number == args.Number &&
          reread.Title == args.Title && reread.User == args.User && reread.Server == args.Server &&
          reread.Port == args.Port && reread.ScriptVersion == args.ScriptVersion);
    return 0;
}
