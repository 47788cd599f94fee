// Reads one HTTP/1.1 response as its bytes arrive, in pieces of any size: the body sent with
// chunked transfer coding, with a Content-Length or up to the end of the connection. Parsing is
// Debian's libhttp-parser (2.9.4); its upstream was archived in 2022 and is frozen, so it stays
// behind this class alone.
//
// The body is kept up to a cap (a longer one fails the answer), the headers are not kept at all
// (the parser bounds them itself), and only a 2xx status counts. The body is handed out only once
// the whole response has been read; bytes after it are ignored.
//
//   HttpAnswerReader reader(kMaxBody);
//   reader.Feed(bytes, count);        // as they arrive
//   reader.Finish();                  // at the end of the connection
//   if (reader.State() == HttpAnswerReader::EState::kComplete) use(reader.TakeBody());
#pragma once

#include <http_parser.h>

#include <cstddef>
#include <string>

class HttpAnswerReader {
public:
    enum class EState { kReading, kComplete, kFailed };
    enum class EFailure {
        kNone,
        kMalformed,        // not HTTP, or the parser refused it
        kStatus,           // a status outside 200..299
        kTooLarge,         // the body passes the cap
        kHeadersTooLarge,  // the header block passes the parser's cap
        kTruncated,        // the connection ended before the response did
    };

    explicit HttpAnswerReader(size_t maxBody);
    HttpAnswerReader(const HttpAnswerReader&) = delete;
    HttpAnswerReader& operator=(const HttpAnswerReader&) = delete;

    // Reads more bytes of the response; ignored once the state is no longer kReading.
    EState Feed(const char* data, size_t length);
    // The connection ended: a response read up to the end completes, anything unfinished fails.
    EState Finish();

    EState State() const { return state_; }
    EFailure Failure() const { return failure_; }
    // The response's status code (0 before the status line was read).
    int Status() const { return status_; }
    // Bytes of the body kept so far; never more than the cap.
    size_t BodyBytes() const { return body_.size(); }
    // The body of a complete response (empty in any other state); the reader keeps none of it.
    std::string TakeBody();

    static const char* FailureText(EFailure failure);

private:
    static const http_parser_settings& Settings();
    static int OnHeadersComplete(http_parser* parser);
    static int OnBody(http_parser* parser, const char* at, size_t length);
    static int OnMessageComplete(http_parser* parser);
    static HttpAnswerReader& Of(http_parser* parser);
    // Ends reading from inside a callback: the parser stops at the byte it is on.
    void Stop(EState state, EFailure failure);

    http_parser parser_{};
    size_t maxBody_;
    std::string body_;
    int status_ = 0;
    EState state_ = EState::kReading;
    EFailure failure_ = EFailure::kNone;
};
