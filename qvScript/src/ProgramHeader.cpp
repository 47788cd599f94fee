#include "ProgramHeader.h"

#include <string_view>

namespace script {

namespace {

// The text as the contents of a Lua string in double quotes.
std::string LuaQuoted(const std::string& value) {
    std::string out = "\"";
    for (char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

// Where the first marker line starts, npos when there is none; *lineNumber is its number and
// *after where the line after it starts (text.size() when nothing follows).
size_t FindMarker(const std::string& text, int* lineNumber, size_t* after) {
    const std::string_view marker(kMarkerLine);
    size_t start = 0;
    int line = 0;
    while (start < text.size()) {
        ++line;
        const size_t end = text.find('\n', start);
        const size_t stop = end == std::string::npos ? text.size() : end;
        if (std::string_view(text).substr(start, stop - start) == marker) {
            *lineNumber = line;
            *after = end == std::string::npos ? text.size() : end + 1;
            return start;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return std::string::npos;
}

}  // namespace

int ComposeHeader(const qvEngine::SPTrader& program, std::string* text) {
    std::string out;
    out += kBannerLine;
    out += "\n--\n";
    out += kBannerLine;
    out += "\n";
    out += "Trader.author     = " + LuaQuoted(program.author) + "\n";
    out += "Trader.name       = " + LuaQuoted(program.name) + "\n";
    out += "Trader.desc       = " + LuaQuoted(program.desc) + "\n";
    if (program.runInterval != -1) {
        out += "Trader.runInterval= " + std::to_string(program.runInterval);
    }
    out += "\n";
    if (program.logLevel != -1) {
        out += "Trader.logLevel   = " + std::to_string(program.logLevel);
    }
    out += "\n";
    if (!program.invokedAt.empty()) {
        out += "Trader.invokedAt  = " + LuaQuoted(program.invokedAt);
    }
    out += "\n";
    out += kMarkerLine;
    out += "\n";
    out += program.code;
    *text = std::move(out);
    return kComposedHeaderLines;
}

int SplitHeader(const std::string& text, std::string* code) {
    int line = 0;
    size_t after = 0;
    if (FindMarker(text, &line, &after) == std::string::npos) {
        *code = text;
        return 0;
    }
    if (after < text.size()) {
        *code = text.substr(after);
    }
    return line;
}

std::string ShowHeader(const std::string& text) {
    int line = 0;
    size_t after = 0;
    const size_t start = FindMarker(text, &line, &after);
    if (start == std::string::npos) {
        return text;
    }
    return text.substr(0, start) + kBannerLine + "\n" + text.substr(after);
}

}  // namespace script
