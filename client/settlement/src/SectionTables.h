// The repeatable sections of the settlement template: markers, prototype names (split where a
// copy's number goes) and the neutral texts of the numbered names.
#pragma once

#include <cstddef>

#include "settlement/SettlementDoc.h"

namespace settlement {

struct SPlaceholderName {
    const char* Head;     // "var_D/W_": the copy's number follows it
    const char* Tail;     // "Date"
    const char* Default;  // neutral text of the numbered name, null when it gets none
};

struct SSectionTable {
    const char* Begin;
    const char* End;
    const SPlaceholderName* Names;
    size_t NameCount;
    bool Numbered;  // false for trade rows, whose markers keep their names
};

const SSectionTable& TableOf(Section section);

// Header placeholders and their neutral texts.
struct SDefaultText {
    const char* Placeholder;
    const char* Text;
};
extern const SDefaultText kHeaderDefaults[];
extern const size_t kHeaderDefaultCount;

}  // namespace settlement
