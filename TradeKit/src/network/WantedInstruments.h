// The real-time market link connected: every instrument the library wants goes to the server again
// at once (a subscription made while no link existed never left the client).
#pragma once

namespace tradeKit {

void ResendWantedInstruments();

}  // namespace tradeKit
