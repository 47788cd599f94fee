#include "qvEngine/json/JsonText.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace qvEngine::JsonText {

namespace {

// One reader and one writer per thread: building them from settings costs more than most parses.
Json::CharReader& Reader() {
    thread_local std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = false;
        builder["allowComments"] = false;
        builder["allowTrailingCommas"] = false;
        builder["strictRoot"] = false;
        builder["allowDroppedNullPlaceholders"] = false;
        builder["allowNumericKeys"] = false;
        builder["allowSingleQuotes"] = false;
        // jsoncpp counts the scalar inside the deepest container as one more level.
        builder["stackLimit"] = kMaxDepth + 1;
        builder["failIfExtra"] = true;
        builder["rejectDupKeys"] = false;
        builder["allowSpecialFloats"] = false;
        builder["skipBom"] = false;  // Parse drops a byte order mark itself
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    return *reader;
}

Json::StreamWriter& Writer() {
    thread_local std::unique_ptr<Json::StreamWriter> writer = [] {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        builder["commentStyle"] = "None";
        builder["emitUTF8"] = true;
        builder["precision"] = 17;
        builder["precisionType"] = "significant";
        builder["useSpecialFloats"] = false;
        builder["enableYAMLCompatibility"] = false;
        builder["dropNullPlaceholders"] = false;
        return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
    }();
    return *writer;
}

// jsoncpp keeps an integer literal that overflows 64 bits as a real. Such a number was written
// without fraction or exponent, so it is an integer out of every reader's range: make it null.
void NullOversizedIntegers(Json::Value& value, std::string_view text) {
    if (value.isArray() || value.isObject()) {
        for (Json::Value& child : value) {
            NullOversizedIntegers(child, text);
        }
        return;
    }
    if (value.type() != Json::realValue) {
        return;
    }
    const ptrdiff_t start = value.getOffsetStart();
    const ptrdiff_t limit = value.getOffsetLimit();
    if (start < 0 || limit < start || static_cast<size_t>(limit) > text.size()) {
        return;
    }
    const std::string_view literal =
        text.substr(static_cast<size_t>(start), static_cast<size_t>(limit - start));
    if (literal.find_first_of(".eE") == std::string_view::npos) {
        value = Json::Value();
    }
}

// What a document holds that the writer must not pass on as it is.
struct SScan {
    bool TooDeep = false;
    bool NonFinite = false;
};

// depth counts the arrays and objects around value, value included when it is one.
void Scan(const Json::Value& value, int depth, SScan& scan) {
    if (value.isArray() || value.isObject()) {
        if (depth > kMaxDepth) {
            scan.TooDeep = true;
            return;
        }
        for (const Json::Value& child : value) {
            Scan(child, depth + 1, scan);
            if (scan.TooDeep) {
                return;
            }
        }
        return;
    }
    if (value.type() == Json::realValue && !std::isfinite(value.asDouble())) {
        scan.NonFinite = true;
    }
}

// A copy of value with every real that JSON cannot hold replaced by null and every container
// nested deeper than kMaxDepth replaced by null.
Json::Value Writable(const Json::Value& value, int depth) {
    if (value.isArray() || value.isObject()) {
        if (depth > kMaxDepth) {
            return Json::Value();
        }
        Json::Value out(value.type());
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (value.isArray()) {
                out.append(Writable(*it, depth + 1));
            } else {
                const char* end = nullptr;
                const char* key = it.memberName(&end);
                out[std::string(key, end)] = Writable(*it, depth + 1);
            }
        }
        return out;
    }
    if (value.type() == Json::realValue && !std::isfinite(value.asDouble())) {
        return Json::Value();
    }
    return value;
}

std::string WriteText(const Json::Value& value) {
    std::ostringstream stream;
    Writer().write(value, &stream);
    return stream.str();
}

}  // namespace

bool Parse(std::string_view text, Json::Value* out, std::string* error) {
    // Files saved by some editors start with a UTF-8 byte order mark. Dropping it here keeps the
    // reader's offsets relative to `text`.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    // jsoncpp stops reading at a NUL byte and would accept whatever follows it unseen. JSON never
    // holds a raw NUL (inside strings it is written \u0000), so such a text is refused whole.
    if (text.find('\0') != std::string_view::npos) {
        if (error) {
            *error = "NUL byte in JSON text";
        }
        return false;
    }
    Json::Value parsed;
    std::string message;
    bool ok = false;
    try {
        ok = Reader().parse(text.data(), text.data() + text.size(), &parsed, &message);
    } catch (const std::exception& e) {
        // jsoncpp throws when the depth limit is exceeded.
        message = e.what();
    } catch (...) {
        message = "unknown parse failure";
    }
    if (!ok) {
        if (error) {
            *error = message.empty() ? "invalid JSON" : message;
        }
        return false;
    }
    NullOversizedIntegers(parsed, text);
    *out = std::move(parsed);
    return true;
}

EWrite Write(const Json::Value& value, std::string* out) {
    SScan scan;
    Scan(value, 1, scan);
    if (scan.TooDeep) {
        return EWrite::kTooDeep;
    }
    *out = scan.NonFinite ? WriteText(Writable(value, 1)) : WriteText(value);
    return EWrite::kOk;
}

std::string Write(const Json::Value& value) {
    SScan scan;
    Scan(value, 1, scan);
    return scan.TooDeep || scan.NonFinite ? WriteText(Writable(value, 1)) : WriteText(value);
}

}  // namespace qvEngine::JsonText
