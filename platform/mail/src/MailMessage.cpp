#include "mailKit/MailMessage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <random>

namespace mailKit {
namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// An encoded word has at most 75 characters: 45 bytes give 60 base64 characters, which leaves
// room for "=?gb2312?B?" and "?=".
constexpr size_t kWordBytes = 45;

// The length of the UTF-8 sequence starting at text[at], or 0 when it is not a valid one.
size_t Utf8Length(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    unsigned value = 0;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    return overlong || surrogate || value > 0x10FFFF ? 0 : length;
}

// The code point of a valid sequence.
unsigned CodePoint(const std::string& text, size_t at, size_t length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    if (length == 1) {
        return byte(at);
    }
    unsigned value = byte(at) & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    return value;
}

bool IsControl(unsigned code) {
    return code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0);
}

bool IsPlainAscii(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) {
            return false;
        }
    }
    return true;
}

// Converts whole, or fails: no character is replaced.
bool ConvertStrict(const std::string& utf8, const char* to, std::string& out) {
    iconv_t cd = iconv_open(to, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    out.assign(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* next = out.data();
    size_t outLeft = out.size();
    const size_t done = iconv(cd, &in, &inLeft, &next, &outLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1) || inLeft != 0) {
        return false;
    }
    out.resize(out.size() - outLeft);
    return true;
}

// The text with invalid UTF-8 sequences replaced by U+FFFD.
std::string ValidUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8Length(text, at);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++at;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

// Where the character starting at bytes[at] ends, in the given charset's bytes.
size_t CharEnd(const CharsetText& text, size_t at) {
    if (text.Charset == "gb2312") {
        const bool wide = static_cast<unsigned char>(text.Bytes[at]) >= 0x80;
        return std::min(text.Bytes.size(), at + (wide ? 2 : 1));
    }
    const size_t length = Utf8Length(text.Bytes, at);
    return std::min(text.Bytes.size(), at + (length == 0 ? 1 : length));
}

std::string Base64(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t at = 0;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (; at + 3 <= bytes.size(); at += 3) {
        const unsigned v = (byte(at) << 16) | (byte(at + 1) << 8) | byte(at + 2);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    const size_t rest = bytes.size() - at;
    if (rest > 0) {
        const unsigned v = (byte(at) << 16) | (rest == 2 ? byte(at + 1) << 8 : 0);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += rest == 2 ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace

std::string CleanAddress(const std::string& address) {
    std::string out;
    for (const char c : CleanHeaderText(address)) {
        if (c != '<' && c != '>' && c != ' ' && c != ',' && c != ';' && c != '"') {
            out += c;
        }
    }
    return out;
}

namespace {

std::string DisplayName(const std::string& name) {
    const std::string clean = CleanHeaderText(name);
    if (!IsPlainAscii(clean)) {
        return EncodeHeaderWords(clean);
    }
    std::string quoted = "\"";
    for (const char c : clean) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

std::vector<std::string> SplitRecipients(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    const auto flush = [&] {
        const std::string address = CleanAddress(current);
        if (!address.empty()) {
            out.push_back(address);
        }
        current.clear();
    };
    for (const char c : text) {
        if (c == ',' || c == ';') {
            flush();
        } else {
            current += c;
        }
    }
    flush();
    return out;
}

std::string CleanHeaderText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8Length(text, at);
        if (length == 0) {
            ++at;
            continue;
        }
        if (!IsControl(CodePoint(text, at, length))) {
            out.append(text, at, length);
        }
        at += length;
    }
    return out;
}

CharsetText ChooseCharset(const std::string& utf8) {
    const std::string valid = ValidUtf8(utf8);
    CharsetText text;
    if (ConvertStrict(valid, "GB2312", text.Bytes)) {
        text.Charset = "gb2312";
    } else {
        text.Charset = "utf-8";
        text.Bytes = valid;
    }
    return text;
}

std::string EncodeHeaderWords(const std::string& utf8) {
    const std::string clean = CleanHeaderText(utf8);
    if (IsPlainAscii(clean)) {
        return clean;
    }
    const CharsetText text = ChooseCharset(clean);
    std::string out;
    size_t at = 0;
    while (at < text.Bytes.size()) {
        size_t end = at;
        while (end < text.Bytes.size()) {
            const size_t next = CharEnd(text, end);
            if (next - at > kWordBytes) {
                break;
            }
            end = next;
        }
        if (!out.empty()) {
            out += "\r\n ";
        }
        out += "=?" + text.Charset + "?B?" + Base64(text.Bytes.substr(at, end - at)) + "?=";
        at = end;
    }
    return out;
}

std::string FileNameParameter(const std::string& utf8Name) {
    const std::string clean = CleanHeaderText(utf8Name);
    if (IsPlainAscii(clean) && clean.find_first_of("\"\\") == std::string::npos) {
        return "filename=\"" + clean + "\"";
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "filename*=utf-8''";
    for (const char c : clean) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '.' || byte == '-' ||
                           byte == '_';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

std::string Base64Lines(const std::string& bytes) {
    const std::string encoded = Base64(bytes);
    std::string out;
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (size_t at = 0; at < encoded.size(); at += 76) {
        out.append(encoded, at, 76);
        out += "\r\n";
    }
    return out;
}

std::string ComposeMessage(const MailMessage& message,
                           const std::string& boundary,
                           const std::string& date) {
    std::string to;
    for (const std::string& address : message.To) {
        const std::string clean = CleanAddress(address);
        if (!clean.empty()) {
            to += (to.empty() ? "" : ", ") + ("<" + clean + ">");
        }
    }
    const CharsetText body = ChooseCharset(message.Body);
    std::string out;
    out += "Date: " + CleanHeaderText(date) + "\r\n";
    const std::string name = CleanHeaderText(message.FromName);
    out += "From: " + (name.empty() ? std::string() : DisplayName(name) + " ") + "<" +
           CleanAddress(message.FromAddress) + ">\r\n";
    out += "To: " + to + "\r\n";
    out += "Subject: " + EncodeHeaderWords(message.Subject) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "X-Priority: " + std::to_string(message.Priority) + "\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    out += "\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/plain; charset=" + body.Charset + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    out += Base64Lines(body.Bytes);
    for (const MailAttachment& attachment : message.Attachments) {
        const std::string type = CleanAddress(attachment.ContentType);
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + (type.empty() ? "application/octet-stream" : type) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; " + FileNameParameter(attachment.Name) + "\r\n";
        out += "\r\n";
        out += Base64Lines(attachment.Bytes);
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

std::string MailDateNow() {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const long offset = local.tm_gmtoff / 60;
    char text[64];
    std::snprintf(text, sizeof(text), "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  kDays[local.tm_wday % 7], local.tm_mday, kMonths[local.tm_mon % 12],
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
    return text;
}

std::string MakeBoundary() {
    std::random_device device;
    char text[40];
    std::snprintf(text, sizeof(text), "=_qvmail_%08x%08x", device(), device());
    return text;
}

}  // namespace mailKit
