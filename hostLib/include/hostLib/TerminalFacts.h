// Facts about this machine that the log-in requests carry.
#pragma once

#include <string>

// Serial number of the first fixed disk (or, when no disk tells one, the machine id). false and
// out unchanged when neither can be read.
bool GetHardDiskSN(std::string& out);
// Hardware address of the first non-loopback network interface, as "XX-XX-XX-XX-XX-XX".
bool GetMACAddress(std::string& out);
// IPv4 address of the first non-loopback interface that is up.
bool GetIPAddress(std::string& out);
