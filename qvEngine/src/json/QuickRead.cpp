#include "QuickRead.h"

#include <cstdint>
#include <cstring>

namespace qvEngine::JsonText::detail {

namespace {

// An integer literal of 18 digits or fewer always fits an Int64.
constexpr ptrdiff_t kMaxDigits = 18;

// Gives `out` the value made: only the payloads change places (a move would also swap the
// comments and offsets, which a value read here never has).
void Set(Json::Value& out, Json::Value made) {
    out.swapPayload(made);
}

class CQuickReader {
public:
    explicit CQuickReader(std::string_view text) : p_(text.data()), end_(p_ + text.size()) {}

    bool ReadDocument(Json::Value& out) {
        SkipSpaces();
        if (!ReadValue(out, 1)) {
            return false;
        }
        SkipSpaces();
        return p_ == end_;
    }

private:
    void SkipSpaces() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
            ++p_;
        }
    }

    // The next byte after the spaces is `c`: it is passed.
    bool Take(char c) {
        SkipSpaces();
        if (p_ == end_ || *p_ != c) {
            return false;
        }
        ++p_;
        return true;
    }

    // depth: of the value itself when it is an array or an object.
    bool ReadValue(Json::Value& out, int depth) {
        if (p_ == end_) {
            return false;
        }
        switch (*p_) {
            case '{':
                return depth <= kQuickDepth && ReadObject(out, depth);
            case '[':
                return depth <= kQuickDepth && ReadArray(out, depth);
            case '"': {
                const char* begin = nullptr;
                const char* end = nullptr;
                if (!ReadString(begin, end)) {
                    return false;
                }
                Set(out, Json::Value(begin, end));
                return true;
            }
            case 't':
                return ReadWord("true", Json::Value(true), out);
            case 'f':
                return ReadWord("false", Json::Value(false), out);
            case 'n':
                return ReadWord("null", Json::Value(), out);
            default:
                return ReadInteger(out);
        }
    }

    bool ReadObject(Json::Value& out, int depth) {
        ++p_;  // '{'
        Set(out, Json::Value(Json::objectValue));
        if (Take('}')) {
            return true;
        }
        for (;;) {
            SkipSpaces();
            const char* name = nullptr;
            const char* nameEnd = nullptr;
            if (p_ == end_ || *p_ != '"' || !ReadString(name, nameEnd) || !Take(':')) {
                return false;
            }
            SkipSpaces();
            // A name given twice keeps its last value, as jsoncpp's reader does.
            if (!ReadValue(*out.demand(name, nameEnd), depth + 1)) {
                return false;
            }
            if (Take(',')) {
                continue;
            }
            return Take('}');
        }
    }

    bool ReadArray(Json::Value& out, int depth) {
        ++p_;  // '['
        Set(out, Json::Value(Json::arrayValue));
        if (Take(']')) {
            return true;
        }
        for (;;) {
            SkipSpaces();
            if (!ReadValue(out.append(Json::Value()), depth + 1)) {
                return false;
            }
            if (Take(',')) {
                continue;
            }
            return Take(']');
        }
    }

    // A string without escapes; [begin, end) its bytes.
    bool ReadString(const char*& begin, const char*& end) {
        begin = ++p_;  // past the opening quote
        while (p_ != end_ && *p_ != '"') {
            if (*p_ == '\\') {
                return false;
            }
            ++p_;
        }
        if (p_ == end_) {
            return false;
        }
        end = p_++;
        return true;
    }

    bool ReadWord(const char* word, Json::Value value, Json::Value& out) {
        const size_t length = std::strlen(word);
        if (static_cast<size_t>(end_ - p_) < length || std::memcmp(p_, word, length) != 0) {
            return false;
        }
        p_ += length;
        Set(out, std::move(value));
        return true;
    }

    bool ReadInteger(Json::Value& out) {
        const bool negative = *p_ == '-';
        if (negative) {
            ++p_;
        }
        const char* const digits = p_;
        uint64_t magnitude = 0;
        while (p_ != end_ && *p_ >= '0' && *p_ <= '9' && p_ - digits < kMaxDigits + 1) {
            magnitude = magnitude * 10 + static_cast<uint64_t>(*p_ - '0');
            ++p_;
        }
        const ptrdiff_t count = p_ - digits;
        if (count == 0 || count > kMaxDigits || (count > 1 && *digits == '0')) {
            return false;
        }
        if (p_ != end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E' || *p_ == '+' || *p_ == '-')) {
            return false;  // a real, or no number at all
        }
        const auto value = static_cast<Json::Int64>(magnitude);
        Set(out, Json::Value(negative ? -value : value));
        return true;
    }

    const char* p_;
    const char* const end_;
};

}  // namespace

EQuickRead QuickRead(std::string_view text, Json::Value* out) {
    Json::Value value;
    CQuickReader reader(text);
    if (!reader.ReadDocument(value)) {
        return EQuickRead::kDeclined;
    }
    *out = std::move(value);
    return EQuickRead::kOk;
}

}  // namespace qvEngine::JsonText::detail
