// Folders and files that belong to the running user alone (logs, settings, the local store).
//
// They are created private: a folder with mode 0700 and a file with 0600 from the start, whatever
// the umask is (a umask can only take bits away, and a stricter one would leave the owner without
// the right to write; the mode is set to exactly that on the created object afterwards). Nothing
// is ever created open and narrowed later.
#pragma once

#include <string>

namespace qvEngine {

// Creates folder and its missing parents, each with mode 0700. Folders that exist keep their
// mode. True when folder is a folder afterwards.
bool MakePrivateFolders(const std::string& folder);

// Opens path with flags (O_CREAT included when it may be created), a new file with mode 0600; an
// existing file of this user is narrowed to 0600. Links are not followed. The descriptor, or -1
// with errno set.
int OpenPrivateFile(const std::string& path, int flags);

}  // namespace qvEngine
