// The per-user stores of positions, orders and fills: ordered sequences of shared records, searched
// by their key (positions linearly, orders and fills through a hash index). Copying a store copies
// the pointers; the records stay shared.
//
// A null record is never stored: every Find, GetAt and Sort can rely on live records.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "qvEngine/RefObj.h"
#include "qvEngine/records/IndexedRecordList.h"
#include "qvEngine/records/SPos.h"
#include "qvEngine/records/SPositionInfo.h"
#include "qvEngine/records/SSubmitInfo.h"
#include "qvEngine/records/STradedInfo.h"

namespace qvEngine {

// KeyOf(record) gives the record's key; keys compare with their operator==.
template <typename Record, typename Key, const Key& (*KeyOf)(const Record&)>
class KeyedRecordList {
public:
    int GetCount() const { return static_cast<int>(items_.size()); }
    // Null when index is negative or not below the count.
    Record* GetAt(int index) const {
        return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)].get()
                                                : nullptr;
    }
    // The first record with the key, or null.
    Record* Find(const Key& key) const {
        for (const RefPtr<Record>& item : items_) {
            if (KeyOf(*item) == key) {
                return item.get();
            }
        }
        return nullptr;
    }
    // Puts the record in place of every record with an equal key; appends it when there is none.
    void Add(Record* record) {
        if (!record) {
            return;
        }
        bool found = false;
        for (RefPtr<Record>& item : items_) {
            if (KeyOf(*item) == KeyOf(*record)) {
                item = record;  // assigning the same record changes nothing
                found = true;
            }
        }
        if (!found) {
            items_.emplace_back(record);
        }
    }
    // Takes out every record with the key; the rest keep their order. The key is a copy: callers
    // pass keys that live in a stored record, which the removal may free.
    void Remove(Key key) {
        std::erase_if(items_, [&](const RefPtr<Record>& item) { return KeyOf(*item) == key; });
    }
    void Clear() { items_.clear(); }

protected:
    // Appends without looking for the key.
    void Append(Record* record) {
        if (record) {
            items_.emplace_back(record);
        }
    }

    std::vector<RefPtr<Record>> items_;
};

namespace detail {
inline const SPos& PositionKey(const SPositionInfo& r) {
    return r.Pos;
}
inline const std::string& RequestKey(const SSubmitInfo& r) {
    return r.RequestId;
}
inline const std::string& ContractKey(const STradedInfo& r) {
    return r.ContractNo;
}
}  // namespace detail

// Positions by key (SPos::operator==, so a foreign instrument keeps one position per direction).
// Searched linearly: whether two keys are equal depends on what the market node knows, which a
// hash cannot follow, and a user holds few positions.
class PositionInfos : public KeyedRecordList<SPositionInfo, SPos, detail::PositionKey> {};

// Orders by RequestId, compared as exact bytes.
class SubmitInfos : public IndexedRecordList<SSubmitInfo, detail::RequestKey> {
public:
    using IndexedRecordList::Append;
};

// Fills by ContractNo, compared as exact bytes.
class TradedInfos : public IndexedRecordList<STradedInfo, detail::ContractKey> {
public:
    using IndexedRecordList::Append;
    // Stable sort by TradeTimeMs; at equal times an opening fill goes before the others.
    void Sort();
};

}  // namespace qvEngine
