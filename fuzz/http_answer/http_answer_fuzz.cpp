// Plays an arbitrary server answer against the HTTP response reader, whole and cut at every point
// (byte 0 says whether the connection ends behind it; the rest is what the server sends). Wherever
// the bytes are cut the reader must end the same way, keep no more body than its cap at any step,
// never leave a finished state, and hand out a body at most once and only after a whole response.
// A body handed out is then read as the hub's answer array.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "HttpAnswerReader.h"
#include "HubRequest.h"

namespace {

constexpr size_t kCap = 4096;
// Inputs up to this size are cut at every point; longer ones at a stride that keeps a run short.
constexpr size_t kEveryCutUpTo = 2048;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct SOutcome {
    HttpAnswerReader::EState State;
    HttpAnswerReader::EFailure Failure;
    std::string Body;

    bool operator==(const SOutcome&) const = default;
};

void Step(HttpAnswerReader& reader, HttpAnswerReader::EState& last) {
    Check(reader.BodyBytes() <= kCap);
    if (last != HttpAnswerReader::EState::kReading) {
        Check(reader.State() == last);  // a finished reader stays finished
    }
    last = reader.State();
}

SOutcome Play(const std::string& bytes, const std::vector<size_t>& cuts, bool closed) {
    HttpAnswerReader reader(kCap);
    HttpAnswerReader::EState last = reader.State();
    size_t at = 0;
    for (size_t cut : cuts) {
        reader.Feed(bytes.data() + at, cut - at);
        Step(reader, last);
        at = cut;
    }
    reader.Feed(bytes.data() + at, bytes.size() - at);
    Step(reader, last);
    if (closed) {
        reader.Finish();
        Step(reader, last);
    }
    SOutcome outcome{reader.State(), reader.Failure(), reader.TakeBody()};
    if (outcome.State != HttpAnswerReader::EState::kComplete) {
        Check(outcome.Body.empty());
    }
    Check(reader.TakeBody().empty());  // handed out once
    Check(reader.State() == outcome.State);
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool closed = (data[0] & 1) != 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const SOutcome whole = Play(bytes, {}, closed);
    const size_t stride = bytes.size() <= kEveryCutUpTo ? 1 : bytes.size() / 64 + 1;
    for (size_t cut = 1; cut < bytes.size(); cut += stride) {
        Check(Play(bytes, {cut}, closed) == whole);
    }
    if (bytes.size() <= kEveryCutUpTo) {
        std::vector<size_t> everyByte;
        for (size_t i = 1; i < bytes.size(); ++i) {
            everyByte.push_back(i);
        }
        Check(Play(bytes, everyByte, closed) == whole);
    }
    if (whole.State == HttpAnswerReader::EState::kComplete) {
        Json::Value answer;
        if (HubRequest::Read(whole.Body, &answer) == HubRequest::EAnswer::kOk) {
            Check(answer.isArray());
        }
    }
    return 0;
}
