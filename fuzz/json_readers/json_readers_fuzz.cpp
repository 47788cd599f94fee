// Feeds arbitrary bytes to the JSON parser, then every reader on every value of what it accepts.
// The readers must never throw, and what the writer produces must read back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../../qvEngine/src/json/QuickRead.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/records/ReadPriceSource.h"

namespace {

using namespace qvEngine;

// Keeps the results alive so that the calls are not optimised away.
volatile uint64_t g_sink;

void ReadEverything(const Json::Value& value, int depth) {
    uint64_t sink = 0;
    sink += static_cast<uint64_t>(JsonRead::Int(value, 1));
    sink += static_cast<uint64_t>(JsonRead::Int64(value, 2));
    sink += JsonRead::UInt(value, 3);
    sink += JsonRead::UInt64(value, 4);
    sink += static_cast<uint64_t>(JsonRead::Real(value, 5.0) != 0);
    sink += static_cast<uint64_t>(JsonRead::Double(value, 6.0) != 0);
    sink += JsonRead::String(value, "seven").size();
    sink += JsonRead::Bool(value, false);
    sink += JsonRead::IsInteger(value) + JsonRead::IsReal(value);
    for (const char* key : {"", "a", "instrument_id", "up_price"}) {
        sink += static_cast<uint64_t>(JsonRead::Int(value, key, 8));
        sink += JsonRead::String(value, key, "").size();
        sink += JsonRead::Has(value, key);
    }
    sink += JsonRead::At(value, 0).size() + JsonRead::At(value, 1u << 31).size();
    SExePrice price(PK_COUNTERPARTY, 9);
    ReadPriceSource(value, price);
    sink += static_cast<uint64_t>(price.Kind) + static_cast<uint64_t>(price.Value);
    g_sink = g_sink + sink;

    if (depth > JsonText::kMaxDepth) {
        std::abort();  // the parser let a deeper document through
    }
    for (Json::Value::const_iterator it = value.begin(); it != value.end(); ++it) {
        ReadEverything(*it, depth + 1);
        if (value.isObject()) {
            g_sink = g_sink + JsonRead::Member(value, it.name()).size();
        }
    }
}

// Equal and of the same type at every level (jsoncpp's == takes 1 and 1u as one value).
bool SameTyped(const Json::Value& a, const Json::Value& b) {
    if (a.type() != b.type() || a.size() != b.size()) {
        return false;
    }
    if (a.isArray()) {
        for (Json::ArrayIndex i = 0; i < a.size(); ++i) {
            if (!SameTyped(a[i], b[i])) {
                return false;
            }
        }
        return true;
    }
    if (a.isObject()) {
        for (auto it = a.begin(); it != a.end(); ++it) {
            const char* end = nullptr;
            const char* name = it.memberName(&end);
            const Json::Value* other = b.find(name, end);
            if (other == nullptr || !SameTyped(*it, *other)) {
                return false;
            }
        }
        return true;
    }
    return a == b;
}

// A text the quick reader takes reads as jsoncpp's reader reads it.
void CheckQuickRead(std::string_view text) {
    Json::Value quick;
    if (JsonText::detail::QuickRead(text, &quick) != JsonText::detail::EQuickRead::kOk) {
        return;
    }
    Json::Value full;
    std::string errors;
    if (!JsonText::detail::FullReader().parse(text.data(), text.data() + text.size(), &full,
                                              &errors) ||
        !SameTyped(quick, full)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Json::Value value;
    std::string error;
    if (!JsonText::Parse(text, &value, &error)) {
        if (error.empty()) {
            std::abort();  // a failure always says why
        }
        return 0;
    }
    ReadEverything(value, 0);
    CheckQuickRead(text);

    const std::string written = JsonText::Write(value);
    Json::Value again;
    if (!JsonText::Parse(written, &again, &error) || JsonText::Write(again) != written) {
        std::abort();
    }
    return 0;
}
