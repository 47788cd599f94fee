#include "upgrader/Links.h"

#include <QDesktopServices>
#include <QUrl>

namespace upgrader {
namespace {

LinkHook& CurrentLinkHook() {
    static LinkHook hook;
    return hook;
}

bool IsPrintableAsciiWithoutBlanks(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsOpenableLink(const std::string& link) {
    if (link.empty() || !IsPrintableAsciiWithoutBlanks(link)) {
        return false;
    }
    const QUrl url(QString::fromLatin1(link.data(), static_cast<qsizetype>(link.size())),
                   QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && !url.isRelative() &&
           (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
           !url.host().isEmpty();
}

LinkHook SetLinkHook(LinkHook hook) {
    LinkHook previous = std::move(CurrentLinkHook());
    CurrentLinkHook() = std::move(hook);
    return previous;
}

bool OpenLink(const std::string& link) {
    if (!IsOpenableLink(link)) {
        return false;
    }
    const QUrl url(QString::fromLatin1(link.data(), static_cast<qsizetype>(link.size())),
                   QUrl::StrictMode);
    return CurrentLinkHook() ? CurrentLinkHook()(url) : QDesktopServices::openUrl(url);
}

}  // namespace upgrader
