#include "qvEngine/json/JsonText.h"

#include <json/reader.h>
#include <json/writer.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "QuickRead.h"

namespace qvEngine::JsonText {

// One reader per thread: building it from settings costs more than most parses.
Json::CharReader& detail::FullReader() {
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

namespace {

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

// Whether the text holds 19 digits in a row outside its strings: an integer literal of 18 digits
// or fewer fits 64 bits, so without such a run no value needs the walk above. (Long digit runs
// inside strings, such as identifiers sent as text, do not count.)
bool HasLongNumberLiteral(std::string_view text) {
    constexpr int kShortestOverflow = 19;  // -9223372036854775809
    int run = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;  // the escaped character cannot end the string
            } else if (c == '"') {
                inString = false;
            }
        } else if (c >= '0' && c <= '9') {
            if (++run == kShortestOverflow) {
                return true;
            }
        } else {
            run = 0;
            inString = c == '"';
        }
    }
    return false;
}

bool NeedsEscape(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\';
}

// Whether any of the eight bytes of word needs an escape. Each test is exact for "any byte": a
// borrow only ever runs into bytes above one that was already found.
bool AnyNeedsEscape(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    const auto zeroByte = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    const uint64_t control = (word - kOnes * 0x20) & ~word & kHighs;  // a byte below 0x20
    return (control | zeroByte(word ^ (kOnes * '"')) | zeroByte(word ^ (kOnes * '\\'))) != 0;
}

// The first byte from p on that needs an escape, or end; plain text is passed eight bytes at a
// time.
const char* NextEscape(const char* p, const char* end) {
    for (uint64_t word = 0; end - p >= 8; p += 8) {
        std::memcpy(&word, p, sizeof word);
        if (AnyNeedsEscape(word)) {
            break;
        }
    }
    while (p != end && !NeedsEscape(static_cast<unsigned char>(*p))) {
        ++p;
    }
    return p;
}

// Appends the quoted form of a string: the quote, the backslash and the control characters
// escaped (the common ones by letter, the rest as \u00xx), every other byte as it is.
void AppendQuoted(const char* text, size_t length, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    const char* run = text;  // start of the bytes not yet appended
    const char* const end = text + length;
    for (const char* p = NextEscape(text, end); p != end; p = NextEscape(p + 1, end)) {
        const auto c = static_cast<unsigned char>(*p);
        out.append(run, p);
        run = p + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default: {
                const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0x0F]};
                out.append(escape, sizeof escape);
            }
        }
    }
    out.append(run, end);
    out += '"';
}

template <typename Integer>
void AppendNumber(Integer number, std::string& out) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr);
}

// Appends value at depth (the arrays and objects around it, itself included when it is one).
// A container deeper than kMaxDepth is written null, and so is a real that JSON cannot hold.
// Returns false when a container was too deep.
bool AppendValue(const Json::Value& value, int depth, std::string& out) {
    switch (value.type()) {
        case Json::nullValue:
            out += "null";
            return true;
        case Json::intValue:
            AppendNumber(value.asLargestInt(), out);
            return true;
        case Json::uintValue:
            AppendNumber(value.asLargestUInt(), out);
            return true;
        case Json::realValue: {
            const double real = value.asDouble();
            // Seventeen significant digits read back as the same double.
            out += std::isfinite(real) ? Json::valueToString(real) : "null";
            return true;
        }
        case Json::stringValue: {
            const char* begin = nullptr;
            const char* end = nullptr;
            if (value.getString(&begin, &end)) {
                AppendQuoted(begin, static_cast<size_t>(end - begin), out);
            } else {
                out += "\"\"";
            }
            return true;
        }
        case Json::booleanValue:
            out += value.asBool() ? "true" : "false";
            return true;
        case Json::arrayValue:
        case Json::objectValue:
            break;
    }
    if (depth > kMaxDepth) {
        out += "null";
        return false;
    }
    bool fits = true;
    if (value.isArray()) {
        // By index: an array set at index n holds null at the indices below it that were never
        // set, and iterating would skip those.
        out += '[';
        const Json::ArrayIndex size = value.size();
        for (Json::ArrayIndex index = 0; index < size; ++index) {
            if (index > 0) {
                out += ',';
            }
            fits = AppendValue(value[index], depth + 1, out) && fits;
        }
        out += ']';
        return fits;
    }
    out += '{';
    bool first = true;
    // An object's members come in ascending byte order of their names.
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) {
            out += ',';
        }
        first = false;
        const char* nameEnd = nullptr;
        const char* name = it.memberName(&nameEnd);
        AppendQuoted(name, static_cast<size_t>(nameEnd - name), out);
        out += ':';
        fits = AppendValue(*it, depth + 1, out) && fits;
    }
    out += '}';
    return fits;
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
        // Plain texts (most answers and pushes) are read without jsoncpp's tokens; its reader
        // takes every other text and gives the errors.
        if (detail::QuickRead(text, &parsed) == detail::EQuickRead::kOk) {
            *out = std::move(parsed);
            return true;
        }
        ok = detail::FullReader().parse(text.data(), text.data() + text.size(), &parsed, &message);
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
    if (HasLongNumberLiteral(text)) {
        NullOversizedIntegers(parsed, text);
    }
    *out = std::move(parsed);
    return true;
}

EWrite Write(const Json::Value& value, std::string* out) {
    std::string text;
    if (!AppendValue(value, 1, text)) {
        return EWrite::kTooDeep;
    }
    *out = std::move(text);
    return EWrite::kOk;
}

std::string Write(const Json::Value& value) {
    std::string text;
    AppendValue(value, 1, text);
    return text;
}

EWrite Append(const Json::Value& value, std::string* out) {
    const size_t before = out->size();
    if (!AppendValue(value, 1, *out)) {
        out->resize(before);
        return EWrite::kTooDeep;
    }
    return EWrite::kOk;
}

void AppendString(std::string_view text, std::string* out) {
    AppendQuoted(text.data(), text.size(), *out);
}

void AppendInteger(int64_t number, std::string* out) {
    AppendNumber(number, *out);
}

void AppendInteger(uint64_t number, std::string* out) {
    AppendNumber(number, *out);
}

}  // namespace qvEngine::JsonText
