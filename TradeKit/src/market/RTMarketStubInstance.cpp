#include <memory>

#include "market/RTMarketStub.h"

namespace tradeKit {
namespace {

std::unique_ptr<RTMarketStub>& Instance() {
    static std::unique_ptr<RTMarketStub> stub;
    return stub;
}

}  // namespace

RTMarketStub& TheRTMarketStub() {
    if (!Instance()) {
        Instance() = std::make_unique<RTMarketStub>();
    }
    return *Instance();
}

RTMarketStub* RTMarketStubIfCreated() {
    return Instance().get();
}

void DestroyRTMarketStub() {
    Instance().reset();
}

}  // namespace tradeKit
