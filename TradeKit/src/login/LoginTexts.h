// The texts the log-in listener hears from the library itself.
#pragma once

namespace tradeKit {

inline constexpr char kStartAuthenText[] = "开始认证";
inline constexpr char kNoMarketDownServerText[] = "验证通过,但行情下载服务器暂时不能提供服务";
inline constexpr char kNoMarketServerText[] = "验证通过,但行情分发服务器暂时不能提供服务";
inline constexpr char kNoTradeServerText[] = "验证通过,但交易服务器暂时不能提供服务";
inline constexpr char kTradeConnectFailedText[] = "无法连接交易服务器！";
inline constexpr char kGatewayNotSentText[] = "交易认证失败, 原因:\n交易网关连接可能已断开";
inline constexpr char kGatewayFailedText[] = "交易网关无法连接, 原因:\n";
// The market node's refusal of the market log-in starts with this text.
inline constexpr char kMarketAuthenRefusedText[] = "登录行情认证失败:";
inline constexpr char kNoMarketEntryText[] = "登录设置中没有行情认证服务器";
inline constexpr char kMarketAuthUnreachableText[] = "无法连接行情认证服务器";
// A failed strategy query of the last step starts with this text.
inline constexpr char kStrategyQueryFailedText[] = "查询策略失败,原因:";
// The trade data loaded without the capital (its query was refused or lost with the link).
inline constexpr char kCapitalQueryFailedText[] =
    "查询资金失败,原因:交易数据未能加载, 与交易网关的连接可能已断开";
inline constexpr char kLoginDoneText[] = "登录完成";
inline constexpr char kLoginBrokenText[] = "登录过程出现无法处理的错误！";

}  // namespace tradeKit
