// The real-time quote entry: one binary record from the real-time link becomes a tick in the
// pending list, with its volume and turnover since the code's previous tick on that link, its
// session minute, a market log line and the quotes-updated message.
#include <cstring>
#include <string>

#include "MarketNode.h"
#include "kline/BarMath.h"
#include "quotes/QuoteLogLine.h"
#include "quotes/QuoteRecord.h"
#include "quotes/TickBase.h"
#include "quotes/TickStore.h"
#include "qvEngine/Check.h"
#include "qvEngine/EventLoop.h"
#include "qvEngine/Log.h"

namespace {

// to = from, where `to` is a reused tick's code: one of the same length is written over in place,
// without the string's out-of-line assignment.
void SetCode(std::string& to, const std::string& from) {
    const size_t n = from.size();
    if (to.size() != n || n < 4 || n > 16) {
        to = from;
        return;
    }
    char* out = to.data();
    const char* in = from.data();
    // Two words that overlap unless n is twice the word's size cover every byte.
    auto copy = [&](auto word) {
        constexpr size_t kSize = sizeof word;
        std::memcpy(&word, in, kSize);
        std::memcpy(out, &word, kSize);
        std::memcpy(&word, in + n - kSize, kSize);
        std::memcpy(out + n - kSize, &word, kSize);
    };
    n >= 8 ? copy(uint64_t{}) : copy(uint32_t{});
}

}  // namespace

void qvMarketImpl::OnRealMarketData(const char* data, int length, DecoderState& bases) {
    if (!qvEngine::MainLoop().IsLoopThread()) {
        qvEngine::ReportWrongThread("qvMarket::OnRealMarketData");
        return;
    }
    std::lock_guard<market::CDataLock> hold(lock_);
    // What the tick needs of its instrument (the index's slot and entry, the instrument, its base
    // on this link and its session cursor) comes into the cache while the tick is made and read:
    // the slot while the figures are read, the entry and the instrument while the time is.
    const bool whole = data != nullptr && length >= static_cast<int>(market::kQuoteFixedSize);
    const int id = whole ? static_cast<int>(market::QuoteInstrumentNo(data)) : 0;
    ticks_->Index.Prefetch(id);
    qvEngine::RefPtr<SMarketInfo> tick = ticks_->NewTick();
    market::SQuoteExtra extra;
    const market::EQuoteRead read = market::ReadQuoteFigures(data, length, *tick);
    ticks_->Index.PrefetchEntry(id);
    if (read != market::EQuoteRead::kOk) {
        ticks_->Unused(std::move(tick));
        // A peer may send any number of them: the lines are limited by kind.
        qvEngine::CLog::instance()->ReportRepeated(
            "[Market ] [实时行情数据不完整]",
            "[Market ] [实时行情数据不完整, 已丢弃: 长度" + std::to_string(length) + "]");
        return;
    }
    market::ReadQuoteTime(data, *tick, extra, &ticks_->Day);
    market::CInstrumentIndex::SEntry* known = ticks_->Index.Find(id);
    if (known != nullptr) {
        if (known->Base.Generation == bases.Generation()) {
            __builtin_prefetch(known->Base.Base, 1);
        }
        if (known->Minute != market::kNoSessions &&
            known->Minute != market::MinuteStart(tick->Time)) {
            __builtin_prefetch(known->Cursor);
        }
    }
    if (known != nullptr && known->Code.empty()) {
        known = nullptr;  // an empty code would merge the ticks of every such instrument
    }
    const std::string* code = known != nullptr ? &known->Code : nullptr;
    bool store = false;
    if (code != nullptr) {
        SetCode(tick->Code, *code);
        store =
            market::ApplyTickBase(bases, *code, known->Base, *tick) == market::ETickBase::kStore;
    }
    if (qvEngine::CMarketLog::instance()->IsEnabled()) {
        market::CTickStore& store = *ticks_;
        if (store.LogLines.size() <= store.LogLineCount) {
            store.LogLines.emplace_back();
        }
        market::FormatQuoteLogLine(*tick, extra.TimeText, extra.TimeLength, code,
                                   extra.InstrumentNo, store.LogLines[store.LogLineCount++]);
        if (store.LogLineCount >= market::CTickStore::kLogBatch) {
            FlushQuoteLog();
        } else if (!store.LogFlushPosted) {
            // The burst ends with the loop's round; a node gone by then has written its lines.
            store.LogFlushPosted = true;
            qvEngine::MainLoop().PostTask([weak = qvEngine::RefPtr<qvEngine::RefBridge>(bridge())] {
                if (auto* node = dynamic_cast<qvMarketImpl*>(weak->target())) {
                    node->FlushQuoteLog();
                }
            });
        }
    }
    if (!store) {
        ticks_->Unused(std::move(tick));
        return;
    }
    tick->Type = MARKET_INFO_REALTIME;
    if (known->Cursor == nullptr) {
        auto [cursor, created] = ticks_->Cursors.try_emplace(tick->Code);
        if (created) {
            GetTradeSessions(tick->Code, cursor->second.Sessions);
        }
        known->Cursor = &cursor->second;
    }
    // The entry's copy of the cursor's last minute spares reading the cursor for most ticks.
    tick->BarTime = 0;
    const int64_t minute = known->Base.Shared ? 0 : known->Minute;
    if (extra.TimeOk &&
        !market::PlacedAtOnce(minute, tick->Time, tick->Volume, tick->VolumeDelta)) {
        tick->BarTime =
            market::AssignBarTime(*known->Cursor, tick->Time, tick->Volume, tick->VolumeDelta);
        known->Minute = market::CursorMinute(*known->Cursor);
    }
    if (pending_.size() < ticks_->MaxPendingTicks) {
        pending_.push_back(std::move(tick));  // the list's usual room, without the call
    } else {
        AddQuoteTick(std::move(tick));
    }
    if (!ticks_->Message.Waiting()) {
        ticks_->Message.OnTicksAdded();
    }
}

