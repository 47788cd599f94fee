// What a problem report says about itself: the user, version and client type from the user
// configuration, the mail's subject, the archive's name and the text a trading script left.
#pragma once

#include <ctime>
#include <string>

namespace faultmail {

struct ClientFacts {
    std::string User;
    std::string Version;
    std::string ClientType;
};

// Reads "Account" -> "User" and "Email" -> "Version", "ClientType" of client.cfg (JSON); missing
// or mistyped values, or a file that does not read, stay empty.
ClientFacts LoadClientFacts(const std::string& path);
ClientFacts ClientFactsFromText(const std::string& json);

// "[user][version][type]" (report mode) and "[user][version][交易模型-model]" (script mode); each
// field without CR, LF or any other control character.
std::string ReportSubject(const ClientFacts& facts);
std::string ScriptSubject(const ClientFacts& facts, const std::string& model);

// The user as the part of a file name: separators, quotes, control characters and ".." become
// '_', and it is cut to 64 bytes at a character boundary.
std::string FileNamePart(const std::string& user);

// "user_mmdd_pid.zip" with the user made a plain file-name part.
std::string ArchiveName(const std::string& user, const std::tm& local, unsigned pid);

// A script's base name may name a file only when it holds no '\', '/', ':' and no "..".
bool IsPlainScriptName(const std::string& name);

inline constexpr size_t kScriptTextCap = 1024 * 1024;
inline constexpr char kScriptTextCutNote[] = "\n[报告文本超过 1 MiB，其余部分未附上]";

// The text of the file at path: CR LF read as LF, at most cap bytes (cut at a UTF-8 character
// boundary, followed by kScriptTextCutNote). A missing or unreadable file, or one that is not a
// regular file, gives an empty text.
std::string ReadScriptText(const std::string& path, size_t cap = kScriptTextCap);

}  // namespace faultmail
