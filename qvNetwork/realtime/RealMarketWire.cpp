#include "realtime/RealMarketWire.h"

#include <json/value.h>

#include <cstring>

#include "hostLib/CodingConv.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/TDGUID.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/json/JsonText.h"

namespace qvNet {

Json::Value SessionArray(const SMandatoryInfo& info) {
    Json::Value session(Json::arrayValue);
    session.append(info.SessionId);
    session.append(info.InvestorId);
    session.append(info.SessionKey);
    return session;
}

std::string WireJsonLine(const Json::Value& value) {
    std::string text = qvEngine::JsonText::Write(value) + "\n";
    std::string wire;
    if (hostLib::CCodingConv::FromUTF8(hostLib::WireEncoding(), text, wire)) {
        return wire;
    }
    return text;
}

namespace {

Json::Value CodesArray(const RealMarketCodes& codes) {
    Json::Value list(Json::arrayValue);
    for (const std::string& code : codes) {
        list.append(code);
    }
    return list;
}

bool CarriesCodes(int code) {
    return code == RMW_SUB || code == RMW_UNSUB;
}

void PutU16(char* out, uint16_t value) {
    out[0] = static_cast<char>(value & 0xFF);
    out[1] = static_cast<char>(value >> 8);
}

void PutU32(char* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

uint32_t GetU32(const char* in) {
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint16_t GetU16(const char* in) {
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

std::string BuildTcpRequestPayload(const SMandatoryInfo& info,
                                   const RealMarketCodes& codes,
                                   std::string* seq) {
    qvEngine::RefPtr<hostLib::TDGUID> guid = new hostLib::TDGUID(0);
    const Json::Value id = hostLib::GuidValue(guid.get());
    if (seq != nullptr) {
        *seq = qvEngine::JsonRead::String(id);
    }
    Json::Value request(Json::arrayValue);
    request.append(id);
    request.append(SessionArray(info));
    request.append(CodesArray(codes));
    std::string payload = WireJsonLine(request);
    payload.back() = '\0';  // the line feed
    payload.push_back('\0');
    return payload;
}

std::string BuildUdpDatagram(int code,
                             uint32_t seq,
                             const SMandatoryInfo& info,
                             const RealMarketCodes& codes) {
    Json::Value body(Json::arrayValue);
    body.append(SessionArray(info));
    if (CarriesCodes(code)) {
        body.append(CodesArray(codes));
    }
    const std::string text = WireJsonLine(body);
    std::string datagram(kUdpHeaderSize, '\0');
    PutU16(&datagram[4], static_cast<uint16_t>(code));
    PutU32(&datagram[8], seq);
    datagram += text;
    datagram.push_back('\0');
    return datagram;
}

std::vector<RealMarketCodes> SplitForDatagram(int code,
                                              const RealMarketCodes& codes,
                                              const SMandatoryInfo& info,
                                              size_t maxDatagram) {
    std::vector<RealMarketCodes> lists(1);
    if (!CarriesCodes(code) || codes.empty()) {
        lists.front() = codes;
        return lists;
    }
    // A datagram grows by each code's JSON text, and by a comma from the second code on.
    const size_t empty = BuildUdpDatagram(code, 0, info, {}).size();
    size_t size = empty;
    for (const std::string& code_text : codes) {
        const size_t item =
            WireJsonLine(Json::Value(code_text)).size() - 1;  // without the line feed
        const size_t grown = size + item + (lists.back().empty() ? 0 : 1);
        if (!lists.back().empty() && grown > maxDatagram) {
            lists.emplace_back();
            size = empty + item;
        } else {
            size = grown;
        }
        lists.back().insert(code_text);
    }
    return lists;
}

SUdpIncoming ReadUdpDatagram(const char* data, int length) {
    SUdpIncoming in;
    if (data == nullptr || length < 8) {
        return in;
    }
    const uint16_t code = GetU16(data + 4);
    if (length == static_cast<int>(kUdpHeaderSize) && GetU32(data) == 0 && code == RMW_UDP_ACK) {
        in.Kind = SUdpIncoming::kAck;
        in.Seq = GetU32(data + 8);
        return in;
    }
    const uint32_t dataLen = GetU32(data);
    if (code == RMW_QUOTES && uint64_t{dataLen} + 8 == static_cast<uint64_t>(length)) {
        in.Kind = SUdpIncoming::kQuote;
        in.Packet = data + 8;
        in.Length = static_cast<int>(dataLen);
    }
    return in;
}

STcpAnswer ReadTcpAnswer(const char* payload, size_t length) {
    STcpAnswer answer;
    const size_t textLength = strnlen(payload, length);
    std::string text(payload, textLength);
    std::string utf8;
    if (hostLib::CCodingConv::ToUTF8(hostLib::WireEncoding(), text, utf8)) {
        text = std::move(utf8);
    }
    Json::Value doc;
    if (!qvEngine::JsonText::Parse(text, &doc) || !doc.isArray()) {
        return answer;
    }
    namespace JsonRead = qvEngine::JsonRead;
    answer.Parsed = true;
    answer.Seq = JsonRead::String(JsonRead::At(doc, 0));
    const Json::Value& result = JsonRead::At(doc, 1);
    answer.Status = JsonRead::Int(JsonRead::At(result, 0), -1);
    const Json::Value& reason = JsonRead::At(result, 1);
    answer.HasReason = reason.isString();
    answer.Reason = JsonRead::String(reason);
    return answer;
}

std::string CodesForLog(const RealMarketCodes& codes) {
    std::string text;
    for (const std::string& code : codes) {
        text += code;
        text += ' ';
    }
    return text;
}

}  // namespace qvNet
