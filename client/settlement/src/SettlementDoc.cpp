#include "settlement/SettlementDoc.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "SectionTables.h"
#include "qvEngine/Check.h"
#include "settlement/SettlementFormat.h"

namespace settlement {

namespace {

constexpr std::string_view kWordStart = "var_";
constexpr int kNoSlot = -1;

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// One piece of a prototype: template bytes, or the place of one of the section's values.
struct SToken {
    std::string Text;
    int Slot = kNoSlot;
};

struct SSectionState {
    bool Present = false;
    size_t InsertAt = 0;         // template offset ahead of which the copies stand
    std::vector<SToken> Tokens;  // the prototype
    int Count = 0;
    // The escaped values, Count x the table's name count, one after another in one buffer: a
    // statement of ten thousand rows holds about two hundred thousand of them, which as separate
    // strings cost an allocation each and a large array moved at every growth.
    std::string ValueBytes;
    std::vector<size_t> ValueEnds;  // end of each value in ValueBytes

    std::string_view Value(size_t k) const {
        const size_t begin = k == 0 ? 0 : ValueEnds[k - 1];
        return std::string_view(ValueBytes).substr(begin, ValueEnds[k] - begin);
    }
};

std::string PrototypeName(const SPlaceholderName& name) {
    return std::string(name.Head) + name.Tail;
}

// Index of the longest prototype name starting at text[at], or kNoSlot.
int NameAt(const std::vector<std::string>& names, std::string_view text, size_t at) {
    int found = kNoSlot;
    size_t length = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (name.size() > length && text.compare(at, name.size(), name) == 0) {
            found = static_cast<int>(i);
            length = name.size();
        }
    }
    return found;
}

std::vector<SToken> Tokenise(std::string_view prototype, const std::vector<std::string>& names) {
    std::vector<SToken> tokens;
    std::string text;
    size_t pos = 0;
    while (pos < prototype.size()) {
        const size_t at = prototype.find(kWordStart, pos);
        if (at == std::string_view::npos) {
            text.append(prototype.substr(pos));
            break;
        }
        text.append(prototype.substr(pos, at - pos));
        const int slot = NameAt(names, prototype, at);
        if (slot == kNoSlot) {
            text.append(kWordStart);
            pos = at + kWordStart.size();
            continue;
        }
        if (!text.empty()) {
            tokens.push_back({std::move(text), kNoSlot});
            text.clear();
        }
        tokens.push_back({std::string(), slot});
        pos = at + names[static_cast<size_t>(slot)].size();
    }
    if (!text.empty()) {
        tokens.push_back({std::move(text), kNoSlot});
    }
    return tokens;
}

}  // namespace

struct CSettlementDoc::Impl {
    bool has_template_ = false;
    std::string template_;
    std::array<SSectionState, kSectionCount> sections_;
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> singles_;
    std::vector<size_t> lengths_;  // distinct lengths of the single words, longest first

    SSectionState& State(Section section) { return sections_[static_cast<size_t>(section)]; }

    void Set(const std::string& word, const std::string& value) {
        if (word.compare(0, kWordStart.size(), kWordStart) != 0) {
            return;  // not a placeholder word: nothing in the page can be it
        }
        if (!singles_.emplace(word, EscapeHtml(value)).second) {
            return;
        }
        const auto at =
            std::lower_bound(lengths_.begin(), lengths_.end(), word.size(), std::greater<size_t>());
        if (at == lengths_.end() || *at != word.size()) {
            lengths_.insert(at, word.size());
        }
    }

    void Load(const std::string& text) {
        has_template_ = true;
        template_.clear();
        template_.reserve(text.size() + text.size() / 16 + 2);
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            const size_t next = end == std::string::npos ? text.size() : end + 1;
            if (end == std::string::npos) {
                end = text.size();
            }
            if (end > pos && text[end - 1] == '\r') {
                --end;
            }
            template_.append(text, pos, end - pos);
            template_.append("\r\n");
            pos = next;
        }
        for (size_t s = 0; s < kSectionCount; ++s) {
            FindSection(static_cast<Section>(s));
        }
    }

    void FindSection(Section section) {
        const SSectionTable& table = TableOf(section);
        SSectionState& state = State(section);
        state = SSectionState();
        const size_t begin = template_.find(table.Begin);
        if (begin == std::string::npos) {
            return;
        }
        const size_t from = begin + std::char_traits<char>::length(table.Begin);
        const size_t end = template_.find(table.End, from);
        if (end == std::string::npos) {
            return;
        }
        state.Present = true;
        state.InsertAt = begin > 0 ? begin - 1 : 0;
        state.Tokens = Tokenise(std::string_view(template_).substr(from, end - from),
                                SectionPlaceholders(section));
    }

    // Appends text with every single word replaced (the longest one where several start).
    void Scan(std::string_view text, std::string& out) const {
        size_t pos = 0;
        while (pos < text.size()) {
            const size_t at = text.find(kWordStart, pos);
            if (at == std::string_view::npos) {
                out.append(text.substr(pos));
                return;
            }
            out.append(text.substr(pos, at - pos));
            pos = at + kWordStart.size();
            bool replaced = false;
            for (size_t length : lengths_) {
                if (length > text.size() - at) {
                    continue;
                }
                const auto hit = singles_.find(text.substr(at, length));
                if (hit != singles_.end()) {
                    out.append(hit->second);
                    pos = at + length;
                    replaced = true;
                    break;
                }
            }
            if (!replaced) {
                out.append(kWordStart);
            }
        }
    }

    void AppendCopies(const SSectionState& state, size_t nameCount, std::string& out) const {
        for (int copy = 0; copy < state.Count; ++copy) {
            const size_t first = static_cast<size_t>(copy) * nameCount;
            for (const SToken& token : state.Tokens) {
                if (token.Slot == kNoSlot) {
                    Scan(token.Text, out);
                } else {
                    out.append(state.Value(first + static_cast<size_t>(token.Slot)));
                }
            }
        }
    }
};

