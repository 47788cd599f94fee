// The base of the trading-program service's commands, all on the command layer's default route
// (the trade link).
//
//   request  [code, GUID, header, body]       (header [investor id, session id, session key])
//   answer   [code, GUID, [status, data]]     10000 passed (of a paged answer: its last piece),
//                                             10003 a further piece follows, 10001 failed with the
//                                             reason as data
//
// Every answer reaches each IFeedbackObserver of the command as the command's own record; so does
// the end without an answer (time-out, closed link), with Error 1 and the command manager's text.
// A paged command takes at most kMaxPieces pieces and kMaxItems items: past that it ends as a
// failure, so that a server that never sends the last piece cannot grow memory without bound.
#pragma once

#include <json/value.h>

#include <cstddef>
#include <initializer_list>
#include <string>

#include "hostLib/Command.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/session/FeedbackParam.h"

class qvScript;

namespace script {

inline constexpr int STATUS_SUCCESS = 10000;
inline constexpr int STATUS_FAILURE = 10001;
inline constexpr int STATUS_MORE = 10003;
inline constexpr int STATUS_NO_DATA = 10004;  // the trades answer's "nothing to list"

inline constexpr size_t kMaxPieces = 1000;
inline constexpr size_t kMaxItems = 100000;
// Our own text for a paged answer that went past its caps.
inline constexpr char kTooManyPiecesText[] = "服务器应答的分页过多";

// A JSON array of the items (a request body).
Json::Value Array(std::initializer_list<Json::Value> items);
// The array's items; nothing for any other value.
const Json::Value& Items(const Json::Value& data);
size_t ItemCount(const Json::Value& data);

class CScriptCommand : public hostLib::ICommand {
public:
    CScriptCommand(int code, const char* description);
    ~CScriptCommand() override;

    // Reads the status and data of [code, GUID, [status, data]] and hands them to OnAnswer.
    int ProcessFeedback(Json::Value& answer) final;
    void BuildRequest() override;
    std::string GetDescription() override;
    // No answer came: the observers get NewRecord() with Error 1 and the text.
    void OnNoAnswer(hostLib::ECmdEnd how, const std::string& text) override;

    int Code() const { return code_; }
    // The registered script node, or null.
    static qvScript* Node();

protected:
    virtual Json::Value Body() = 0;
    // A fresh answer record carrying what the command put there (ids, the submitted program).
    virtual qvEngine::RefPtr<FeedbackParam> NewRecord() = 0;
    // One answer: 1 while more pieces belong to the command, 2 when it is finished.
    virtual int OnAnswer(int status, const Json::Value& data) = 0;

    void Tell(FeedbackParam* record);
    // Counts one more piece of `items` items; false (logged) once the caps are passed.
    bool TakePiece(size_t items);
    // Marks the record failed with text and tells the observers; 2.
    int Fail(FeedbackParam* record, const std::string& text);

private:
    const int code_;
    const char* const description_;
    size_t pieces_ = 0;
    size_t items_ = 0;
};

// A command of one answer. Fill reads the data of a passed answer (10000) into the record. With
// kAnyOther every other status is a failure (Error 1, the data as the reason); with kFailureOnly
// only 10001 is, and another status leaves the record unfilled with Error 0.
class COneAnswerCommand : public CScriptCommand {
public:
    enum class EFailure { kAnyOther, kFailureOnly };

    COneAnswerCommand(int code, const char* description, EFailure failure);

protected:
    int OnAnswer(int status, const Json::Value& data) final;
    virtual void Fill(const Json::Value& data, FeedbackParam* record) = 0;

private:
    const EFailure failure_;
};

}  // namespace script
