// The prompt texts of order returns and of the library's data synchronisation.
#pragma once

#include <string>

struct RtnSubmit;

namespace tradeKit {

// The prompt for an order return (a refused cancellation, or a return the trader node could not
// apply); empty when the return needs none.
std::string ReturnPromptText(const RtnSubmit& rtn);

// Appended to a loading failure's text.
inline constexpr const char kSyncAdvice[] = "\n\n请再次同步数据或重新登录，若仍有问题请联系客服！";

}  // namespace tradeKit
