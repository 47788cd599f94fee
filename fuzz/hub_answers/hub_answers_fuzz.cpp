// Plays an arbitrary answer body against every answer reader of the hub's account, investor,
// bank-card and payment requests through one entry, the request's ParseResponse: byte 0 picks the
// row of the request table, the rest is the body as the socket hands it over. Whatever comes, the
// observers are told at most once, with the request's own code and an error flag of 0 or 1, and a
// registration stores at most one account, never after the observers were told.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qvEngine/ObserverInterfaces.h"
#include "requests/HubCommand.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

class Counter : public qvEngine::IFeedbackObserver {
public:
    explicit Counter(int code, const int& stored) : code_(code), stored_(stored) {}
    void Update(FeedbackParam* param) override {
        Check(param != nullptr && param->Code == code_);
        Check(param->Error == 0 || param->Error == 1);
        ++told;
        storedWhenTold = stored_;
    }
    int told = 0;
    int storedWhenTold = 0;

private:
    int code_;
    const int& stored_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::vector<SHubRequestSpec>& specs = HubRequestSpecs();
    const SHubRequestSpec& spec = specs[data[0] % specs.size()];
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    int stored = 0;
    qvEngine::RefPtr<CHubCommand> command(
        new CHubCommand(spec, SHubFacts{"token", 1, "127.0.0.1", "user", 0, "", ""},
                        [&stored](const std::string&, const std::string&) { ++stored; }));
    const int code = static_cast<int>(spec.Code);
    Counter counter(code, stored);
    command->addObserver(&counter);
    command->ParseResponse(body.data(), static_cast<int>(body.size()));
    Check(counter.told <= 1);
    Check(stored <= 1);
    Check(stored == 0 || spec.Shape == EAnswerShape::kRegistration);
    Check(counter.told == 0 || counter.storedWhenTold == stored);
    Check(command->Result()->Code == code);
    return 0;
}
