// The program text: the composed header, the split back into code and header line count, the
// marker cases, and the view with the banner line in place of the marker.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ProgramHeader.h"

namespace script {
namespace {

using qvEngine::SPTrader;

const std::string kMarker = std::string(kMarkerLine) + "\n";
const std::string kBanner = std::string(kBannerLine) + "\n";

TEST(ProgramHeaderTest, ComposesTheTenLinesBeforeTheCode) {
    SPTrader program;
    program.author = "张三";
    program.name = "均线";
    program.desc = "双均线";
    program.runInterval = -1;
    program.logLevel = 5;
    program.code = "function OnTick()\nend\n";
    std::string text;
    EXPECT_EQ(ComposeHeader(program, &text), 10);
    EXPECT_EQ(text, kBanner + "--\n" + kBanner +
                        "Trader.author     = \"张三\"\n"
                        "Trader.name       = \"均线\"\n"
                        "Trader.desc       = \"双均线\"\n"
                        "\n"
                        "Trader.logLevel   = 5\n"
                        "\n" +
                        kMarker + "function OnTick()\nend\n");
    EXPECT_EQ(kMarker.size(), 61u);

    program.runInterval = 30;
    program.logLevel = -1;
    program.invokedAt = "09:00";
    ComposeHeader(program, &text);
    EXPECT_NE(text.find("\nTrader.runInterval= 30\n\nTrader.invokedAt  = \"09:00\"\n"),
              std::string::npos);
}

// Quotes, backslashes and line breaks stay inside their Lua strings.
TEST(ProgramHeaderTest, EscapesValuesAsLuaStrings) {
    SPTrader program;
    program.author = "a\"b\\c\r\nd";
    program.invokedAt = kMarkerLine;
    program.invokedAt += "\nos.exit()";
    std::string text;
    ComposeHeader(program, &text);
    EXPECT_NE(text.find("Trader.author     = \"a\\\"b\\\\c\\r\\nd\"\n"), std::string::npos);
    EXPECT_NE(text.find("Trader.invokedAt  = \"" + std::string(kMarkerLine) + "\\nos.exit()\"\n"),
              std::string::npos);
    std::string code = "x";
    EXPECT_EQ(SplitHeader(text, &code), 10);
    EXPECT_EQ(code, "x");  // nothing follows the marker: the code stays
}

std::string RandomText(std::mt19937& random) {
    static const std::string kPieces[] = {"a",    "Z",  "9", " ",  "\"", "\\",        "\n", "\r",
                                          "\r\n", "--", "=", "中", "\t", kMarkerLine, "\\n"};
    std::uniform_int_distribution<size_t> length(0, 12);
    std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
    std::string text;
    for (size_t n = length(random); n > 0; --n) {
        text += kPieces[pick(random)];
    }
    return text;
}

TEST(ProgramHeaderTest, SplitGivesBackTheComposedCode) {
    std::mt19937 random(47);
    std::uniform_int_distribution<int> number(-3, 1000);
    for (int round = 0; round < 2000; ++round) {
        SPTrader program;
        program.author = RandomText(random);
        program.name = RandomText(random);
        program.desc = RandomText(random);
        program.invokedAt = RandomText(random);
        program.runInterval = round % 3 == 0 ? -1 : number(random);
        program.logLevel = round % 5 == 0 ? -1 : number(random);
        // A code that is not empty (an empty one leaves the caller's code as it was).
        program.code = "c" + RandomText(random);
        std::string text;
        ASSERT_EQ(ComposeHeader(program, &text), 10);
        std::string code;
        ASSERT_EQ(SplitHeader(text, &code), 10) << text;
        ASSERT_EQ(code, program.code) << text;
    }
}

TEST(ProgramHeaderTest, FindsOnlyAnExactMarkerLine) {
    const std::string code = "print(1)\n";
    struct SCase {
        std::string Text;
        int Lines;
        std::string Code;
    };
    const SCase cases[] = {
        {"\n\n" + kMarker + code, 3, code},
        {"a\n\n" + kMarker + code, 3, code},
        {kMarker + code, 1, code},
        {kMarker + kMarker + code, 1, kMarker + code},
        {std::string(kMarkerLine) + " \n" + code, 0, std::string(kMarkerLine) + " \n" + code},
        {std::string(kMarkerLine) + "\r\n" + code, 0, std::string(kMarkerLine) + "\r\n" + code},
        {" " + kMarker + code, 0, " " + kMarker + code},
        {"just code", 0, "just code"},
        {"", 0, ""},
    };
    for (const SCase& c : cases) {
        std::string got = "before";
        EXPECT_EQ(SplitHeader(c.Text, &got), c.Lines) << c.Text;
        EXPECT_EQ(got, c.Code) << c.Text;
    }

    SPTrader program;
    program.code = code;
    std::string text;
    ComposeHeader(program, &text);
    std::string got;
    EXPECT_EQ(SplitHeader("\n\n" + text, &got), 12);
    EXPECT_EQ(got, code);
}

TEST(ProgramHeaderTest, ShowPutsTheBannerInPlaceOfTheMarker) {
    SPTrader program;
    program.name = "n";
    program.code = "body\n" + kMarker;
    std::string text;
    ComposeHeader(program, &text);
    const std::string shown = ShowHeader(text);
    const size_t marker = text.find(kMarker);
    // Only the first marker line changes.
    EXPECT_EQ(shown, text.substr(0, marker) + kBanner + "body\n" + kMarker);
    EXPECT_EQ(ShowHeader("no header\n"), "no header\n");
    EXPECT_EQ(ShowHeader(kMarkerLine), kBannerLine + std::string("\n"));
}

}  // namespace
}  // namespace script
