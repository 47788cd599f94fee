// The upgrader's argument: fields, escapes and the GBK byte limits.
#include <gtest/gtest.h>

#include "upgrader/CommandLine.h"
#include "upgrader/Gbk.h"

namespace {

using upgrader::ArgsResult;

std::string Argument(const std::string& user, const std::string& host = "update.example") {
    return "-2.0.1.0-32-岫澜期货交易系统-" + user + "-" + host + "-9000-1.0.0.7";
}

TEST(UpgraderCommandLine, ReadsTheSevenFieldsTheLogInDialogWrites) {
    upgrader::UpdateArgs args;
    ASSERT_EQ(upgrader::ParseCommandLine(Argument("E2E(1)%2DA%25"), &args), ArgsResult::kOk);
    EXPECT_EQ(args.ClientVersion, "2.0.1.0");
    EXPECT_EQ(args.Number, 32);
    EXPECT_EQ(args.Title, "岫澜期货交易系统");
    EXPECT_EQ(args.User, "E2E(1)-A%");
    EXPECT_EQ(args.Server, "update.example");
    EXPECT_EQ(args.Port, 9000);
    EXPECT_EQ(args.ScriptVersion, "1.0.0.7");
}

TEST(UpgraderCommandLine, RefusesWhatTheDialogNeverWritesAndEveryFieldOverItsLimit) {
    const std::string twentyBytes = "张三%2D李四王五赵六钱A";  // 9 x 2 + 2 GBK bytes
    const std::string host253 = std::string(249, 'h') + ".com";
    const struct {
        std::string argument;
        ArgsResult result;
    } cases[] = {
        {Argument(twentyBytes), ArgsResult::kOk},
        {Argument(twentyBytes + "B"), ArgsResult::kTooLong},
        {Argument("u", host253), ArgsResult::kOk},
        {Argument("u", host253 + "m"), ArgsResult::kTooLong},
        {"2.0-32-t-u-h-1-v", ArgsResult::kNoDash},
        {"-", ArgsResult::kEmpty},
        {"-2.0-32-t-u-h-1", ArgsResult::kMissing},
        // A field 2 of three characters would misplace every later field: it is over its limit.
        {"-2.0-320-t-u-h-1-v", ArgsResult::kTooLong},
        {"-2.0--t-u-h-1-v", ArgsResult::kBadNumber},
        {"-2.0-3x-t-u-h-1-v", ArgsResult::kBadNumber},
        {"-2.0-32-t-u-h-65536-v", ArgsResult::kBadNumber},
        {"-2.0-32-t-u-h--v", ArgsResult::kBadNumber},
        {"-2.0-32-t-u-h-65535-v", ArgsResult::kOk},
        {"-2.0-32-t-u%41-h-1-v", ArgsResult::kBadEscape},
        {"-2.0-32-t-u%2-h-1-v", ArgsResult::kBadEscape},
        {"-2.0-32-t-u%-h-1-v", ArgsResult::kBadEscape},
        {"-" + std::string(19, '9') + "-32-t-u-h-1-v", ArgsResult::kOk},
        {"-" + std::string(20, '9') + "-32-t-u-h-1-v", ArgsResult::kTooLong},
        {"-2.0-32-t-u-h-1-" + std::string(20, '9'), ArgsResult::kTooLong},
        {"-2.0-32-" + std::string(259, 't') + "-u-h-1-v", ArgsResult::kOk},
        {"-2.0-32-" + std::string(258, 't') + "题-u-h-1-v", ArgsResult::kTooLong},
        {"-2.0-32-t-\xff\xfe-h-1-v", ArgsResult::kNotEncodable},
        {"-2.0-32-t-u😀-h-1-v", ArgsResult::kNotEncodable},
    };
    for (const auto& c : cases) {
        upgrader::UpdateArgs args;
        EXPECT_EQ(upgrader::ParseCommandLine(c.argument, &args), c.result) << c.argument;
    }
}

TEST(UpgraderCommandLine, CutsTitlesForTheTrayWithoutSplittingACharacter) {
    EXPECT_EQ(upgrader::CutToGbkBytes("岫澜期货", 5), "岫澜");
    EXPECT_EQ(upgrader::CutToGbkBytes("a岫澜", 4), "a岫");
    EXPECT_EQ(upgrader::CutToGbkBytes("abc", 127), "abc");
}

}  // namespace
