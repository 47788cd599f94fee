#include "hostLib/CommandMgr.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string_view>
#include <utility>

#include "hostLib/CodingConv.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/HostLog.h"
#include "hostLib/ParallelCommand.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/session/DeliveredPayload.h"

namespace hostLib {

namespace JsonRead = qvEngine::JsonRead;
namespace JsonText = qvEngine::JsonText;

CommandMgr* CommandMgr::me_ = nullptr;

namespace {

bool EntryServesLink(EFeedbackEntry entry, unsigned link) {
    switch (entry) {
        case FEEDBACK_AUTHEN:
            return link == CMD_LINK_AUTH || link == CMD_LINK_MARKET_AUTH;
        case FEEDBACK_CMD:
            return link == CMD_LINK_TRADE || link == CMD_LINK_QUERY;
        case FEEDBACK_MARKET:
            return link == CMD_LINK_MARKET;
        case FEEDBACK_MARKET_DOWN:
            return link == CMD_LINK_MARKET_DOWN;
    }
    return false;
}

// The identifier an element carries: a string holding a valid identifier text.
bool IdentifierOf(const Json::Value& element, uint64_t& id) {
    return element.isString() && TDGUID::Parse(element.asString(), id);
}

// A push code: an integral number (booleans are not codes).
bool CodeOf(const Json::Value& element, int64_t& code) {
    if (element.isBool() || !JsonRead::IsInteger(element)) {
        return false;
    }
    constexpr int64_t kNone = std::numeric_limits<int64_t>::min();
    code = JsonRead::Int64(element, kNone);
    return code != kNone;
}

// The identifier of an answer that starts [integer, "identifier", (element 1 is then the
// identifier text, whatever follows).
bool PeekIdentifier(std::string_view text, uint64_t& id) {
    const auto space = [&](size_t at) { return text.find_first_not_of(" \t\n\r", at); };
    size_t at = space(0);
    if (at == std::string_view::npos || text[at] != '[') {
        return false;
    }
    at = space(at + 1);
    if (at != std::string_view::npos && text[at] == '-') {
        ++at;
    }
    const size_t digits = text.find_first_not_of("0123456789", at);
    if (digits == at || digits == std::string_view::npos) {
        return false;
    }
    at = space(digits);
    if (at == std::string_view::npos || text[at] != ',') {
        return false;
    }
    at = space(at + 1);
    if (at == std::string_view::npos || text[at] != '"') {
        return false;
    }
    const size_t close = text.find('"', at + 1);
    return close != std::string_view::npos &&
           TDGUID::Parse(std::string(text.substr(at + 1, close - at - 1)), id);
}

unsigned SafeDispatch(EFeedbackEntry entry, QVBuffer buffer) {
    CommandMgr* mgr = CommandMgr::Instance();
    if (!mgr) {
        LogError("[Command] [无命令管理器, 数据被丢弃]");
        return 0;
    }
    return mgr->Dispatch(entry, buffer.data, buffer.length);
}

}  // namespace

CommandMgr::CommandMgr(ICommandClock* clock) : clock_(clock ? clock : &DefaultCommandClock()) {
    me_ = this;
}

CommandMgr::~CommandMgr() {
    if (me_ == this) {
        me_ = nullptr;
    }
    if (timer_id_ != 0) {
        clock_->StopTimer(timer_id_);
    }
    // Nobody is told: the manager goes at shut-down. Owners are forgotten first, so that releasing
    // a command or a parallel command calls back into nothing.
    std::map<uint64_t, Pending> pending;
    pending.swap(pending_);
    for (auto& entry : pending) {
        entry.second.command->owner_ = nullptr;
    }
    std::vector<qvEngine::RefPtr<CParallelCommand>> running;
    running.swap(running_);
    std::vector<Processor> processors;
    processors.swap(processors_);
}

CommandMgr* CommandMgr::Instance() {
    return me_;
}

int CommandMgr::PushCommand(ICommand* command) {
    if (!command || pending_.count(command->GetId())) {
        return 0;
    }
    Pending entry;
    entry.command = command;
    entry.order = next_order_++;
    entry.deadline = clock_->NowMs() + timeout_ms_;
    pending_.emplace(command->GetId(), std::move(entry));
    ArmTimer();
    return 1;
}

int CommandMgr::StopCommand(RawPtr<TDGUID> id) {
    return id ? Withdraw(id->Value()) : 0;
}

int CommandMgr::StopCommand(const std::string& id) {
    uint64_t value = 0;
    return TDGUID::Parse(id, value) ? Withdraw(value) : 0;
}

int CommandMgr::Withdraw(uint64_t id) {
    auto it = pending_.find(id);
    if (it == pending_.end()) {
        return 0;
    }
    qvEngine::RefPtr<ICommand> command = std::move(it->second.command);
    pending_.erase(it);
    command->status_ = CMD_STATUS_STOPPED;
    End(std::move(command), CMD_END_STOPPED);
    DisarmTimerWhenIdle();
    return 1;
}

int CommandMgr::Reg4Processor(OperandRegion region, ICommand* processor) {
    if (!processor || region.first > region.last) {
        return 0;
    }
    processors_.push_back({region, processor});
    return 1;
}

int CommandMgr::UnReg4Processor(ICommand* processor) {
    return static_cast<int>(std::erase_if(
        processors_, [&](const Processor& p) { return p.command.get() == processor; }));
}

unsigned CommandMgr::ProcessAuthenFeedBack(QVBuffer buffer) {
    return SafeDispatch(FEEDBACK_AUTHEN, buffer);
}
unsigned CommandMgr::ProcessCmdFeedBack(QVBuffer buffer) {
    return SafeDispatch(FEEDBACK_CMD, buffer);
}
unsigned CommandMgr::ProcessMarketFeedBack(QVBuffer buffer) {
    return SafeDispatch(FEEDBACK_MARKET, buffer);
}
unsigned CommandMgr::ProcessMarketDownFeedBack(QVBuffer buffer) {
    return SafeDispatch(FEEDBACK_MARKET_DOWN, buffer);
}

unsigned CommandMgr::Dispatch(EFeedbackEntry entry, const char* data, int length) {
    try {
        if (!data || length <= 0) {
            LogErrorRepeated("[Command] [丢弃空数据]", "[Command] [丢弃空数据]");
            return 0;
        }
        // A payload written as a C string may end in NUL bytes; they are no part of the JSON text.
        size_t size = static_cast<size_t>(length);
        while (size > 0 && data[size - 1] == '\0') {
            --size;
        }
        // Read in the link's buffer itself when it is UTF-8 already (an ASCII answer), otherwise
        // converted straight from it: a large answer is not copied once more first.
        std::string converted;
        std::string_view utf8;
        if (!CCodingConv::ToUTF8View(WireEncoding(), std::string_view(data, size), converted,
                                     utf8)) {
            LogErrorRepeated("[Command] [未知的编码]",
                             "[Command] [未知的编码 " + WireEncoding() + "]");
            return 0;
        }
        if (utf8.data() != data) {
            // Only the converted text is read from here on: the link may drop its buffer now.
            qvEngine::ReleaseDeliveredPayload(data);
        }
        const unsigned link = DeliveringLink();
        auto waits = [&](uint64_t id) {
            auto it = pending_.find(id);
            return it != pending_.end() && WaitsOn(it->second, entry, link);
        };
        // A command that reads its answer from the text spares the parse. It takes only a text
        // the parse would take, and is the command the parsed answer would reach (rule 1).
        if (uint64_t id = 0; PeekIdentifier(utf8, id) && waits(id) && Deliver(id, [&](ICommand& c) {
                                 return c.ProcessFeedbackText(utf8);
                             })) {
            return 1;
        }
        Json::Value answer;
        std::string why;
        if (!JsonText::Parse(utf8, &answer, &why)) {
            LogErrorRepeated("[Command] [丢弃无法解析的数据]",
                             "[Command] [丢弃无法解析的数据 长度:" + std::to_string(length) + "]");
            return 0;
        }
        if (!answer.isArray() || answer.empty()) {
            LogErrorRepeated("[Command] [丢弃非数组数据]",
                             "[Command] [丢弃非数组数据 长度:" + std::to_string(length) + "]");
            return 0;
        }
        // Any result but 1 finishes the command; 0 must not read as declined.
        const auto parsed = [&](ICommand& c) {
            const int result = c.ProcessFeedback(answer);
            return result == 0 ? 2 : result;
        };
        uint64_t id1 = 0;
        uint64_t id0 = 0;
        const bool named1 = IdentifierOf(JsonRead::At(answer, 1), id1);
        const bool named0 = IdentifierOf(JsonRead::At(answer, 0), id0);
        if (named1 && waits(id1)) {
            return Deliver(id1, parsed) ? 1 : 0;
        }
        if (named0 && waits(id0)) {
            return Deliver(id0, parsed) ? 1 : 0;
        }
        int64_t code = 0;
        if (CodeOf(JsonRead::At(answer, 0), code) && DeliverToProcessors(code, answer)) {
            return 1;
        }
        // One of our identifiers that nothing on this link waits for: a late, stray or forged
        // answer. No other command may take it in its place.
        for (const auto& [named, id] : {std::pair{named1, id1}, std::pair{named0, id0}}) {
            if (named && (TDGUID::Issued(id) || pending_.count(id) != 0)) {
                LogErrorRepeated("[Command] [丢弃应答]",
                                 "[Command] [丢弃应答 标识:" + std::to_string(id) +
                                     " 链路:" + std::to_string(link) + " 无等待的请求]");
                return 0;
            }
        }
        if (uint64_t oldest = OldestWithoutIdentifier(entry, link); oldest != 0) {
            return Deliver(oldest, parsed) ? 1 : 0;
        }
        LogErrorRepeated("[Command] [丢弃无人接收的数据]",
                         "[Command] [丢弃无人接收的数据 代码:" + std::to_string(code) + "]");
    } catch (const std::exception& e) {
        LogErrorRepeated("[Command] [处理数据出错]",
                         std::string("[Command] [处理数据出错: ") + e.what() + "]");
    } catch (...) {
        LogErrorRepeated("[Command] [处理数据出错]", "[Command] [处理数据出错]");
    }
    return 0;
}

bool CommandMgr::Deliver(uint64_t id, const std::function<int(ICommand&)>& handle) {
    auto it = pending_.find(id);
    if (it == pending_.end()) {
        return false;
    }
    qvEngine::RefPtr<ICommand> command = it->second.command;
    // The answer is being handled: a close of the link meanwhile (the handler may close it itself
    // once it needs it no more) does not end the command under its own handler.
    it->second.answering = true;
    int result = 2;
    try {
        result = handle(*command);
    } catch (...) {
        // An answer the command could not read ends it, as a finished answer would.
        LogError("[Command] [应答处理出错 " + command->GetDescription() + "]");
        result = 2;
    }
    // The handler may have withdrawn the command, or pushed others.
    it = pending_.find(id);
    if (it == pending_.end() || it->second.command != command) {
        return result != 0;
    }
    if (result == 0) {  // declined: the command is as it was
        it->second.answering = false;
        return false;
    }
    it->second.answering = false;
    if (result == 1 && !it->second.lost.empty()) {
        // More pages were due on a link that closed meanwhile: they will not come.
        const std::string lost = std::move(it->second.lost);
        EndUnanswered(id, CMD_STATUS_LINK_LOST, CMD_END_LINK_LOST, lost);
        DisarmTimerWhenIdle();
        return true;
    }
    it->second.lost.clear();
    if (result == 1) {
        it->second.deadline = clock_->NowMs() + timeout_ms_;
        command->status_ = CMD_STATUS_PAGING;
        return true;
    }
    pending_.erase(it);
    command->status_ = CMD_STATUS_FINISHED;
    End(std::move(command), CMD_END_ANSWERED);
    DisarmTimerWhenIdle();
    return true;
}

bool CommandMgr::DeliverToProcessors(int64_t code, Json::Value& answer) {
    // A snapshot: a processor may register others while it runs.
    std::vector<qvEngine::RefPtr<ICommand>> targets;
    for (const Processor& p : processors_) {
        if (code >= p.region.first && code <= p.region.last) {
            targets.push_back(p.command);
        }
    }
    // Each processor may change what it is given: all but the last get a copy, the last the
    // answer itself (a large push is not copied for one processor).
    for (size_t k = 0; k < targets.size(); ++k) {
        const qvEngine::RefPtr<ICommand>& processor = targets[k];
        Json::Value copy;
        if (k + 1 < targets.size()) {
            copy = answer;
        }
        try {
            processor->ProcessFeedback(k + 1 < targets.size() ? copy : answer);
        } catch (...) {
            LogError("[Command] [推送处理出错 代码:" + std::to_string(code) + "]");
        }
    }
    return !targets.empty();
}

bool CommandMgr::WaitsOn(const Pending& p, EFeedbackEntry entry, unsigned link) const {
    return p.sent && (link != 0 ? p.link == link : EntryServesLink(entry, p.link));
}

uint64_t CommandMgr::OldestWithoutIdentifier(EFeedbackEntry entry, unsigned link) const {
    uint64_t best = 0;
    uint64_t bestOrder = 0;
    for (const auto& [id, p] : pending_) {
        if (WaitsOn(p, entry, link) && !p.command->SentIdentifier() &&
            (best == 0 || p.order < bestOrder)) {
            best = id;
            bestOrder = p.order;
        }
    }
    return best;
}

void CommandMgr::OnSending(ICommand* command, unsigned link) {
    auto it = pending_.find(command->GetId());
    if (it != pending_.end() && it->second.command == command) {
        it->second.sent = true;
        it->second.sending = true;
        it->second.lost.clear();
        it->second.link = link;
    }
}

void CommandMgr::OnSendDone(ICommand* command, bool sent) {
    auto it = pending_.find(command->GetId());
    if (it == pending_.end() || it->second.command != command) {
        return;
    }
    it->second.sending = false;
    if (!it->second.lost.empty() && sent) {
        // Its link closed while it went out: it ends now, as the other commands of the link did.
        // (A copy of the notice: the entry that holds it goes first.)
        const std::string notice = it->second.lost;
        EndUnanswered(it->first, CMD_STATUS_LINK_LOST, CMD_END_LINK_LOST, notice);
        DisarmTimerWhenIdle();
        return;
    }
    if (sent) {
        return;
    }
    qvEngine::RefPtr<ICommand> dropped = std::move(it->second.command);
    pending_.erase(it);
    dropped->owner_ = nullptr;  // its sender learns of it from SendOut's result
    DisarmTimerWhenIdle();
}

void CommandMgr::EndCommandsOfLink(unsigned link, const std::string& linkName) {
    const std::string text = std::string(kLinkLostText) + " " + linkName;
    // The commands waiting now; what their observers send in turn waits as usual.
    std::vector<uint64_t> waiting;
    for (auto& [id, p] : pending_) {
        if (!p.sent || p.link != link) {
            continue;
        }
        if (p.sending || p.answering) {
            p.lost = text;  // told when its send returns, or when its answer leaves it waiting
        } else {
            waiting.push_back(id);
        }
    }
    for (uint64_t id : waiting) {
        EndUnanswered(id, CMD_STATUS_LINK_LOST, CMD_END_LINK_LOST, text);
    }
    DisarmTimerWhenIdle();
}

void CommandMgr::EndUnanswered(uint64_t id,
                               ECmdStatus status,
                               ECmdEnd how,
                               const std::string& text) {
    auto it = pending_.find(id);
    if (it == pending_.end()) {
        return;  // ended meanwhile by an earlier command's observers
    }
    qvEngine::RefPtr<ICommand> command = std::move(it->second.command);
    pending_.erase(it);
    command->status_ = status;
    LogError("[Command] [" + text + " " + command->GetDescription() + "]");
    try {
        command->OnNoAnswer(how, text);
    } catch (...) {
        LogError("[Command] [无应答处理出错]");
    }
    End(std::move(command), how);
}

void CommandMgr::KeepRunning(CParallelCommand* group) {
    if (group && std::find(running_.begin(), running_.end(), group) == running_.end()) {
        running_.push_back(group);
    }
}

void CommandMgr::StopRunning(CParallelCommand* group) {
    auto it = std::find(running_.begin(), running_.end(), group);
    if (it != running_.end()) {
        qvEngine::RefPtr<CParallelCommand> released = std::move(*it);
        running_.erase(it);
    }
}

void CommandMgr::End(qvEngine::RefPtr<ICommand> command, ECmdEnd how) {
    ICommandOwner* owner = std::exchange(command->owner_, nullptr);
    if (owner) {
        owner->OnCommandEnded(command.get(), how);
    }
}

void CommandMgr::SetTimeout(unsigned ms) {
    timeout_ms_ = ms == 0 ? 1 : ms;
    if (timer_id_ != 0) {
        clock_->StopTimer(timer_id_);
        timer_id_ = 0;
    }
    if (!pending_.empty()) {
        ArmTimer();
    }
}

void CommandMgr::ArmTimer() {
    if (timer_id_ != 0) {
        return;
    }
    // Checked a few times per time-out, at most once a second and at least every 10 ms.
    const unsigned period = std::clamp(timeout_ms_ / 4, 10u, 1000u);
    timer_id_ = clock_->StartTimer(period, [this] { CheckTimeouts(); });
}

void CommandMgr::DisarmTimerWhenIdle() {
    if (pending_.empty() && timer_id_ != 0) {
        clock_->StopTimer(timer_id_);
        timer_id_ = 0;
    }
}

void CommandMgr::CheckTimeouts() {
    const uint64_t now = clock_->NowMs();
    std::vector<uint64_t> expired;
    for (const auto& [id, p] : pending_) {
        if (p.deadline <= now) {
            expired.push_back(id);
        }
    }
    for (uint64_t id : expired) {
        EndUnanswered(id, CMD_STATUS_TIMED_OUT, CMD_END_TIMED_OUT, kCommandTimeoutText);
    }
    DisarmTimerWhenIdle();
}

}  // namespace hostLib
