// The bar-history commands on the market-download link: day bars (505), minute bars (504) and the
// continuous-contract day (50011) and minute (50005) bars.
//
// Each registers as a user of the market-download link when made and leaves it once it can no
// longer hear from it. Day and minute answers come in pages ([code, id, [10003, items]]) until an
// answer with another status ends the query; continuous-contract answers come whole. A finished
// query hands its bars to the node's DispatchKdata (the series of its key and the broadcast
// observers) unless it is observer-only, and to its own IKdataObserver observers; every end, failed
// or not, reaches both with its failure flag.
//
// A query ends as failed (SKLineResult::Failed = 1, with the bars received so far) when its link
// closes, when no answer comes within the command manager's time-out, when the server pages beyond
// its cap (kMaxBars), or when kMaxIdlePages pages in a row bring no bar: a server that never sends
// its last page neither grows memory without bound nor holds the command forever (each page
// restarts the time-out, so empty pages alone would hold it).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "history/HistoryAnswers.h"
#include "hostLib/Command.h"
#include "qvEngine/PnPNetUser.h"

namespace market {

// The request codes of the bar-history queries: day and minute bars, and those of continuous
// contracts.
inline constexpr int kDayCode = 505;
inline constexpr int kMinuteCode = 504;
inline constexpr int kContDayCode = 50011;
inline constexpr int kContMinuteCode = 50005;

// Status of an answer page; any other status ends the query. 10004 carries the date of the data.
inline constexpr int kHistoryPage = 10003;
inline constexpr int kHistoryDated = 10004;

class CKLineHistoryCmd : public hostLib::ICommand, public IPnPNetUser {
public:
    // Bars one query may collect (about 3 years of minute bars of a night-session instrument).
    static constexpr size_t kMaxBars = 400000;
    // Pages in a row without a bar after which the server is taken to make no progress.
    static constexpr unsigned kMaxIdlePages = 1000;

    CKLineHistoryCmd(int code, SKLineKey key, int from, int to, int mode);
    ~CKLineHistoryCmd() override;

    std::string GetDescription() override { return {}; }
    void GetCmdPath(unsigned& msgType, unsigned& link) override;
    ECMDRetCode SendOut() override;
    void OnNoAnswer(hostLib::ECmdEnd how, const std::string& text) override;
    // The download link closed: the bars so far go out as failed and the command is withdrawn.
    void OnLinkClosed() override;

    // Lowers the cap of this query (tests).
    void SetMaxBars(size_t cap) { max_bars_ = cap; }
    // The result goes to the command's own observers only.
    void SetObserverOnly(bool only) { observer_only_ = only; }
    const BarList& Bars() const { return bars_; }
    bool Ended() const { return ended_; }

protected:
    // Ends the query once: dispatches unless observer-only (always when failed), then tells the
    // IKdataObserver observers, failed or not (TellKdata).
    void Finish(SKLineResult result);
    SKLineResult Result(int failed) const;
    // Counts the drops of a read page and returns 1; once the cap is reached or too many pages in
    // a row brought nothing, logs under tag, ends the query with capped and returns 2.
    int TakePage(const SPageRead& read, const char* tag, const SKLineResult& capped);
    // The header of 505 and 504: [session id, investor id, session key, MAC address, disk serial].
    static Json::Value SessionHeader();
    void LeaveLink();

    const int code_;
    const SKLineKey key_;
    const int from_;
    const int to_;
    const int mode_;
    BarList bars_;
    size_t max_bars_ = kMaxBars;
    uint64_t dropped_ = 0;
    unsigned idle_pages_ = 0;  // pages in a row without a bar
    bool observer_only_ = false;
    bool ended_ = false;
    bool joined_ = false;
};

class CQryDayDataCmd : public CKLineHistoryCmd {
public:
    CQryDayDataCmd(SKLineKey key, int fromDay, int toDay);
    int ProcessFeedback(Json::Value& answer) override;
    // A page of the plain shape (PageText.h) is read from the text.
    int ProcessFeedbackText(std::string_view text) override;
    void BuildRequest() override;

private:
    // A subscribed instrument without a pre-settlement price takes the average of the last bar
    // before the trading day.
    void FillPreSettlement();
};

// Mode 0: trading days From..To; 1: From and an offset To; 2: the minutes between two time values
// of one day; 3: the one trading day From.
class CQryMinDataCmd : public CKLineHistoryCmd {
public:
    CQryMinDataCmd(SKLineKey key, int from, int to, int mode);
    int ProcessFeedback(Json::Value& answer) override;
    // A page of the plain shape (PageText.h) is read from the text.
    int ProcessFeedbackText(std::string_view text) override;
    void BuildRequest() override;

private:
    std::string RangeText() const;
    SKLineResult MinuteResult(int failed) const;
};

// Continuous-contract bars of a day range (minute = false) or of one day.
class CQryMonthContkCmd : public CKLineHistoryCmd {
public:
    CQryMonthContkCmd(bool minute, SKLineKey key, int from, int to);
    int ProcessFeedback(Json::Value& answer) override;
    // An answer of the plain shape (PageText.h) is read from the text.
    int ProcessFeedbackText(std::string_view text) override;
    void BuildRequest() override;

private:
    // The answer's bars were read: the query ends with them.
    int Complete(const SPageRead& read);

    bool minute_;
};

}  // namespace market
