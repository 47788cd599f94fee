// A plain-text mail with attachments, written as an Internet message (RFC 5322 with MIME).
//
// Texts arrive in UTF-8. The body and the subject go in gb2312 when they convert whole and in
// UTF-8 otherwise, so that nothing the user typed turns into '?'. Header texts lose CR, LF and
// every other control character before they are written, and non-ASCII ones become RFC 2047
// encoded words: no text of the caller can add a header line. An attachment's file name is
// written as an RFC 2231 parameter when it is not plain ASCII.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mailKit {

struct MailAttachment {
    std::string Name;         // the file name the recipient sees (UTF-8)
    std::string ContentType;  // e.g. "application/zip"
    std::string Bytes;        // the content
};

struct MailMessage {
    std::string FromName;     // display name of the sender
    std::string FromAddress;  // address of the sender
    std::vector<std::string> To;
    std::string Subject;
    std::string Body;
    std::vector<MailAttachment> Attachments;
    int Priority = 3;  // written as "X-Priority: N"
};

// The recipient text split at ',' and ';', each address trimmed; empty parts are dropped.
std::vector<std::string> SplitRecipients(const std::string& text);

// An address without what may not stand in one: control characters, blanks, '<', '>', ',', ';'
// and '"'.
std::string CleanAddress(const std::string& address);

// The text without CR, LF, other control characters (C0, DEL, C1) and invalid UTF-8.
std::string CleanHeaderText(const std::string& text);

// "gb2312" when text converts whole to it, otherwise "utf-8"; with the text in that charset.
struct CharsetText {
    std::string Charset;
    std::string Bytes;
};
CharsetText ChooseCharset(const std::string& utf8);

// The header value: the cleaned text as is when it is printable ASCII, otherwise encoded words
// ("=?charset?B?...?=") of at most 75 characters, split between characters, folded with CRLF SP.
std::string EncodeHeaderWords(const std::string& utf8);

// The Content-Disposition parameter of a file name: filename="name" for printable ASCII without
// quotes or backslashes, otherwise filename*=utf-8''percent-encoded.
std::string FileNameParameter(const std::string& utf8Name);

std::string Base64Lines(const std::string& bytes);

// The whole message with CRLF line ends, its parts separated by boundary; date is the Date
// header's value (RFC 5322 form).
std::string ComposeMessage(const MailMessage& message,
                           const std::string& boundary,
                           const std::string& date);

// The current local time in the Date header's form.
std::string MailDateNow();

// A boundary that no base64 text or cleaned header can contain.
std::string MakeBoundary();

}  // namespace mailKit
