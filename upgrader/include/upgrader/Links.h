// The download places behind the choice dialog's entries 1 to 9, opened in the user's browser.
// Only an absolute http or https address with a host opens: the text is parsed strictly, and one
// holding a control character, a blank or anything outside printable ASCII is refused before it is
// parsed. The opening goes through a hook that tests replace (default: QDesktopServices).
#pragma once

#include <functional>
#include <string>

class QUrl;

namespace upgrader {

bool IsOpenableLink(const std::string& link);

// The hook gets the parsed address and says whether it was opened.
using LinkHook = std::function<bool(const QUrl& url)>;

// Replaces the hook; an empty hook restores the browser. Returns the previous hook.
LinkHook SetLinkHook(LinkHook hook);

// False when the link is refused or could not be opened.
bool OpenLink(const std::string& link);

}  // namespace upgrader
