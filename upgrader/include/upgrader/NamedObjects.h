// The named objects the upgrader shares with the clients of its user (procKit's lock files and
// local sockets, with the client's names):
//   "Morvenia_Varnix2_update"  its own lock, held exclusively until it exits, and its socket,
//                              where "close" stands for the window's close request;
//   "Morvenia_Varnix2.<pid>"   each running client's socket, told "script-updated" when a new
//                              trading script is in place.
#pragma once

#include <string>

namespace upgrader {

inline constexpr char kUpgraderName[] = "Morvenia_Varnix2_update";
inline constexpr char kClientName[] = "Morvenia_Varnix2";
inline constexpr char kCloseMessage[] = "close";
inline constexpr char kScriptUpdatedMessage[] = "script-updated";

// Sends "script-updated" to every client socket in the runtime folder; the number of clients that
// heard it.
int AnnounceScriptUpdated();

// True for "Morvenia_Varnix2.<pid>.sock".
bool IsClientSocketName(const std::string& name);

}  // namespace upgrader
