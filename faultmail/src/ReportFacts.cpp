#include "ReportFacts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "hostLib/XJson.h"
#include "mailKit/MailMessage.h"
#include "qvEngine/json/JsonText.h"

namespace faultmail {
namespace {

ClientFacts FactsOf(const XJson::Value& root) {
    ClientFacts facts;
    if (root.has("Account")) {
        facts.User = root["Account"]["User"].asString();
    }
    const XJson::Value email = root["Email"];
    if (email.isObject()) {
        facts.Version = email["Version"].asString();
        facts.ClientType = email["ClientType"].asString();
    }
    return facts;
}

std::string Field(const std::string& text) {
    return mailKit::CleanHeaderText(text);
}

// The length of a cut at most limit bytes long that ends on a UTF-8 character boundary.
size_t Utf8Cut(const std::string& text, size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return cut;
}

}  // namespace

ClientFacts LoadClientFacts(const std::string& path) {
    XJson::Value root;
    return open2xjson(path, root) ? FactsOf(root) : ClientFacts{};
}

ClientFacts ClientFactsFromText(const std::string& json) {
    Json::Value root;
    if (!qvEngine::JsonText::Parse(json, &root, nullptr)) {
        return {};
    }
    return FactsOf(XJson::Value(root));
}

std::string ReportSubject(const ClientFacts& facts) {
    return "[" + Field(facts.User) + "][" + Field(facts.Version) + "][" + Field(facts.ClientType) +
           "]";
}

std::string ScriptSubject(const ClientFacts& facts, const std::string& model) {
    return "[" + Field(facts.User) + "][" + Field(facts.Version) + "][交易模型-" + Field(model) +
           "]";
}

std::string FileNamePart(const std::string& user) {
    std::string out;
    for (const char c : mailKit::CleanHeaderText(user)) {
        const bool unsafe = c == '/' || c == '\\' || c == ':' || c == '"' || c == '\'' ||
                            c == '`' || c == '*' || c == '?' || c == '<' || c == '>' || c == '|';
        out += unsafe ? '_' : c;
    }
    for (size_t at = out.find(".."); at != std::string::npos; at = out.find("..", at)) {
        out[at] = '_';
    }
    out.resize(Utf8Cut(out, 64));
    return out;
}

std::string ArchiveName(const std::string& user, const std::tm& local, unsigned pid) {
    char date[8];
    std::snprintf(date, sizeof(date), "%02d%02d", (local.tm_mon % 12) + 1, local.tm_mday % 32);
    return FileNamePart(user) + "_" + date + "_" + std::to_string(pid) + ".zip";
}

bool IsPlainScriptName(const std::string& name) {
    return !name.empty() && name.find_first_of("\\/:") == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

std::string ReadScriptText(const std::string& path, size_t cap) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return {};
    }
    struct stat info {};
    std::string raw;
    bool more = false;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // One byte past the cap tells whether the text goes on; a CR LF pair at the edge needs
        // its LF too.
        raw.resize(cap + 2);
        size_t got = 0;
        while (got < raw.size()) {
            const ssize_t n = read(fd, raw.data() + got, raw.size() - got);
            if (n <= 0) {
                break;
            }
            got += static_cast<size_t>(n);
        }
        raw.resize(got);
        char next = 0;
        more = got == cap + 2 && read(fd, &next, 1) == 1;
    }
    close(fd);
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') {
            continue;
        }
        text += raw[i];
    }
    if (text.size() <= cap && !more) {
        return text;
    }
    text.resize(Utf8Cut(text, cap));
    return text + kScriptTextCutNote;
}

}  // namespace faultmail
