#include <vector>

#include "MarketNode.h"

void qvMarketImpl::SplitBracketItems(const char* text, int length, std::list<const char*>& out) {
    out.clear();
    if (text == nullptr || length <= 0) {
        return;
    }
    // The matching ']' of every '[' within text[0, length), found in one pass; a NUL ends every
    // open item. Items are then taken left to right, each scan going on after its ']'.
    std::vector<int> match(static_cast<size_t>(length), -1);
    std::vector<int> open;
    for (int i = 0; i < length; ++i) {
        if (text[i] == '[') {
            open.push_back(i);
        } else if (text[i] == ']' && !open.empty()) {
            match[static_cast<size_t>(open.back())] = i;
            open.pop_back();
        } else if (text[i] == '\0') {
            open.clear();
        }
    }
    for (int pos = 0; pos < length; ++pos) {
        if (text[pos] == '[' && match[static_cast<size_t>(pos)] >= 0) {
            out.push_back(text + pos);
            pos = match[static_cast<size_t>(pos)];
        }
    }
}
