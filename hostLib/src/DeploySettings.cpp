#include "hostLib/DeploySettings.h"

#include <sys/stat.h>
#include <unistd.h>

#include "hostLib/AtomicFile.h"
#include "qvEngine/Dir.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/json/JsonText.h"

namespace hostLib {

namespace JsonRead = qvEngine::JsonRead;
namespace JsonText = qvEngine::JsonText;

namespace {

// Reads an optional text member; false when present with another type.
bool ReadText(const Json::Value& object, const char* key, std::string& out, std::string& error) {
    const Json::Value& v = JsonRead::Member(object, key);
    if (v.isNull()) {
        return true;
    }
    if (!v.isString()) {
        error = std::string("\"") + key + "\" is not a text";
        return false;
    }
    out = v.asString();
    return true;
}

bool ReadPort(const Json::Value& object, const char* key, int& out, std::string& error) {
    const Json::Value& v = JsonRead::Member(object, key);
    if (v.isNull()) {
        return true;
    }
    const int port = v.isBool() ? -1 : JsonRead::Int(v, -1);
    if (port < 0 || port > 65535) {
        error = std::string("\"") + key + "\" is not a port number";
        return false;
    }
    out = port;
    return true;
}

bool ReadServer(const Json::Value& root, const char* key, SServerSetting& out, std::string& error) {
    const Json::Value& v = JsonRead::Member(root, key);
    if (v.isNull()) {
        return true;
    }
    if (!v.isObject()) {
        error = std::string("\"") + key + "\" is not an object";
        return false;
    }
    return ReadText(v, "host", out.Host, error) && ReadPort(v, "port", out.Port, error);
}

bool ReadMail(const Json::Value& root, SMailSetting& out, std::string& error) {
    const Json::Value& v = JsonRead::Member(root, "mail");
    if (v.isNull()) {
        return true;
    }
    if (!v.isObject()) {
        error = "\"mail\" is not an object";
        return false;
    }
    return ReadText(v, "host", out.Host, error) && ReadPort(v, "port", out.Port, error) &&
           ReadText(v, "user", out.User, error) && ReadText(v, "password", out.Password, error) &&
           ReadText(v, "from", out.From, error) && ReadText(v, "to", out.To, error);
}

EDeployStatus Fail(EDeployStatus status, const std::string& why, std::string* error) {
    if (error) {
        *error = why;
    }
    return status;
}

}  // namespace

std::string DeploySettingsPath() {
    return qvEngine::CDir().ConfigDir + "/deploy.json";
}

EDeployStatus LoadDeploySettings(SDeploySettings& settings,
                                 std::string* error,
                                 const std::string& path) {
    const std::string file = path.empty() ? DeploySettingsPath() : path;
    struct stat st {};
    if (lstat(file.c_str(), &st) != 0) {
        return Fail(DEPLOY_MISSING, "no deployment settings at " + file, error);
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        return Fail(DEPLOY_TOO_OPEN, file + " must be a file of this user with mode 0600", error);
    }
    std::string text;
    if (!ReadWholeFile(file, text, 1024 * 1024)) {
        return Fail(DEPLOY_INVALID, "cannot read " + file, error);
    }
    Json::Value root;
    std::string why;
    if (!JsonText::Parse(text, &root, &why) || !root.isObject()) {
        return Fail(DEPLOY_INVALID, file + " is not a JSON object", error);
    }
    SDeploySettings read;
    if (!ReadText(root, "rc4_key", read.Rc4Key, why) ||
        !ReadText(root, "client_token", read.ClientToken, why) ||
        !ReadText(root, "admin_access_key", read.AdminAccessKey, why) ||
        !ReadMail(root, read.Mail, why) ||
        !ReadServer(root, "update_server", read.UpdateServer, why) ||
        !ReadServer(root, "public_ip_server", read.PublicIpServer, why) ||
        !ReadText(root, "update_public_key", read.UpdatePublicKey, why) ||
        !ReadText(root, "wire_encoding", read.WireEncoding, why)) {
        return Fail(DEPLOY_INVALID, file + ": " + why, error);
    }
    if (read.WireEncoding.empty()) {
        read.WireEncoding = "GBK";
    }
    read.Document = root;
    settings = std::move(read);
    return DEPLOY_OK;
}

}  // namespace hostLib
