#include "mailKit/SmtpConnection.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace mailKit {
namespace {

struct UploadSource {
    const std::string* text = nullptr;
    size_t offset = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* source = static_cast<UploadSource*>(user);
    const size_t room = size * count;
    const size_t left = source->text->size() - source->offset;
    const size_t take = std::min(room, left);
    std::memcpy(buffer, source->text->data() + source->offset, take);
    source->offset += take;
    return take;
}

// The server's reply lines as they came in: the last one, and the last refusal (4xx or 5xx), which
// is what a failure reports; the reply to the QUIT that follows a refusal says nothing.
struct Replies {
    std::string Last;
    std::string LastRefusal;
};

// Only what came in is looked at: the outgoing lines carry the encoded account and password.
int KeepReply(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type != CURLINFO_HEADER_IN) {
        return 0;
    }
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    if (line.empty()) {
        return 0;
    }
    auto* replies = static_cast<Replies*>(user);
    replies->Last = line.substr(0, 512);
    if (line[0] == '4' || line[0] == '5') {
        replies->LastRefusal = replies->Last;
    }
    return 0;
}

// Codes that mean the server never answered the mail dialogue: nothing to connect to, or TLS
// that could not be set up or whose certificate did not verify.
bool IsNoReply(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CRL_BADFILE:
            return true;
        default:
            return false;
    }
}

std::string Describe(CURLcode code, const char* detail) {
    if (code == CURLE_USE_SSL_FAILED) {
        return "the server offers no TLS; the password was not sent";
    }
    if (detail != nullptr && detail[0] != '\0') {
        return detail;
    }
    return curl_easy_strerror(code);
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

MailResult SendMail(const MailServer& server, const MailMessage& message) {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    MailResult result;
    std::unique_ptr<CURL, CurlDeleter> curl(initialised ? curl_easy_init() : nullptr);
    if (!curl) {
        result.Status = MailStatus::kNoReply;
        result.Code = CURLE_FAILED_INIT;
        result.Description = curl_easy_strerror(CURLE_FAILED_INIT);
        return result;
    }
    const bool smtps = server.Tls == MailTls::kSmtps;
    const std::string url = std::string(smtps ? "smtps://" : "smtp://") + server.Host + ":" +
                            std::to_string(server.Port);
    const std::string from = "<" + CleanAddress(message.FromAddress) + ">";
    std::unique_ptr<curl_slist, ListDeleter> recipients;
    for (const std::string& address : message.To) {
        curl_slist* grown =
            curl_slist_append(recipients.get(), ("<" + CleanAddress(address) + ">").c_str());
        if (grown != nullptr) {
            recipients.release();
            recipients.reset(grown);
        }
    }
    const std::string text = ComposeMessage(message, MakeBoundary(), MailDateNow());
    UploadSource source{&text, 0};
    char detail[CURL_ERROR_SIZE] = {};

    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // STARTTLS is required, never optional: without it the log-in would go out in the clear.
    curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!server.CaFile.empty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, server.CaFile.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_USERNAME, server.User.c_str());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, server.Password.c_str());
    curl_easy_setopt(handle, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(text.size()));
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(handle, CURLOPT_READDATA, &source);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);  // feeds the reply lines to KeepReply
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, KeepReply);
    Replies replies;
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &replies);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, server.TimeoutSeconds);

    const CURLcode code = curl_easy_perform(handle);
    if (code == CURLE_OK) {
        return result;
    }
    result.Code = static_cast<int>(code);
    result.Description = Describe(code, detail);
    if (IsNoReply(code)) {
        result.Status = MailStatus::kNoReply;
    } else {
        result.Status = MailStatus::kRefused;
        result.LastReply = replies.LastRefusal.empty() ? replies.Last : replies.LastRefusal;
    }
    return result;
}

}  // namespace mailKit
