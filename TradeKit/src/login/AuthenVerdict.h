// The verdict on an authentication answer, shared by the log-in and the trade re-authentication:
// a pass counts only when the server lists name a trade server, and a pass whose lists lack a kind
// of server says so in its text.
#pragma once

#include <string>

struct SAuthenInfo;
struct SServerList;

namespace tradeKit {

struct SAuthenVerdict {
    // The answer passed and a trade server is known: the gateway comes next.
    bool Proceed = false;
    // The server's text, or the text naming the kind of server that is missing.
    std::string Text;
};

SAuthenVerdict JudgeAuthen(const SAuthenInfo& info, const SServerList& servers);

}  // namespace tradeKit
