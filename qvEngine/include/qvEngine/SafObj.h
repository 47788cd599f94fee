// Weak references. Every SafObj carries a RefBridge from birth; holders keep the bridge, not the
// object. When the object dies its destructor clears the bridge, so holders see it as empty; the
// bridge itself lives until its last holder lets go.
#pragma once

#include "qvEngine/RefObj.h"

namespace qvEngine {

class SafObj;

class RefBridge : public RefObj {
public:
    explicit RefBridge(SafObj* target) : target_(target) {}

    // The object the bridge stands for, or null once it was destroyed.
    SafObj* target() const { return target_; }

private:
    friend class SafObj;
    ~RefBridge() override;

    SafObj* target_;
};

class SafObj {
public:
    SafObj();
    // A copy gets a bridge of its own; assignment keeps each object's bridge.
    SafObj(const SafObj&);
    SafObj& operator=(const SafObj&) { return *this; }
    virtual ~SafObj();

    RefBridge* bridge() const { return bridge_; }

private:
    RefBridge* bridge_;
};

}  // namespace qvEngine
