// The upgrader's one argument, as the log-in dialog builds it:
//   "-" client version "-" field-2 number "-" window title "-" user "-" server "-" port "-" script
//   version
// Inside a field '%' is written "%25" and '-' "%2D" (either case), so that a field may hold both;
// any other '%' makes the argument unusable. Each limit counts the GBK bytes of the decoded field:
//   client version, script version  19 bytes (the request's 20-byte field keeps its NUL)
//   field-2 number                  1 or 2 decimal digits
//   window title                    259 bytes
//   user                            20 bytes (the log-in dialog's limit; a user of 20 bytes
//                                   fills the request's field without a NUL)
//   server                          253 bytes (a host name; it never goes on the wire)
//   port                            1 to 5 decimal digits, at most 65535
// Text after the seventh field is not read. Any field over its limit, or without a GBK form,
// fails the whole argument.
#pragma once

#include <string>

namespace upgrader {

inline constexpr size_t kVersionBytes = 19;
inline constexpr size_t kTitleBytes = 259;
inline constexpr size_t kUserBytes = 20;
inline constexpr size_t kServerBytes = 253;

struct UpdateArgs {
    std::string ClientVersion;  // UTF-8, as every text below
    int Number = 0;             // field 2, bytes 1-2 of every request
    std::string Title;
    std::string User;
    std::string Server;
    int Port = 0;
    std::string ScriptVersion;
};

enum class ArgsResult {
    kOk,
    kNoDash,       // the argument does not start with '-'
    kEmpty,        // nothing after the '-'
    kMissing,      // fewer than seven fields
    kBadEscape,    // a '%' that is neither "%25" nor "%2D"
    kBadNumber,    // field 2 or the port is no number of its digits and range
    kTooLong,      // a field over its limit
    kNotEncodable  // a field that is not UTF-8 or has no GBK form
};

ArgsResult ParseCommandLine(const std::string& argument, UpdateArgs* args);

// The field's text with "%25" and "%2D" turned back; false for any other '%'.
bool DecodeField(const std::string& field, std::string* decoded);

}  // namespace upgrader
