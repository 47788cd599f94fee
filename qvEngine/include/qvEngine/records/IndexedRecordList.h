// An ordered sequence of shared records with a hash index on a text key: Find, Add and Remove cost
// no more than the records of the one key (plus the shift of the sequence when removing), so a
// day of orders and fills stays linear. The behaviour is that of a linear search: Find gives the
// first record of the key in sequence order, Add replaces every record of the key, Remove takes
// them all out.
//
// A stored record's key must not change; set it before storing the record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "qvEngine/Check.h"
#include "qvEngine/RefObj.h"

namespace qvEngine {

template <typename Record, const std::string& (*KeyOf)(const Record&)>
class IndexedRecordList {
public:
    int GetCount() const { return static_cast<int>(items_.size()); }
    // Null when index is negative or not below the count.
    Record* GetAt(int index) const {
        return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)].get()
                                                : nullptr;
    }
    // The first record with the key, or null.
    Record* Find(const std::string& key) const {
        const auto it = index_.find(key);
        if (it == index_.end()) {
            return nullptr;
        }
        Record* record = items_[PositionOf(it->second.front())].get();
        QV_DCHECK(KeyOf(*record) == key);
        return record;
    }
    // Puts the record in place of every record with an equal key; appends it when there is none.
    void Add(Record* record) {
        if (!record) {
            return;
        }
        const auto it = index_.find(KeyOf(*record));
        if (it == index_.end()) {
            Append(record);
            return;
        }
        for (const uint64_t stamp : it->second) {
            items_[PositionOf(stamp)] = record;  // assigning the same record changes nothing
        }
    }
    // Takes out every record with the key; the rest keep their order. The key is a copy: callers
    // pass keys that live in a stored record, which the removal may free.
    void Remove(std::string key) {
        const auto it = index_.find(key);
        if (it == index_.end()) {
            return;
        }
        const std::vector<uint64_t> gone = std::move(it->second);
        index_.erase(it);
        // The stamps of one key ascend like the sequence: one pass from the first of them.
        size_t write = PositionOf(gone.front());
        size_t next_gone = 0;
        for (size_t read = write; read < items_.size(); ++read) {
            if (next_gone < gone.size() && stamps_[read] == gone[next_gone]) {
                ++next_gone;
                continue;
            }
            items_[write] = std::move(items_[read]);
            stamps_[write] = stamps_[read];
            ++write;
        }
        items_.resize(write);
        stamps_.resize(write);
    }
    void Clear() {
        items_.clear();
        stamps_.clear();
        index_.clear();
    }

protected:
    // Appends without looking for the key.
    void Append(Record* record) {
        if (!record) {
            return;
        }
        items_.emplace_back(record);
        stamps_.push_back(next_stamp_);
        index_[KeyOf(*record)].push_back(next_stamp_);
        ++next_stamp_;
    }
    // Builds the index anew after items_ changed order.
    void Reindex() {
        stamps_.clear();
        index_.clear();
        next_stamp_ = 0;
        for (const RefPtr<Record>& item : items_) {
            stamps_.push_back(next_stamp_);
            index_[KeyOf(*item)].push_back(next_stamp_);
            ++next_stamp_;
        }
    }

    std::vector<RefPtr<Record>> items_;

private:
    // Stamps ascend along items_, so a record's position is found by bisection.
    size_t PositionOf(uint64_t stamp) const {
        const auto it = std::lower_bound(stamps_.begin(), stamps_.end(), stamp);
        QV_DCHECK(it != stamps_.end() && *it == stamp);
        return static_cast<size_t>(it - stamps_.begin());
    }

    std::vector<uint64_t> stamps_;  // stamps_[i] belongs to items_[i]
    // Key -> the stamps of its records, ascending.
    std::unordered_map<std::string, std::vector<uint64_t>> index_;
    uint64_t next_stamp_ = 0;
};

}  // namespace qvEngine
