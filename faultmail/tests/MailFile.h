// Reading back a mail the SMTP sink kept: its subject (encoded words decoded to UTF-8), its body
// text and its attachment's bytes, and a zip archive's entries.
#pragma once

#include <map>
#include <string>

namespace faultmailtest {

struct MailFile {
    std::string Subject;         // UTF-8
    std::string Body;            // UTF-8
    std::string BodyCharset;     // as declared
    std::string AttachmentName;  // the Content-Disposition parameter as written
    std::string Attachment;      // decoded bytes; empty when none
    bool HasPriority3 = false;
};

MailFile ReadMailFile(const std::string& path);

std::map<std::string, std::string> ReadZipBytes(const std::string& bytes);

std::string ReadWholeFile(const std::string& path);

}  // namespace faultmailtest
