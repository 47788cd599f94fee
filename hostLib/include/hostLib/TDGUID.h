// Request identifiers. A TDGUID is a positive 64-bit number unique in the process; on the wire it
// is its decimal text as a JSON string.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>

#include "qvEngine/RefObj.h"

namespace hostLib {

// A non-owning pointer, for arguments that only name an object.
template <typename T>
class RawPtr {
public:
    RawPtr() = default;
    RawPtr(T* p) : p_(p) {}
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

class TDGUID : public qvEngine::RefObj {
public:
    // 0 takes the next unused number of the process; any other value is taken as it is.
    explicit TDGUID(uint64_t value = 0);
    ~TDGUID() override;

    uint64_t Value() const { return value_; }
    void FormatString(std::string& out) const;
    std::string ToString() const;

    // Reads an identifier text: decimal digits only, no sign, no leading zero, not 0, within 64
    // bits. false for anything else.
    static bool Parse(const std::string& text, uint64_t& value);
    // Whether this process has handed value out to a TDGUID made with 0.
    static bool Issued(uint64_t value);

private:
    uint64_t value_;
};

// The identifier as a request element: its decimal text.
Json::Value GuidValue(RawPtr<TDGUID> guid);

}  // namespace hostLib
