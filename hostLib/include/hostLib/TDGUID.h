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
    // 0 takes the next unused number of the process; any other value is taken as it is. The
    // numbers of a run count up from RunStart of its start time: they never repeat those of an
    // earlier run, whose requests the servers may still hold (orders loaded at log-in).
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
    // How many numbers this process has handed out so far.
    static uint64_t IssuedCount();

    // Bits below the start time: a random part in the low 16 of them, the rest is room to count
    // (2^20 - 2^16 numbers a millisecond before a run reaches the range of a later start).
    static constexpr int kRunCountBits = 20;
    static constexpr uint32_t kRunRandomMask = 0xFFFF;
    // The first number of a run started at unixMs (milliseconds since 1970) with a random value:
    // positive, below 2^62.
    static uint64_t RunStart(uint64_t unixMs, uint32_t random);

private:
    uint64_t value_;
    std::string text_;  // the decimal text, written once: a command hands it out several times
};

// The identifier as a request element: its decimal text.
Json::Value GuidValue(RawPtr<TDGUID> guid);

}  // namespace hostLib