void qvMarketImpl::AddQuoteTick(qvEngine::RefPtr<SMarketInfo> tick) {
    market::CTickStore& store = *ticks_;
    if (pending_.size() < store.MaxPendingTicks) {
        pending_.push_back(std::move(tick));
        return;
    }
    if (!store.PendingIndexed) {
        store.PendingIndexed = true;
        for (size_t i = 0; i < pending_.size(); ++i) {
            if (pending_[i] && pending_[i]->Type == MARKET_INFO_REALTIME) {
                store.PendingAt[pending_[i]->Code] = i;
            }
        }
    }
    auto [at, added] = store.PendingAt.try_emplace(tick->Code, pending_.size());
    if (added) {
        pending_.push_back(std::move(tick));
        return;
    }
    // The newer tick carries the cumulative figures; it takes over what the older one traded.
    const SMarketInfo& older = *pending_[at->second];
    const uint64_t volume = uint64_t{older.VolumeDelta} + tick->VolumeDelta;
    tick->VolumeDelta = volume > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(volume);
    tick->TurnoverDelta = market::SaturatingAdd(older.TurnoverDelta, tick->TurnoverDelta);
    pending_[at->second] = std::move(tick);
    ++store.Replaced;
}

void qvMarketImpl::ReReadSessions() {
    std::lock_guard<market::CDataLock> hold(lock_);
    for (auto& [code, cursor] : ticks_->Cursors) {
        GetTradeSessions(code, cursor.Sessions);
        cursor.Index = 0;
        cursor.LastMinute = 0;
    }
    ticks_->Index.ForgetMinutes();
}

void qvMarketImpl::SetMaxPendingTicks(size_t cap) {
    std::lock_guard<market::CDataLock> hold(lock_);
    ticks_->MaxPendingTicks = cap;
}

void qvMarketImpl::FlushQuoteLog() {
    std::lock_guard<market::CDataLock> hold(lock_);
    market::CTickStore& store = *ticks_;
    store.LogFlushPosted = false;
    if (store.LogLineCount != 0) {
        qvEngine::CMarketLog::instance()->ReportLines(store.LogLines.data(), store.LogLineCount);
        store.LogLineCount = 0;
    }
}
