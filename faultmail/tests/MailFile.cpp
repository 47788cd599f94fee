#include "MailFile.h"

#include <archive.h>
#include <archive_entry.h>
#include <iconv.h>

#include <fstream>
#include <sstream>

#include "Base64Decode.h"

namespace faultmailtest {
namespace {

using mailKitTest::FromBase64;

std::string ToUtf8(const std::string& charset, const std::string& bytes) {
    if (charset == "utf-8") {
        return bytes;
    }
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    std::string out(bytes.size() * 3 + 8, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* next = out.data();
    size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &next, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

std::string DecodeHeader(const std::string& value) {
    if (value.find("=?") == std::string::npos) {
        return value;
    }
    std::string out;
    for (size_t at = value.find("=?"), end = 0; at != std::string::npos;
         at = value.find("=?", end + 2)) {
        const size_t q1 = value.find('?', at + 2);
        end = value.find("?=", q1 + 3);
        out += ToUtf8(value.substr(at + 2, q1 - at - 2),
                      FromBase64(value.substr(q1 + 3, end - q1 - 3)));
    }
    return out;
}

// The value of a header in the block (folded lines joined).
std::string HeaderValue(const std::string& block, const std::string& name) {
    const size_t at = block.find(name + ": ");
    if (at == std::string::npos) {
        return {};
    }
    size_t end = block.find("\r\n", at);
    while (end != std::string::npos && end + 2 < block.size() && block[end + 2] == ' ') {
        end = block.find("\r\n", end + 2);
    }
    return block.substr(at + name.size() + 2, end - at - name.size() - 2);
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

MailFile ReadMailFile(const std::string& path) {
    const std::string text = ReadWholeFile(path);
    MailFile mail;
    const std::string header = text.substr(0, text.find("\r\n\r\n") + 2);
    mail.Subject = DecodeHeader(HeaderValue(header, "Subject"));
    mail.HasPriority3 = header.find("\r\nX-Priority: 3\r\n") != std::string::npos;
    const std::string boundary =
        "--" + HeaderValue(header, "Content-Type")
                   .substr(HeaderValue(header, "Content-Type").find('"') + 1);
    const std::string marker = boundary.substr(0, boundary.size() - 1);  // without the last quote
    for (size_t at = text.find(marker); at != std::string::npos;) {
        const size_t next = text.find(marker, at + marker.size());
        if (next == std::string::npos) {
            break;
        }
        const std::string part = text.substr(at + marker.size(), next - at - marker.size());
        const size_t split = part.find("\r\n\r\n");
        const std::string partHeader = part.substr(0, split + 2);
        const std::string content = FromBase64(part.substr(split + 4));
        const std::string type = HeaderValue(partHeader, "Content-Type");
        if (type.rfind("text/plain", 0) == 0) {
            mail.BodyCharset = type.substr(type.find("charset=") + 8);
            mail.Body = ToUtf8(mail.BodyCharset, content);
        } else {
            const std::string disposition = HeaderValue(partHeader, "Content-Disposition");
            mail.AttachmentName = disposition.substr(disposition.find("; ") + 2);
            mail.Attachment = content;
        }
        at = next;
    }
    return mail;
}

std::map<std::string, std::string> ReadZipBytes(const std::string& bytes) {
    std::map<std::string, std::string> entries;
    archive* zip = archive_read_new();
    archive_read_support_format_zip(zip);
    if (archive_read_open_memory(zip, bytes.data(), bytes.size()) == ARCHIVE_OK) {
        archive_entry* entry = nullptr;
        while (archive_read_next_header(zip, &entry) == ARCHIVE_OK) {
            std::string data;
            char buffer[4096];
            la_ssize_t got = 0;
            while ((got = archive_read_data(zip, buffer, sizeof(buffer))) > 0) {
                data.append(buffer, static_cast<size_t>(got));
            }
            entries[archive_entry_pathname(entry)] = data;
        }
    }
    archive_read_free(zip);
    return entries;
}

}  // namespace faultmailtest
