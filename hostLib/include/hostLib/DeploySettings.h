// The deployment settings: secrets and server addresses that belong to a deployment, never to the
// source code. They live in config/deploy.json, which must be a regular file of the running user
// that neither group nor others may read or write (mode 0600); a more open file is refused, as a
// private key would be.
//
// clang-format off
// {
//   "rc4_key": "...", "client_token": "...", "admin_access_key": "...",
//   "mail": {"host": "...", "port": 465, "user": "...", "password": "...", "from": "...", "to": "...",
//            "tls": "starttls", "ca_file": ""},
//   "update_server": {"host": "...", "port": 0},
//   "public_ip_server": {"host": "...", "port": 6700},
//   "admin_server": {"host": "...", "port": 8888},
//   "update_public_key": "...",
//   "wire_encoding": "GBK"
// }
// clang-format on
//
// Missing keys keep the defaults below; a key of the wrong type is an error, and so are an RC4 key
// the cipher cannot use (it takes 1 to 256 bytes) and a wire encoding that no converter knows.
#pragma once

#include <json/json.h>

#include <string>

namespace hostLib {

struct SServerSetting {
    std::string Host;
    int Port = 0;
};

// The problem-report mail account. "tls" is "starttls" (TLS started on the plain port before the
// log-in) or "smtps" (TLS from the first byte); "ca_file" names the certificates that the server's
// must chain to, empty for the system's store.
struct SMailSetting {
    std::string Host;
    int Port = 25;
    std::string User;
    std::string Password;
    std::string From;
    std::string To;
    std::string Tls = "starttls";
    std::string CaFile;
};

struct SDeploySettings {
    std::string Rc4Key;          // key of the RC4-flagged frames
    std::string ClientToken;     // client token of the authentication
    std::string AdminAccessKey;  // access key of the administration server
    SMailSetting Mail;           // the problem-report mail account
    SServerSetting UpdateServer;
    SServerSetting PublicIpServer{"", 6700};
    SServerSetting AdminServer{"", 8888};  // the administration server's HTTP hub
    std::string UpdatePublicKey;           // public key that signs updates
    std::string WireEncoding = "GBK";
    Json::Value Document;  // the whole file, for settings read elsewhere
};

enum EDeployStatus : int {
    DEPLOY_OK = 0,
    DEPLOY_MISSING = 1,   // no file
    DEPLOY_TOO_OPEN = 2,  // a link, or not a regular file of this user with mode 0600 or stricter
    DEPLOY_INVALID = 3,   // unreadable, not JSON, or a value of the wrong type
};

// qvEngine::CDir().ConfigDir + "/deploy.json".
std::string DeploySettingsPath();

// The file's form of settings (without Document), for the tools and tests that write one.
Json::Value DeploySettingsToJson(const SDeploySettings& settings);

// Reads the settings from path (DeploySettingsPath() when empty). On any status but DEPLOY_OK the
// settings keep their defaults and error says why (it never quotes a value).
EDeployStatus LoadDeploySettings(SDeploySettings& settings,
                                 std::string* error = nullptr,
                                 const std::string& path = std::string());

}  // namespace hostLib
