// The texts of the Windows socket error codes that the links report (the logs name the error by
// its text). Codes are the Windows ones on every platform: the socket kit maps errno to them.
#pragma once

#include <string>

namespace qvNet {

// The text of a code; an unknown code gives "未知错误:<code>".
std::string SocketErrorText(int code);

}  // namespace qvNet
