// The commands on programs and templates.
//
//   4501 add            body [file, program text]          data: the stored program (object)
//   4502 delete         body [program id]                  a passed answer removes the id from the
//                                                          node's program cache
//   4503 modify         body [program id, file, text]      data: the stored program (object)
//   4506 program list   body ["all"] or [filter number]    data: [program, ...] in pieces
//   4514 templates      body {}                            data: [{"file", "note"}, ...]
//   4515 template code  body [template file]               data: [header object, program text]
//   4517 program code   body [program id]                  data: [header object, program text]
//
// The program text is ComposeHeader's (ProgramHeader.h).
#pragma once

#include <string>

#include "ScriptCommand.h"
#include "qvEngine/script/ProgramRecords.h"

namespace script {

// Add (4501) and modify (4503): the submitted program is the request and the start of the answer
// record, whose HeaderLines is the composed header's.
class CPTraderUploadCmd : public COneAnswerCommand {
public:
    CPTraderUploadCmd(int code, const char* description, const qvEngine::SPTrader& trader);
    void BuildRequest() override;

protected:
    qvEngine::RefPtr<FeedbackParam> NewRecord() override;
    void Fill(const Json::Value& data, FeedbackParam* record) override;

    qvEngine::SPTrader request_;
    qvEngine::SPTrader answer_;
    std::string text_;  // the composed program text
};

class CNewPTradersCmd : public CPTraderUploadCmd {
public:
    static constexpr int kCode = 4501;
    explicit CNewPTradersCmd(const qvEngine::SPTrader& trader);

protected:
    Json::Value Body() override;
};

class CModPTradersCmd : public CPTraderUploadCmd {
public:
    static constexpr int kCode = 4503;
    explicit CModPTradersCmd(const qvEngine::SPTrader& trader);

protected:
    Json::Value Body() override;
};

class CDelPTradersCmd : public COneAnswerCommand {
public:
    static constexpr int kCode = 4502;
    explicit CDelPTradersCmd(int traderId);

protected:
    Json::Value Body() override;
    qvEngine::RefPtr<FeedbackParam> NewRecord() override;
    void Fill(const Json::Value& data, FeedbackParam* record) override;

private:
    const int trader_id_;
};

// The program list: every piece adds its programs (a later one of the same id replaces the
// earlier); the last piece finishes. The filtered form hands the programs to the observer; the
// "all" form replaces the node's program cache with them and hands over an empty record. A list
// that fails or ends without its last piece leaves the cache as it was.
class CQryPTradersCmd : public CScriptCommand {
public:
    static constexpr int kCode = 4506;
    CQryPTradersCmd();  // "all"
    explicit CQryPTradersCmd(int filter);
    void BuildRequest() override;

protected:
    Json::Value Body() override;
    qvEngine::RefPtr<FeedbackParam> NewRecord() override;
    int OnAnswer(int status, const Json::Value& data) override;

private:
    const bool all_;
    const int filter_;
    qvEngine::PTraderMap traders_;
};

class CQryPTraderTempsCmd : public COneAnswerCommand {
public:
    static constexpr int kCode = 4514;
    CQryPTraderTempsCmd();

protected:
    Json::Value Body() override;
    qvEngine::RefPtr<FeedbackParam> NewRecord() override;
    void Fill(const Json::Value& data, FeedbackParam* record) override;
};

// The code of a program (4517, its id in the record) or a template (4515).
class CPTraderCodeCmd : public COneAnswerCommand {
public:
    CPTraderCodeCmd(int code, const char* description, unsigned traderId);

protected:
    qvEngine::RefPtr<FeedbackParam> NewRecord() override;
    void Fill(const Json::Value& data, FeedbackParam* record) override;

private:
    const unsigned trader_id_;
};

class CQryPTraderCodeCmd : public CPTraderCodeCmd {
public:
    static constexpr int kCode = 4517;
    explicit CQryPTraderCodeCmd(int traderId);

protected:
    Json::Value Body() override;

private:
    const int trader_id_;
};

class CQryPTraderTempCodeCmd : public CPTraderCodeCmd {
public:
    static constexpr int kCode = 4515;
    explicit CQryPTraderTempCodeCmd(const std::string& file);

protected:
    Json::Value Body() override;

private:
    const std::string file_;
};

}  // namespace script
