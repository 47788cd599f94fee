// A network namespace of the test process's own, for suites that set up network devices (the
// delay line of tests/sim) that nobody else may see. The namespace holds only a loopback device,
// which is brought up; every child started afterwards (the simulators) shares it.
//
//   std::string error;
//   ASSERT_TRUE(qvsim::EnterPrivateNetwork(&error)) << error;  // before any thread starts
#pragma once

#include <string>

namespace qvsim {

// Moves the process into a new network namespace: as root directly, otherwise inside a new user
// namespace in which the process is root. Only a single-threaded process can move as a whole, so
// this fails while other threads run. False with the reason.
bool EnterPrivateNetwork(std::string* error);

}  // namespace qvsim
