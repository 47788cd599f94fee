// The wire format of the administration server's hub: one GET per request on "/websocial/hub",
// the request object's members in the query string, and a body holding one URL-encoded UTF-8
// JSON array [?, result code, payload or error text, ...].
//
//   GET /websocial/hub?requestCode=1002&username=abc&vendor=TRVK HTTP/1.1\r\n
//   Host: <host>\r\n
//   Connection: Close\r\n
//   \r\n
//
// Pairs stand in ascending byte order of their keys. Keys and string values are URL-encoded
// byte by byte (everything outside RFC 3986's unreserved set), so no value can add a key or a
// header; integers are written in decimal and booleans as 1 or 0. Texts are UTF-8 as they are.
#pragma once

#include <json/value.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace HubRequest {

inline constexpr char kPath[] = "/websocial/hub";
// The longest request text that is sent; a longer one is refused, never cut.
inline constexpr size_t kMaxRequestBytes = 50000;

enum class EBuild {
    kOk,
    kBadValue,  // a member that is neither a string, an integer nor a boolean, or no object
    kBadHost,   // an empty host name, or one with bytes a header cannot carry
    kTooLong,   // longer than kMaxRequestBytes
};

// The whole request text for host.
EBuild Build(const Json::Value& request, const std::string& host, std::string* text);

enum class EAnswer {
    kOk,
    kNotJson,   // the decoded text is no whole JSON document
    kNotArray,  // a document, but no array
};

// The answer body as the array it holds: URL-decoded, then parsed whole (white space around the
// text is allowed). *answer is set only on kOk.
EAnswer Read(std::string_view body, Json::Value* answer);

}  // namespace HubRequest
