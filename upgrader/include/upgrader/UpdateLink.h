// The run's connection as the conversation uses it: requests out, replies and record bytes in.
// Bytes a receive brought after a reply's NUL are kept and come first from the next Receive.
#pragma once

#include <string>

#include "upgrader/UpdateSocket.h"
#include "upgrader/Wire.h"

namespace upgrader {

class UpdateLink {
public:
    UpdateSocket& Socket() { return socket_; }

    int Send(const Request& request) { return socket_.SendRequest(request.data(), request.size()); }
    // One 'L' or 'V' reply; false when none came (closed, failed, silent, or no NUL within 1029
    // bytes).
    bool ReadReply(UpdateReply* reply);
    // As UpdateSocket::ReceiveReply, kept bytes first.
    long Receive(char* buffer, size_t size);

private:
    UpdateSocket socket_;
    std::string kept_;
};

}  // namespace upgrader
