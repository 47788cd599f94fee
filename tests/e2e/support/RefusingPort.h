// A loopback port whose connections are refused, for tests of what a link does when nothing
// answers there.
#pragma once

namespace qvsim {

// A loopback TCP port bound by a socket that never listens: a connection to it is refused at once.
// The socket stays open until the program ends, so no other program (a simulator of a test running
// beside this one, say) can take the port while the test relies on the refusal. 0 when no socket
// could be bound.
int RefusingPort();

}  // namespace qvsim
