// Objects built from a fixed list of members, of which each object has a subset.
//
// jsoncpp keeps an object's members in a balanced tree: inserting them one by one compares keys
// and rebalances at every member. An object is built here as a copy of a kept shape holding the
// members it needs (all null), whose values are then swapped in, in key order: a copy of a tree
// needs neither comparisons nor rebalancing. The keys are literals, shared, never copied.
#pragma once

#include <json/value.h>

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

namespace qvstrategy {

template <size_t N>
class ObjectShapes {
public:
    // keys: the members in ascending byte order, each a literal.
    explicit ObjectShapes(const std::array<const char*, N>& keys) : keys_(keys) {}

    // The object of the values that are not null (values[i] is the member keys[i]); the values
    // are moved out.
    Json::Value Make(const std::array<Json::Value*, N>& values) const {
        unsigned mask = 0;
        for (size_t i = 0; i < N; ++i) {
            if (!values[i]->isNull()) {
                mask |= 1u << i;
            }
        }
        Json::Value object = Shape(mask);
        auto member = object.begin();
        for (size_t i = 0; i < N; ++i) {
            if ((mask & (1u << i)) != 0) {
                member->swap(*values[i]);
                ++member;
            }
        }
        return object;
    }

private:
    const Json::Value& Shape(unsigned mask) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::unique_ptr<Json::Value>& shape = shapes_[mask];
        if (!shape) {
            shape = std::make_unique<Json::Value>(Json::objectValue);
            for (size_t i = 0; i < N; ++i) {
                if ((mask & (1u << i)) != 0) {
                    (*shape)[Json::StaticString(keys_[i])] = Json::Value();
                }
            }
        }
        // A shape, once made, is never changed or freed while the module is loaded.
        return *shape;
    }

    const std::array<const char*, N> keys_;
    mutable std::mutex mutex_;
    mutable std::map<unsigned, std::unique_ptr<Json::Value>> shapes_;
};

}  // namespace qvstrategy
