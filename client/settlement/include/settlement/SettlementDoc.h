// The settlement page under construction: the template, the filled copies of its repeatable
// sections and the values of its single placeholders.
//
// A template is UTF-8 HTML whose values are placeholder words beginning "var_". Each repeatable
// section (currency details, deposits and withdrawals, credit changes, trade rows, positions) is
// written once as a prototype inside an HTML comment between the section's begin and end markers;
// every line of the statement becomes a filled copy of the prototype, placed just before the
// comment (one byte ahead of the begin marker), so the comment stays in the page, unseen.
//
// Values go into the page HTML-escaped and are never scanned again: a value that holds a
// placeholder word shows as itself. A copy is filled as it is added (its placeholders renamed to
// the block's numbered names and given their values); the template's own bytes, prototypes and
// copies included, take the single placeholders (set or defaulted) when the page is produced, each
// occurrence of a word replaced, the longest word where several start at one place. Markers are
// found in the template as read (first begin marker, then the first end marker after it).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace settlement {

enum class TemplateLoad {
    kOk,
    kNotOpened,       // the file could not be read
    kNoTradeMarkers,  // read, but the trade section is missing: pages get no trade rows
};

enum class Section { kCurrency, kDeposit, kCredit, kTrade, kPosition };
inline constexpr size_t kSectionCount = 5;

class CSettlementDoc {
public:
    CSettlementDoc();
    ~CSettlementDoc();
    CSettlementDoc(const CSettlementDoc&) = delete;
    CSettlementDoc& operator=(const CSettlementDoc&) = delete;

    // Reads the template file (each line, of any length, ends in CR LF in the page).
    TemplateLoad LoadTemplate(const std::string& path);
    // The same from text in memory.
    TemplateLoad SetTemplate(const std::string& text);

    // Adds a filled copy of the section's prototype; values in the order of the section's
    // placeholder table (SectionPlaceholders). Returns the copy's number (from 1), or -1 when
    // the section's markers are missing or the number of values is wrong (nothing changes then).
    int AddBlock(Section section, const std::vector<std::string>& values);
    int AddCurrencyBlock(const std::vector<std::string>& values);
    int AddDepositBlock(const std::vector<std::string>& values);
    int AddCreditBlock(const std::vector<std::string>& values);
    int AddPositionBlock(const std::vector<std::string>& values);
    // A trade row: the 19 trade values; returns the number of rows added so far (rows are counted
    // even when the template has no trade section, which then shows none).
    int AddTradeRow(const std::vector<std::string>& values);

    // Gives a single placeholder its value; the first value set for a word stays.
    void SetValue(const std::string& placeholder, const std::string& value);
    // The neutral texts of placeholders no value reached (header, numbered deposit, credit and
    // position names of the blocks added so far).
    void FillDefaults();

    // Copies added so far of the section.
    int Count(Section section) const;
    bool HasSection(Section section) const;
    // The page: the template with the copies in place and the placeholders replaced. Empty before
    // a template was set.
    std::string Document() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The prototype names of a section's copies, in the order AddBlock takes values (for trade rows:
// the 19 trade markers).
const std::vector<std::string>& SectionPlaceholders(Section section);
// The numbered name of a prototype name in copy n ("var_D/W_Date", 3 -> "var_D/W_3_Date").
std::string NumberedName(Section section, size_t index, int n);

}  // namespace settlement
