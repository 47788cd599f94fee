#include "upgrader/CommandLine.h"

#include <vector>

#include "upgrader/Gbk.h"

namespace upgrader {
namespace {

constexpr size_t kFieldCount = 7;

bool IsDigits(const std::string& text, size_t minDigits, size_t maxDigits) {
    if (text.size() < minDigits || text.size() > maxDigits) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// A text field: decoded, then limited by its GBK bytes.
ArgsResult TextField(const std::string& raw, size_t maxBytes, std::string* out) {
    std::string decoded;
    if (!DecodeField(raw, &decoded)) {
        return ArgsResult::kBadEscape;
    }
    std::string gbk;
    if (!ToGbk(decoded, &gbk)) {
        return ArgsResult::kNotEncodable;
    }
    if (gbk.size() > maxBytes) {
        return ArgsResult::kTooLong;
    }
    *out = std::move(decoded);
    return ArgsResult::kOk;
}

}  // namespace

bool DecodeField(const std::string& field, std::string* decoded) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        if (field.size() - i < 3) {
            return false;
        }
        const std::string code = field.substr(i + 1, 2);
        if (code == "25") {
            out += '%';
        } else if (code == "2D" || code == "2d") {
            out += '-';
        } else {
            return false;
        }
        i += 2;
    }
    *decoded = std::move(out);
    return true;
}

ArgsResult ParseCommandLine(const std::string& argument, UpdateArgs* args) {
    if (argument.empty() || argument[0] != '-') {
        return ArgsResult::kNoDash;
    }
    const std::string text = argument.substr(1);
    if (text.empty()) {
        return ArgsResult::kEmpty;
    }
    std::vector<std::string> fields;
    size_t start = 0;
    while (fields.size() < kFieldCount) {
        const size_t dash = text.find('-', start);
        fields.push_back(text.substr(start, dash == std::string::npos ? dash : dash - start));
        if (dash == std::string::npos) {
            break;
        }
        start = dash + 1;
    }
    if (fields.size() < kFieldCount) {
        return ArgsResult::kMissing;
    }
    UpdateArgs parsed;
    ArgsResult result = TextField(fields[0], kVersionBytes, &parsed.ClientVersion);
    if (result != ArgsResult::kOk) {
        return result;
    }
    if (!IsDigits(fields[1], 1, 2)) {
        return fields[1].size() > 2 ? ArgsResult::kTooLong : ArgsResult::kBadNumber;
    }
    parsed.Number = std::stoi(fields[1]);
    const struct {
        size_t index;
        size_t limit;
        std::string* out;
    } texts[] = {{2, kTitleBytes, &parsed.Title},
                 {3, kUserBytes, &parsed.User},
                 {4, kServerBytes, &parsed.Server},
                 {6, kVersionBytes, &parsed.ScriptVersion}};
    for (const auto& field : texts) {
        result = TextField(fields[field.index], field.limit, field.out);
        if (result != ArgsResult::kOk) {
            return result;
        }
    }
    if (!IsDigits(fields[5], 1, 5) || std::stoi(fields[5]) > 65535) {
        return ArgsResult::kBadNumber;
    }
    parsed.Port = std::stoi(fields[5]);
    *args = std::move(parsed);
    return ArgsResult::kOk;
}

}  // namespace upgrader
