// Sends a composed mail to an SMTP server through libcurl.
//
// The password never crosses the network in the clear: TLS comes first, either STARTTLS (required:
// a server that does not offer it gets no password and the send fails) or SMTPS from the first
// byte, and the server's certificate is checked against the system's store or the given CA file.
// Authentication is AUTH LOGIN. The server's reply lines are read from libcurl's incoming header
// lines only; the outgoing ones carry the encoded password and are never kept.
#pragma once

#include <string>

#include "mailKit/MailMessage.h"

namespace mailKit {

enum class MailTls { kStartTls, kSmtps };

struct MailServer {
    std::string Host;
    int Port = 25;
    std::string User;
    std::string Password;
    MailTls Tls = MailTls::kStartTls;
    std::string CaFile;  // empty: the system's store
    long TimeoutSeconds = 120;
};

enum class MailStatus {
    kOk,
    kNoReply,  // no answer from the server: connection, certificate or TLS failure
    kRefused,  // the server answered with a refusal (its last reply line tells)
};

struct MailResult {
    MailStatus Status = MailStatus::kOk;
    int Code = 0;             // libcurl's code
    std::string Description;  // what failed, in words
    std::string LastReply;    // the server's last reply line (without CR LF)
};

MailResult SendMail(const MailServer& server, const MailMessage& message);

}  // namespace mailKit
