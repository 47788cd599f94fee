#include "qvEngine/RefObj.h"
#include "qvEngine/SafObj.h"

namespace qvEngine {

RefObj::~RefObj() = default;

RefBridge::~RefBridge() = default;

SafObj::SafObj() : bridge_(new RefBridge(this)) {
    bridge_->ref();
}

SafObj::SafObj(const SafObj&) : SafObj() {}

SafObj::~SafObj() {
    bridge_->target_ = nullptr;
    bridge_->unref();
}

}  // namespace qvEngine
