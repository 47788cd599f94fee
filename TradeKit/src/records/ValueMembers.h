// The exported default constructor, copy constructor, assignment and destructor of a value record,
// defined in the library: each copies every field.
#pragma once

#define TRADEKIT_VALUE_MEMBERS(T)        \
    T::T() = default;                    \
    T::T(const T&) = default;            \
    T& T::operator=(const T&) = default; \
    T::~T() = default
