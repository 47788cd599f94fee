// Reads arbitrary bytes as an 'L' or 'V' reply, whole and in pieces. Wherever the input is cut the
// reader must end the same way with the same reply, take exactly the bytes up to the text's NUL,
// never more than 1029, and a 'V' text's choice list must keep its rules.
//
// Input: byte 0 is the piece size (0 = one piece); the rest is what the server sends.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "upgrader/Conversation.h"
#include "upgrader/Gbk.h"
#include "upgrader/Wire.h"

namespace {

using upgrader::ReplyReader;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct Read {
    ReplyReader::Status status = ReplyReader::Status::kNeedMore;
    upgrader::UpdateReply reply;
    size_t taken = 0;
};

Read ReadIn(const std::string& bytes, size_t piece) {
    ReplyReader reader;
    Read read;
    for (size_t at = 0; at < bytes.size() && read.status == ReplyReader::Status::kNeedMore;) {
        const size_t take = std::min(piece, std::min(bytes.size() - at, reader.Room()));
        size_t used = 0;
        read.status = reader.Feed(bytes.data() + at, take, &used);
        Check(used <= take);
        read.taken += used;
        at += used;
        if (used == 0) {
            break;
        }
    }
    read.reply = reader.Reply();
    return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t piece = data[0] == 0 ? bytes.size() + 1 : data[0];
    const Read whole = ReadIn(bytes, bytes.size() + 1);
    const Read cut = ReadIn(bytes, piece);
    Check(whole.status == cut.status && whole.taken == cut.taken);
    Check(whole.taken <= upgrader::kReplyLimit);
    if (whole.status != ReplyReader::Status::kDone) {
        return 0;
    }
    Check(cut.reply.Type == whole.reply.Type && cut.reply.Size == whole.reply.Size &&
          cut.reply.Text == whole.reply.Text);
    Check(whole.reply.Text.find('\0') == std::string::npos);
    Check(whole.taken == 5 + whole.reply.Text.size() + 1);
    std::string text;
    std::string name;
    std::vector<std::string> entries;
    std::vector<std::string> links;
    if (upgrader::FromGbk(whole.reply.Text, &text) &&
        upgrader::SplitChoices(text, &name, &entries, &links)) {
        Check(upgrader::IsPlainFileName(name));
        Check(links.size() <= static_cast<size_t>(upgrader::kMaxLinks));
        Check(entries.size() == links.size() + 1);
        for (const std::string& link : links) {
            std::string scheme = link.substr(0, 8);
            for (char& c : scheme) {
                c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
            }
            Check(scheme.rfind("http://", 0) == 0 || scheme == "https://");
            Check(link.find_first_of(std::string("\0 \r\n", 4)) == std::string::npos);
        }
    }
    return 0;
}
