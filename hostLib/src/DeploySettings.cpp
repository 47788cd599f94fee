#include "hostLib/DeploySettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <tuple>

#include "hostLib/AtomicFile.h"
#include "hostLib/CodingConv.h"
#include "qvEngine/Dir.h"
#include "qvEngine/json/JsonFields.h"
#include "qvEngine/json/JsonText.h"

namespace JsonFields = qvEngine::JsonFields;
namespace JsonText = qvEngine::JsonText;
using hostLib::SDeploySettings;
using hostLib::SMailSetting;
using hostLib::SServerSetting;

namespace {

constexpr size_t kMaxFileBytes = 1024 * 1024;

bool IsPort(const int& port) {
    return port >= 0 && port <= 65535;
}

bool IsMailTls(const std::string& tls) {
    return tls == "starttls" || tls == "smtps";
}

// The cipher takes keys of 1 to 256 bytes.
bool IsRc4Key(const std::string& key) {
    return !key.empty() && key.size() <= 256;
}

// Empty means the default; anything else must be a coding that both directions can convert.
bool IsWireEncoding(const std::string& coding) {
    std::string wire;
    std::string back;
    return coding.empty() || (hostLib::CCodingConv::FromUTF8(coding, "{}", wire) &&
                              hostLib::CCodingConv::ToUTF8(coding, wire, back));
}

}  // namespace

// clang-format off
template <>
struct qvEngine::JsonFields::Table<SServerSetting> {
    static constexpr auto kFields = std::make_tuple(
        JsonFields::Field("host", &SServerSetting::Host),
        JsonFields::Field("port", &SServerSetting::Port, IsPort, "is not a port number"));
};

template <>
struct qvEngine::JsonFields::Table<SMailSetting> {
    static constexpr auto kFields = std::make_tuple(
        JsonFields::Field("host",     &SMailSetting::Host),
        JsonFields::Field("port",     &SMailSetting::Port, IsPort, "is not a port number"),
        JsonFields::Field("user",     &SMailSetting::User),
        JsonFields::Field("password", &SMailSetting::Password),
        JsonFields::Field("from",     &SMailSetting::From),
        JsonFields::Field("to",       &SMailSetting::To),
        JsonFields::Field("tls",      &SMailSetting::Tls, IsMailTls, "is neither starttls nor smtps"),
        JsonFields::Field("ca_file",  &SMailSetting::CaFile));
};

template <>
struct qvEngine::JsonFields::Table<SDeploySettings> {
    static constexpr auto kFields = std::make_tuple(
        JsonFields::Field("rc4_key",           &SDeploySettings::Rc4Key, IsRc4Key,
                          "must have 1 to 256 bytes"),
        JsonFields::Field("client_token",      &SDeploySettings::ClientToken),
        JsonFields::Field("admin_access_key",  &SDeploySettings::AdminAccessKey),
        JsonFields::Field("mail",              &SDeploySettings::Mail),
        JsonFields::Field("update_server",     &SDeploySettings::UpdateServer),
        JsonFields::Field("public_ip_server",  &SDeploySettings::PublicIpServer),
        JsonFields::Field("admin_server",      &SDeploySettings::AdminServer),
        JsonFields::Field("update_public_key", &SDeploySettings::UpdatePublicKey),
        JsonFields::Field("wire_encoding",     &SDeploySettings::WireEncoding, IsWireEncoding,
                          "names no coding this system can convert"));
};
// clang-format on

namespace hostLib {

namespace {

EDeployStatus Fail(EDeployStatus status, const std::string& why, std::string* error) {
    if (error) {
        *error = why;
    }
    return status;
}

// Closes the descriptor on every way out.
struct SFile {
    explicit SFile(int descriptor) : fd(descriptor) {}
    ~SFile() {
        if (fd >= 0) {
            close(fd);
        }
    }
    SFile(const SFile&) = delete;
    SFile& operator=(const SFile&) = delete;
    int fd;
};

}  // namespace

std::string DeploySettingsPath() {
    return qvEngine::CDir().ConfigDir + "/deploy.json";
}

Json::Value DeploySettingsToJson(const SDeploySettings& settings) {
    return JsonFields::Write(settings);
}

EDeployStatus LoadDeploySettings(SDeploySettings& settings,
                                 std::string* error,
                                 const std::string& path) {
    const std::string file = path.empty() ? DeploySettingsPath() : path;
    // The file is opened once, without following a link, and what was opened is what is checked
    // and read: it cannot be swapped between the check and the read. Non-blocking, so that a FIFO
    // put in its place cannot stall the start; it is refused below as no regular file.
    const SFile opened(open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (opened.fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return Fail(DEPLOY_MISSING, "no deployment settings at " + file, error);
        }
        if (errno == ELOOP) {
            return Fail(DEPLOY_TOO_OPEN, file + " must be a file of this user with mode 0600",
                        error);
        }
        return Fail(DEPLOY_INVALID, "cannot read " + file, error);
    }
    struct stat st {};
    if (fstat(opened.fd, &st) != 0) {
        return Fail(DEPLOY_INVALID, "cannot read " + file, error);
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        return Fail(DEPLOY_TOO_OPEN, file + " must be a file of this user with mode 0600", error);
    }
    std::string text;
    if (!ReadWholeDescriptor(opened.fd, text, kMaxFileBytes)) {
        return Fail(DEPLOY_INVALID, "cannot read " + file, error);
    }
    Json::Value root;
    std::string why;
    if (!JsonText::Parse(text, &root, &why) || !root.isObject()) {
        return Fail(DEPLOY_INVALID, file + " is not a JSON object", error);
    }
    SDeploySettings read;
    if (!JsonFields::ReadStrict(root, read, &why)) {
        return Fail(DEPLOY_INVALID, file + ": " + why, error);
    }
    if (read.WireEncoding.empty()) {
        read.WireEncoding = SDeploySettings().WireEncoding;
    }
    read.Document = root;
    settings = std::move(read);
    return DEPLOY_OK;
}

}  // namespace hostLib
