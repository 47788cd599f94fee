// A JSON text parsed for a test; a syntax error fails the test that asked.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "qvEngine/json/JsonText.h"

namespace qvtest {

inline Json::Value Parsed(std::string_view text) {
    Json::Value value;
    std::string error;
    EXPECT_TRUE(qvEngine::JsonText::Parse(text, &value, &error)) << text << ": " << error;
    return value;
}

}  // namespace qvtest
