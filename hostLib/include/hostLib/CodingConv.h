// Text coding: GBK and UTF-8 (through iconv) and URL coding.
//
// Invalid input is never fatal: a byte that does not start a valid character of the source coding
// becomes U+FFFD in UTF-8 output or '?' in GBK output, and so does a character that the target
// coding cannot hold; the rest of the text is converted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hostLib {

class CCodingConv {
public:
    static std::string GBKToUTF8(const std::string& gbk);
    static std::string UTF8ToGBK(const std::string& utf8);
    // GB2312 is a subset of GBK; converted the same way.
    static std::string GB2312_2_UTF8(const std::string& gbk);
    // Into a fixed buffer: at most size - 1 bytes and a NUL, never cut inside a character.
    // Returns the number of bytes written before the NUL (0 when size is 0).
    static size_t GB2312_2_UTF8(const char* gbk, char* out, size_t size);

    // Between UTF-8 and any coding iconv knows ("GBK", "GB18030", "UTF-8" ...). Converting to or
    // from "UTF-8" itself still replaces invalid bytes. false (out untouched) only when iconv does
    // not know the coding.
    static bool FromUTF8(const std::string& coding, const std::string& utf8, std::string& out);
    static bool ToUTF8(const std::string& coding, std::string_view text, std::string& out);
    // As ToUTF8, without a copy of a text that reads the same in UTF-8 (ASCII in a coding that
    // keeps ASCII, or valid UTF-8 from "UTF-8"): `out` then views `text` itself. Otherwise the
    // conversion goes into `storage` and `out` views it.
    static bool ToUTF8View(const std::string& coding,
                           std::string_view text,
                           std::string& storage,
                           std::string_view& out);

    // Every byte but the unreserved ones of RFC 3986 (A-Z a-z 0-9 - . _ ~) becomes %XX with
    // upper-case hex digits.
    static std::string UrlEncode(const std::string& text);
    // %XX (either case) becomes its byte; a '%' not followed by two hex digits stays as it is, and
    // so does '+'.
    static std::string UrlDecode(const std::string& text);
};

}  // namespace hostLib
