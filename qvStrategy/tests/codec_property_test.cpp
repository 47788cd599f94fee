// decode(encode(r)) is r as the wire keeps it, for random records of every writable kind, and
// decode, encode, decode comes back to the same record.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "CodecHelpers.h"
#include "StrategyDump.h"
#include "StrategyWorld.h"
#include "qvEngine/records/StopLegPairs.h"

namespace {

using namespace qvEngine;
using strategy_test::Decode;
using strategy_test::Dump;
using strategy_test::Encode;

constexpr int kSid = 41;
const int kWritableKinds[] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

class Random {
public:
    explicit Random(uint64_t seed) : engine_(seed) {}

    int64_t Between(int64_t low, int64_t high) {
        return std::uniform_int_distribution<int64_t>(low, high)(engine_);
    }
    bool Coin() { return Between(0, 1) == 1; }
    // Any 64-bit value, the edges often.
    int64_t Amount() {
        static const int64_t edges[] = {0, 1, -1, INT64_MAX, INT64_MIN, INT32_MAX, INT32_MIN};
        if (Between(0, 3) == 0) {
            return edges[Between(0, std::size(edges) - 1)];
        }
        return Between(INT64_MIN, INT64_MAX);
    }
    uint32_t Unsigned() { return static_cast<uint32_t>(Between(0, UINT32_MAX)); }
    int Int() { return static_cast<int>(Between(INT32_MIN, INT32_MAX)); }
    double Rate() { return std::uniform_real_distribution<double>(-2.0, 2.0)(engine_); }
    std::string Text() {
        static const char* const texts[] = {"", "L1", "中文号", "a\"b\\c"};
        return texts[Between(0, std::size(texts) - 1)];
    }
    SExePrice Price() {
        const int kind = static_cast<int>(Between(PK_MARKET, PK_SAME_SIDE_CHASE));
        // Level counts are read as ints.
        const int64_t value = kind == PK_LIMIT ? Amount() : Between(INT32_MIN, INT32_MAX);
        return SExePrice(kind, value);
    }
    SPos Pos() {
        static const char* const codes[] = {"rb2410", "i2409", "unknown"};
        return SPos(codes[Between(0, 2)], static_cast<int>(Between(-1, 1)),
                    static_cast<int>(Between(0, 2)), Coin() ? AIM_SPECULATION : AIM_HEDGE);
    }
    WinlossStrategy* Leg() {
        WinlossStrategy* leg = new WinlossStrategy;
        leg->Type = static_cast<int>(Between(0, 1));
        leg->Mode = leg->Type == 0 ? Between(1, 3) : Amount();
        leg->Value = leg->Type == 0 && leg->Mode == 3 ? RateToBits(Rate()) : Amount();
        leg->PriceSource = Price();
        leg->Triggered = static_cast<int>(Between(0, 1));
        leg->PeakPrice = Amount();
        leg->PeakState = static_cast<int>(Between(1, 4));
        return leg;
    }

private:
    std::mt19937_64 engine_;
};

RefPtr<StrategyParam> RandomParam(int type, Random& r) {
    switch (type) {
        case 1: {
            auto* p = new TimeStrategyParam;
            p->Seconds = r.Unsigned();
            return p;
        }
        case 3:
        case 4: {
            auto* p = new WinLoseParam;
            p->Pos = r.Pos();
            p->LocalId = r.Text();
            p->Mode = static_cast<uint32_t>(r.Between(0, 4));
            p->Value = r.Amount();
            p->Percent = r.Rate();
            p->ExePrice = r.Price();
            return p;
        }
        case 5: {
            auto* p = new EquityLoseParam;
            p->LoseRate = r.Rate();
            return p;
        }
        case 6: {
            auto* p = new EquityTotalParam;
            p->LoseRate = r.Rate();
            return p;
        }
        case 7:
        case 8: {
            auto* p = new TraceParam;
            p->Pos = r.Pos();
            p->LocalId = r.Text();
            p->StartPoint = r.Amount();
            p->PullbackPoint = r.Amount();
            p->ExePrice = r.Price();
            p->PullbackEnabled = static_cast<int>(r.Between(0, 2));
            p->SetMarket(r.Amount(), r.Unsigned());
            return p;
        }
        case 9: {
            auto* p = new AdminLoseParam;
            p->LoseLimit = r.Amount();
            return p;
        }
        case 10:
        case 11: {
            auto* p = new SysTraceParam;
            p->StartPoint = r.Amount();
            p->PullbackPoint = r.Amount();
            return p;
        }
        case 12: {
            auto* p = new AbsEquityParam;
            p->MinFunds = r.Amount();
            return p;
        }
        case 13: {
            auto* p = new PrefillParam;
            p->LocalId = r.Text();
            p->TriggerKind = static_cast<uint32_t>(r.Between(0, 1));
            p->ExecutedAt = r.Unsigned();
            p->TriggerArg = r.Int();
            p->Compare = r.Coin() ? PrefillParam::kAbove : PrefillParam::kBelow;
            p->TriggerPrice = r.Amount();
            p->InstrumentId = r.Text();
            // Open and close often: a close reads the direction the other way round.
            p->OffsetFlag =
                static_cast<uint32_t>(r.Coin() ? r.Between(1, 2) : r.Between(0, INT32_MAX));
            p->IsSell = static_cast<uint32_t>(r.Between(0, 2));
            p->HedgeFlag = r.Unsigned();
            p->PosType = r.Unsigned();
            p->Volume = r.Unsigned();
            p->Price = r.Price();
            p->TakeProfitLeg = r.Coin() ? r.Leg() : nullptr;
            p->StopLossLeg = r.Coin() ? r.Leg() : nullptr;
            return p;
        }
        case 14: {
            auto* p = new TraceprofitParam;
            p->StartProfit = r.Amount();
            p->PullbackProfit = r.Amount();
            p->Seconds = r.Unsigned();
            return p;
        }
        default: {
            auto* p = new EntryLimtParam;
            p->Count = r.Unsigned();
            return p;
        }
    }
}

RefPtr<SStrategyInfo> RandomInfo(int type, Random& r) {
    RefPtr<SStrategyInfo> info = new SStrategyInfo;
    info->Uid = r.Int();
    info->Sid = r.Int();
    info->Type = type;
    info->Action = r.Coin() ? -1 : static_cast<int>(r.Between(0, INT32_MAX));
    info->ActionParam = r.Coin() ? -1 : r.Int();
    info->UsrDef = static_cast<int>(r.Between(0, 2));
    info->Enable = static_cast<int>(r.Between(0, 2));
    info->Visible = static_cast<int>(r.Between(0, 2));
    info->Editable = static_cast<int>(r.Between(0, 2));
    info->Deleting = static_cast<int>(r.Between(0, 1));
    info->Param = RandomParam(type, r);
    return info;
}

int64_t Abs(int64_t v) {
    return v == INT64_MIN ? INT64_MAX : v < 0 ? -v : v;
}

SExePrice NormalPrice(const SExePrice& p) {
    switch (p.Kind) {
        case PK_MARKET:
            return SExePrice(PK_MARKET, 0);
        case PK_COUNTERPARTY:
            return SExePrice(PK_CHASE, 1);
        case PK_SAME_SIDE:
            return SExePrice(PK_SAME_SIDE_CHASE, 1);
        default:
            return p;
    }
}

void NormalPos(SPos& pos) {
    pos.Direction = pos.Direction != TD_SELL ? TD_BUY : TD_SELL;
    pos.Yesterday = pos.Yesterday != 0 ? 1 : 0;
}

void NormalLeg(RefPtr<WinlossStrategy>& leg, bool trailingLoss) {
    if (!leg) {
        return;
    }
    RefPtr<WinlossStrategy> normal = new WinlossStrategy;
    normal->Type = leg->Type != 0 ? 1 : 0;
    normal->Mode = trailingLoss && leg->Type != 0 ? 0 : leg->Mode;
    normal->Value = leg->Value;
    normal->PriceSource = NormalPrice(leg->PriceSource);
    leg = normal;
}

// What the wire keeps of a record that encoded with kOk (the encoder has already resolved the
// actions it stores and the modes it writes back).
RefPtr<SStrategyInfo> Normalised(const SStrategyInfo& sent) {
    RefPtr<SStrategyInfo> info = new SStrategyInfo;
    info->Copy(&sent);
    const int type = info->Type;
    info->Sid = kSid;
    info->Deleting = 0;
    info->Enable = info->Enable != 0 ? 1 : 0;
    info->Visible = info->Visible != 0 ? 1 : 0;
    info->Editable = info->Editable != 0 && type != 14 && type != 15 ? 1 : 0;
    info->UsrDef = type == 3 || type == 4 || type == 7 || type == 8 || type == 13 || type == 15;
    StrategyParam* param = info->Param.get();
    switch (type) {
        case 14:
            info->Action = info->Action != -1 ? info->Action : 16;
            break;
        case 15:
            info->Action = info->Action != -1 ? info->Action : 9;
            break;
        case 9:
            info->Action = -1;  // never read back
            [[fallthrough]];
        case 10:
        case 11:
            info->ActionParam = -1;
            break;
        default:
            break;
    }
    if (auto* p = dynamic_cast<SysTraceParam*>(param)) {
        p->StartPoint = type == 10 ? Abs(p->StartPoint) : 0;
        p->PullbackPoint = Abs(p->PullbackPoint);
    } else if (auto* p = dynamic_cast<AdminLoseParam*>(param)) {
        p->LoseLimit = Abs(p->LoseLimit);
    } else if (auto* p = dynamic_cast<WinLoseParam*>(param)) {
        info->ActionParam = -1;
        NormalPos(p->Pos);
        const bool above = (type == 3) == (p->Pos.Direction == TD_BUY);
        if (p->Mode == WinLoseParam::kPrice) {
            p->Value = Abs(p->Value);
        } else if (p->Mode == WinLoseParam::kDifference && !above && p->Value == INT64_MIN) {
            p->Value = -INT64_MAX;
        }
        if (p->Mode == WinLoseParam::kRate) {
            p->Value = 0;
        } else {
            p->Percent = 0.0;
        }
        p->ExePrice = NormalPrice(p->ExePrice);
    } else if (auto* p = dynamic_cast<TraceParam*>(param)) {
        info->ActionParam = -1;
        NormalPos(p->Pos);
        p->StartPoint = type == 7 ? Abs(p->StartPoint) : 0;
        p->PullbackPoint = Abs(p->PullbackPoint);
        p->ExePrice = NormalPrice(p->ExePrice);
        p->PullbackEnabled = p->LocalId.empty() && p->PullbackEnabled != 0 ? 1 : 0;
        p->PeakPrice = 0;
        p->PeakInfo = 0;
        p->MarketState = 1;
    } else if (auto* p = dynamic_cast<PrefillParam*>(param)) {
        // The legs are shared with the sent record: normalise copies.
        info->Action = static_cast<int>(p->OffsetFlag);
        info->ActionParam = -1;
        p->ExecutedAt = 0;
        if (p->TriggerKind == PrefillParam::kByTime) {
            p->Compare = 0;
            p->TriggerPrice = 0;
        } else {
            p->TriggerArg = 0;
        }
        p->IsSell = p->IsSell != 0 ? 1 : 0;
        p->Price = NormalPrice(p->Price);
        NormalLeg(p->TakeProfitLeg, false);
        NormalLeg(p->StopLossLeg, true);
    }
    return info;
}

TEST(CodecPropertyTest, DecodeOfEncodeIsTheRecordAsTheWireKeepsIt) {
    StrategyWorld world;
    Random random(20240603);
    int refusedPairs = 0;
    for (int type : kWritableKinds) {
        for (int round = 0; round < 300; ++round) {
            RefPtr<SStrategyInfo> sent = RandomInfo(type, random);
            const std::string before = Dump(*sent);
            strategy_test::Encoded encoded = Encode(*sent);
            if (type == 13 && encoded.result == EEncodeStrategy::kLegs) {
                auto* p = static_cast<PrefillParam*>(sent->Param.get());
                std::string why;
                EXPECT_FALSE(LegsCanBeSent(p->TakeProfitLeg.get(), p->StopLossLeg.get(), why));
                ++refusedPairs;
                continue;
            }
            ASSERT_EQ(encoded.result, EEncodeStrategy::kOk) << before << " " << encoded.why;
            RefPtr<SStrategyInfo> read = Decode(kSid, encoded);
            ASSERT_EQ(Dump(*read), Dump(*Normalised(*sent))) << before;

            // Read, written again as a modify (the net-profit kind is only ever created), read:
            // the same record.
            // (The encoder may resolve the action of the record it writes: compare with the dump
            // taken before.)
            const std::string first = Dump(*read);
            const EStrategyRequest again =
                type == 14 ? EStrategyRequest::kCreate : EStrategyRequest::kModify;
            const strategy_test::Encoded rewritten = Encode(*read, again);
            ASSERT_EQ(rewritten.result, EEncodeStrategy::kOk) << first;
            ASSERT_EQ(Dump(*Decode(kSid, rewritten)), first) << before;
        }
    }
    // The random legs made refused pairs as well as sendable ones.
    EXPECT_GT(refusedPairs, 0);
}

}  // namespace
