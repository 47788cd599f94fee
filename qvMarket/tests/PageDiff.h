// Reads a history page answer both ways, straight from the text and parsed, and tells how the two
// differ. Shared by the unit test and the fuzz target of the text reader.
#pragma once

#include <json/json.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "history/HistoryAnswers.h"
#include "history/KLineHistoryCmds.h"
#include "history/PageText.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/json/JsonText.h"

namespace market::test {

struct SPageDiff {
    bool taken = false;      // the text reader took the text
    std::string difference;  // empty when both ways agree
};

inline std::string DiffBar(const SKLineData& a, const SKLineData& b) {
    if (a.Code != b.Code || a.Time != b.Time || a.TradingDay != b.TradingDay || a.Open != b.Open ||
        a.Close != b.Close || a.High != b.High || a.Low != b.Low || a.AvgPrice != b.AvgPrice ||
        a.Volume != b.Volume || a.Reserved != b.Reserved) {
        return "bar " + a.Code + "@" + std::to_string(a.Time) + " against " + b.Code + "@" +
               std::to_string(b.Time);
    }
    return {};
}

// The instrument of the continuous-contract queries read here.
inline constexpr char kContinuousCode[] = "rb2410";

// Reads text as an answer of code (504 minute page, 505 day page, 50011 continuous days, 50005
// continuous minutes) into lists already holding `held` bars, under cap. A text the reader
// declines must leave its list as it was; a text it takes must parse into an answer of code that
// the parsed reader reads into the same bars and counts.
inline SPageDiff ComparePageReads(std::string_view text, int code, size_t held, size_t cap) {
    namespace jr = qvEngine::JsonRead;
    BarList fast;
    for (size_t i = 0; i < held; ++i) {
        qvEngine::RefPtr<SKLineData> bar = new SKLineData;
        bar->Code = "held";
        fast.push_back(bar);
    }
    BarList slow = fast;
    SPageDiff diff;
    const bool continuous = code == 50011 || code == 50005;
    const std::optional<SPageRead> got =
        continuous ? ReadContinuousText(text, code, kContinuousCode, fast, cap)
                   : ReadPageText(text, code, fast, cap);
    diff.taken = got.has_value();
    if (!got) {
        if (fast.size() != held) {
            diff.difference = "a declined text changed the list";
        }
        return diff;
    }
    Json::Value answer;
    if (!qvEngine::JsonText::Parse(text, &answer)) {
        diff.difference = "a taken text does not parse";
        return diff;
    }
    const Json::Value& state = jr::At(answer, 2);
    if (jr::Int(jr::At(answer, 0), -1) != code ||
        (!continuous && jr::Int(jr::At(state, 0), -1) != kHistoryPage)) {
        diff.difference = "a taken text is no answer of its code";
        return diff;
    }
    const SPageRead want =
        continuous    ? ReadContinuousBars(state, kContinuousCode, code == 50005, slow, cap)
        : code == 504 ? ReadMinutePage(jr::At(state, 1), slow, cap)
                      : ReadDayPage(jr::At(state, 1), slow, cap);
    if (got->added != want.added || got->dropped != want.dropped || got->full != want.full) {
        diff.difference = "counts " + std::to_string(got->added) + "/" +
                          std::to_string(got->dropped) + "/" + std::to_string(got->full) +
                          " against " + std::to_string(want.added) + "/" +
                          std::to_string(want.dropped) + "/" + std::to_string(want.full);
        return diff;
    }
    if (fast.size() != slow.size()) {
        diff.difference = "lists of " + std::to_string(fast.size()) + " and " +
                          std::to_string(slow.size()) + " bars";
        return diff;
    }
    for (size_t i = 0; i < fast.size() && diff.difference.empty(); ++i) {
        diff.difference = DiffBar(*fast[i], *slow[i]);
    }
    return diff;
}

}  // namespace market::test
