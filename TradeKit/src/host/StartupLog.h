// The lines the library writes into the logs at start: one banner per log, then the program's
// version and the machine's description in the event log.
#pragma once

namespace tradeKit {

void WriteLogBanners();
// Asks the client-base node for the version, memory, processor and OS texts (the version stays
// "1.0.0.0" without it) and writes the five description lines.
void WriteMachineLines();

}  // namespace tradeKit
