#include "upgrader/UpdateLink.h"

#include <algorithm>
#include <cstring>

namespace upgrader {

bool UpdateLink::ReadReply(UpdateReply* reply) {
    ReplyReader reader;
    char buffer[kReplyLimit];
    for (;;) {
        const long got = Receive(buffer, std::min(sizeof buffer, reader.Room()));
        if (got <= 0) {
            return false;
        }
        size_t used = 0;
        const ReplyReader::Status status = reader.Feed(buffer, static_cast<size_t>(got), &used);
        if (status == ReplyReader::Status::kTooLong) {
            return false;
        }
        if (status == ReplyReader::Status::kDone) {
            kept_.insert(0, buffer + used, static_cast<size_t>(got) - used);
            *reply = reader.Reply();
            return true;
        }
    }
}

long UpdateLink::Receive(char* buffer, size_t size) {
    if (!kept_.empty()) {
        const size_t take = std::min(size, kept_.size());
        std::memcpy(buffer, kept_.data(), take);
        kept_.erase(0, take);
        return static_cast<long>(take);
    }
    return socket_.ReceiveReply(buffer, size);
}

}  // namespace upgrader
