// RC4 as the broker links use it: the key schedule runs once, and every payload, in either
// direction, is processed from a fresh copy of that initial state, so each frame's keystream
// starts anew. The key is a deployment setting: it is never logged or written anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qvNet {

class CRc4Key {
public:
    // Runs the key schedule. A key must have 1 to 256 bytes; any other gives an invalid key.
    explicit CRc4Key(std::string_view key);
    ~CRc4Key();
    CRc4Key(const CRc4Key&) = delete;
    CRc4Key& operator=(const CRc4Key&) = delete;

    bool IsValid() const { return valid_; }

    // Writes length bytes of src XOR the keystream to dst. dst may be src (in place) or a buffer
    // that does not overlap it. The key itself is never changed, so one key serves every link.
    void Apply(const void* src, void* dst, size_t length) const;

private:
    uint8_t state_[256];
    bool valid_ = false;
};

}  // namespace qvNet