CSettlementDoc::CSettlementDoc() : impl_(std::make_unique<Impl>()) {}

CSettlementDoc::~CSettlementDoc() = default;

TemplateLoad CSettlementDoc::LoadTemplate(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return TemplateLoad::kNotOpened;
    }
    std::string text;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        return TemplateLoad::kNotOpened;  // a folder, or a read error
    }
    return SetTemplate(text);
}

TemplateLoad CSettlementDoc::SetTemplate(const std::string& text) {
    impl_->Load(text);
    return HasSection(Section::kTrade) ? TemplateLoad::kOk : TemplateLoad::kNoTradeMarkers;
}

int CSettlementDoc::AddBlock(Section section, const std::vector<std::string>& values) {
    const SSectionTable& table = TableOf(section);
    SSectionState& state = impl_->State(section);
    if (!state.Present || values.size() != table.NameCount) {
        return -1;
    }
    const int n = ++state.Count;
    for (size_t i = 0; i < values.size(); ++i) {
        AppendEscapedHtml(state.ValueBytes, values[i]);
        state.ValueEnds.push_back(state.ValueBytes.size());
        if (table.Numbered) {
            // The numbered name may also stand in the template outside the copies.
            impl_->Set(NumberedName(section, i, n), values[i]);
        }
    }
    return n;
}

int CSettlementDoc::AddCurrencyBlock(const std::vector<std::string>& values) {
    return AddBlock(Section::kCurrency, values);
}

int CSettlementDoc::AddDepositBlock(const std::vector<std::string>& values) {
    return AddBlock(Section::kDeposit, values);
}

int CSettlementDoc::AddCreditBlock(const std::vector<std::string>& values) {
    return AddBlock(Section::kCredit, values);
}

int CSettlementDoc::AddPositionBlock(const std::vector<std::string>& values) {
    return AddBlock(Section::kPosition, values);
}

int CSettlementDoc::AddTradeRow(const std::vector<std::string>& values) {
    SSectionState& state = impl_->State(Section::kTrade);
    if (state.Present) {
        return AddBlock(Section::kTrade, values);
    }
    return ++state.Count;
}

void CSettlementDoc::SetValue(const std::string& placeholder, const std::string& value) {
    impl_->Set(placeholder, value);
}

void CSettlementDoc::FillDefaults() {
    for (size_t i = 0; i < kHeaderDefaultCount; ++i) {
        impl_->Set(kHeaderDefaults[i].Placeholder, kHeaderDefaults[i].Text);
    }
    for (Section section : {Section::kDeposit, Section::kCredit, Section::kPosition}) {
        const SSectionTable& table = TableOf(section);
        for (int n = 1; n <= Count(section); ++n) {
            for (size_t i = 0; i < table.NameCount; ++i) {
                if (table.Names[i].Default != nullptr) {
                    impl_->Set(NumberedName(section, i, n), table.Names[i].Default);
                }
            }
        }
    }
}

int CSettlementDoc::Count(Section section) const {
    return impl_->sections_[static_cast<size_t>(section)].Count;
}

bool CSettlementDoc::HasSection(Section section) const {
    return impl_->sections_[static_cast<size_t>(section)].Present;
}

std::string CSettlementDoc::Document() const {
    const Impl& impl = *impl_;
    if (!impl.has_template_) {
        return std::string();
    }
    std::vector<size_t> order;
    size_t copyBytes = 0;
    for (size_t s = 0; s < kSectionCount; ++s) {
        const SSectionState& state = impl.sections_[s];
        if (state.Present && state.Count > 0) {
            order.push_back(s);
            copyBytes += state.ValueBytes.size();
            for (const SToken& token : state.Tokens) {
                copyBytes += token.Text.size() * static_cast<size_t>(state.Count);
            }
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return impl.sections_[a].InsertAt < impl.sections_[b].InsertAt;
    });
    std::string out;
    out.reserve(impl.template_.size() + copyBytes + copyBytes / 4);
    const std::string_view text = impl.template_;
    size_t pos = 0;
    for (size_t s : order) {
        const SSectionState& state = impl.sections_[s];
        QV_DCHECK(state.InsertAt >= pos);
        impl.Scan(text.substr(pos, state.InsertAt - pos), out);
        impl.AppendCopies(state, TableOf(static_cast<Section>(s)).NameCount, out);
        pos = state.InsertAt;
    }
    impl.Scan(text.substr(pos), out);
    return out;
}

const std::vector<std::string>& SectionPlaceholders(Section section) {
    static const std::array<std::vector<std::string>, kSectionCount> kNames = [] {
        std::array<std::vector<std::string>, kSectionCount> names;
        for (size_t s = 0; s < kSectionCount; ++s) {
            const SSectionTable& table = TableOf(static_cast<Section>(s));
            for (size_t i = 0; i < table.NameCount; ++i) {
                names[s].push_back(PrototypeName(table.Names[i]));
            }
        }
        return names;
    }();
    return kNames[static_cast<size_t>(section)];
}

std::string NumberedName(Section section, size_t index, int n) {
    const SSectionTable& table = TableOf(section);
    QV_DCHECK(index < table.NameCount);
    const SPlaceholderName& name = table.Names[index];
    if (!table.Numbered) {
        return PrototypeName(name);
    }
    return std::string(name.Head) + std::to_string(n) + "_" + name.Tail;
}

}  // namespace settlement
