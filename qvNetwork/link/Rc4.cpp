#include "link/Rc4.h"

#include <bit>
#include <cstring>

namespace qvNet {

CRc4Key::CRc4Key(std::string_view key) {
    for (int i = 0; i < 256; ++i) {
        state_[i] = static_cast<uint8_t>(i);
    }
    if (key.empty() || key.size() > 256) {
        return;
    }
    uint8_t j = 0;
    for (size_t i = 0; i < 256; ++i) {
        j = static_cast<uint8_t>(j + state_[i] + static_cast<uint8_t>(key[i % key.size()]));
        const uint8_t t = state_[i];
        state_[i] = state_[j];
        state_[j] = t;
    }
    valid_ = true;
}

CRc4Key::~CRc4Key() {
    // The schedule derives from the key; leave nothing of it behind in freed memory.
    volatile uint8_t* p = state_;
    for (size_t k = 0; k < sizeof state_; ++k) {
        p[k] = 0;
    }
}

void CRc4Key::Apply(const void* src, void* dst, size_t length) const {
    // Each call works on its own copy of the schedule. The entry S[i + 1] of the next step is
    // loaded before S[i] is stored (after S[j] is, so a j of i + 1 is seen), which takes the
    // load off the store's path; eight keystream bytes are gathered into one word and XORed at
    // once.
    uint8_t s[256];
    std::memcpy(s, state_, sizeof s);
    const auto* in = static_cast<const uint8_t*>(src);
    auto* out = static_cast<uint8_t*>(dst);
    uint32_t i = 0;
    uint32_t j = 0;
    uint32_t next_si = s[1];
    auto next = [&]() -> uint64_t {
        i = (i + 1) & 0xFF;
        const uint32_t a = next_si;
        j = (j + a) & 0xFF;
        const uint32_t b = s[j];
        s[j] = static_cast<uint8_t>(a);
        next_si = s[(i + 1) & 0xFF];
        s[i] = static_cast<uint8_t>(b);
        return s[(a + b) & 0xFF];
    };
    while (length >= 8) {
        uint64_t stream = next();
        stream |= next() << 8;
        stream |= next() << 16;
        stream |= next() << 24;
        stream |= next() << 32;
        stream |= next() << 40;
        stream |= next() << 48;
        stream |= next() << 56;
        uint64_t word;
        std::memcpy(&word, in, 8);
        // The keystream's first byte pairs with the lowest address: little-endian order here.
        if constexpr (std::endian::native == std::endian::big) {
            stream = __builtin_bswap64(stream);
        }
        word ^= stream;
        std::memcpy(out, &word, 8);
        in += 8;
        out += 8;
        length -= 8;
    }
    while (length > 0) {
        *out++ = static_cast<uint8_t>(*in++ ^ next());
        --length;
    }
}

}  // namespace qvNet
