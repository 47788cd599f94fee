#include "upgrader/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cerrno>

namespace upgrader {
namespace {

constexpr size_t kMaxFileBytes = 1024 * 1024;

bool ReadAll(int fd, std::string* text) {
    char buffer[8192];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        text->append(buffer, static_cast<size_t>(got));
        if (text->size() > kMaxFileBytes) {
            return false;
        }
    }
}

SettingsResult Parse(const std::string& text, UpdateSettings* settings) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(text.data(), static_cast<qsizetype>(text.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return SettingsResult::kInvalid;
    }
    const QJsonObject root = document.object();
    UpdateSettings read;
    const QJsonValue key = root.value(QStringLiteral("update_public_key"));
    if (key.isString()) {
        const auto decoded = QByteArray::fromBase64Encoding(
            key.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() != static_cast<qsizetype>(kPublicKeySize)) {
            return SettingsResult::kInvalid;
        }
        std::copy(decoded.decoded.begin(), decoded.decoded.end(), read.Key.begin());
        read.HasKey = true;
    } else if (!key.isUndefined() && !key.isNull()) {
        return SettingsResult::kInvalid;
    }
    const QJsonValue cap = root.value(QStringLiteral("update_installer_max_bytes"));
    if (cap.isDouble()) {
        const double bytes = cap.toDouble();
        if (bytes < 1 || bytes > 2147483647.0 ||
            bytes != static_cast<double>(static_cast<int64_t>(bytes))) {
            return SettingsResult::kInvalid;
        }
        read.InstallerCap = static_cast<int64_t>(bytes);
    } else if (!cap.isUndefined() && !cap.isNull()) {
        return SettingsResult::kInvalid;
    }
    *settings = read;
    return SettingsResult::kOk;
}

}  // namespace

SettingsResult ReadUpdateSettings(const std::string& path, UpdateSettings* settings) {
    *settings = UpdateSettings();
    // Opened once without following a link and without blocking on a FIFO; what was opened is
    // what is checked and read.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return SettingsResult::kMissing;
        }
        return errno == ELOOP ? SettingsResult::kTooOpen : SettingsResult::kInvalid;
    }
    struct stat info {};
    SettingsResult result = SettingsResult::kInvalid;
    std::string text;
    if (fstat(fd, &info) != 0) {
        result = SettingsResult::kInvalid;
    } else if (!S_ISREG(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
        result = SettingsResult::kTooOpen;
    } else if (ReadAll(fd, &text)) {
        result = Parse(text, settings);
    }
    close(fd);
    return result;
}

}  // namespace upgrader
