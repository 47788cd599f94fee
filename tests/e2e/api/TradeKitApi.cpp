#include "TradeKitApi.h"

#include <arpa/inet.h>

#include <algorithm>

#include "BrokerSession.h"
#include "ChildProcess.h"
#include "LoopWait.h"
#include "qvEngine/json/JsonText.h"

namespace qvsim {

TradeKitApiSuite* TradeKitApiSuite::current_ = nullptr;

size_t SyncRecorder::Count(int kind) const {
    return static_cast<size_t>(std::count(kinds.begin(), kinds.end(), kind));
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

Json::Value ReadOrderBook(const std::string& path, int investor) {
    Json::Value books;
    if (!qvEngine::JsonText::Parse(ReadWholeFile(path), &books) || !books.isObject() ||
        !books[std::to_string(investor)].isObject()) {
        return Json::Value(Json::objectValue);
    }
    return books[std::to_string(investor)];
}

void TradeKitApiSuite::SetUp() {
    TradeKitSuite::SetUp();
    current_ = this;
    tradeKit::SetErrorPromptCallback(&TradeKitApiSuite::OnErrorPrompt);
    tradeKit::SetOrderConfirmCallback(&TradeKitApiSuite::OnOrderConfirm);
}

void TradeKitApiSuite::TearDown() {
    TradeKitSuite::TearDown();
    tradeKit::SetErrorPromptCallback(nullptr);
    tradeKit::SetOrderConfirmCallback(nullptr);
    current_ = nullptr;
}

void TradeKitApiSuite::OnErrorPrompt(const char* text) {
    if (current_ != nullptr) {
        current_->errors_.emplace_back(text != nullptr ? text : "");
    }
}

unsigned long TradeKitApiSuite::OnOrderConfirm(tradeKit::CConfirmContent& content) {
    if (current_ == nullptr) {
        return 1;
    }
    current_->confirms_.push_back(content);
    return current_->confirmAnswer_;
}

void TradeKitApiSuite::StartAndLogIn() {
    ASSERT_NO_FATAL_FAILURE(StartBroker());
    ASSERT_NO_FATAL_FAILURE(Init());
    ASSERT_NO_FATAL_FAILURE(LogIn(login_));
}

namespace {

// The listener heard the log-in complete.
bool Completed(const LoginRecorder& listener) {
    return std::any_of(listener.notes.begin(), listener.notes.end(), [](const SLoginNote& note) {
        return note.State == tradeKit::LOGIN_NOTE_DONE;
    });
}

}  // namespace

void TradeKitApiSuite::LogIn(LoginRecorder& listener) {
    ASSERT_EQ(tradeKit::LoginServer("e2e_investor", "e2e-password", 0, 0, &listener), 1);
    ASSERT_TRUE(RunLoopUntil([&] { return listener.Ended(); }, std::chrono::seconds(30)))
        << testing::PrintToString(listener.notes) << broker_->Stderr();
    ASSERT_TRUE(Completed(listener)) << testing::PrintToString(listener.notes);
    ASSERT_NE(tradeKit::UserId(), 0);
}

void TradeKitApiSuite::UseGatewayBesideBroker(const std::vector<std::string>& gatewayArgs,
                                              const std::vector<std::string>& queryArgs) {
    const std::string sessions = broker_->RunFile("sessions.jsonl");
    std::vector<std::string> args = {"--rc4-key-file",        broker_->SecretFile("rc4_key"),
                                     "--session-file",        sessions,
                                     "--account-server-file", broker_->RunFile("account_server"),
                                     "--book-file",           BesideBookFile(),
                                     "--push-file",           BesidePushFile()};
    args.insert(args.end(), gatewayArgs.begin(), gatewayArgs.end());
    besideGateway_ = StartSim("trade_gateway.py", args);
    ASSERT_TRUE(besideGateway_);
    std::string queryServer = broker_->Address("query");
    if (!queryArgs.empty()) {
        std::vector<std::string> query = {"--rc4-key-file", broker_->SecretFile("rc4_key"),
                                          "--session-file", sessions,
                                          "--book-file",    BesideBookFile()};
        query.insert(query.end(), queryArgs.begin(), queryArgs.end());
        besideQuery_ = StartSim("query_server.py", query);
        ASSERT_TRUE(besideQuery_);
        queryServer = "127.0.0.1:" + std::to_string(besideQuery_->Port());
    }
    besideAuth_ =
        StartSim("auth_server.py",
                 {"--rc4-key-file", broker_->SecretFile("rc4_key"), "--token-file",
                  broker_->SecretFile("client_token"), "--session-file", sessions, "--trade-server",
                  "127.0.0.1:" + std::to_string(besideGateway_->Port()), "--query-server",
                  queryServer, "--market-server", broker_->Address("market"),
                  "--market-down-server", broker_->Address("market_down")});
    ASSERT_TRUE(besideAuth_);
    UseServer("Trade", besideAuth_->Port());
}

Json::Value TradeKitApiSuite::OrderObject(int direction,
                                          const std::string& instrument,
                                          int volume,
                                          int64_t price) {
    Json::Value order(Json::objectValue);
    order["direction"] = direction;
    order["instrument_id"] = instrument;
    order["hedge_flag"] = 0;
    order["volume"] = volume;
    order["price"] = static_cast<Json::Int64>(price);
    return order;
}

const tradeKit::Position* TradeKitApiSuite::FindPosition(const std::string& instrument,
                                                         int isSell) {
    tradeKit::GetPositions(tradeKit::UserId(), positions_);
    for (const tradeKit::Position& position : positions_) {
        if (position.InstrumentId == instrument && position.IsSell == isSell) {
            return &position;
        }
    }
    return nullptr;
}

}  // namespace qvsim
