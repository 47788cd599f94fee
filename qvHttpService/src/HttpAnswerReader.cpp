#include "HttpAnswerReader.h"

#include <climits>

HttpAnswerReader::HttpAnswerReader(size_t maxBody) : maxBody_(maxBody) {
    http_parser_init(&parser_, HTTP_RESPONSE);
    parser_.data = this;
}

const http_parser_settings& HttpAnswerReader::Settings() {
    static const http_parser_settings settings = [] {
        http_parser_settings s{};
        s.on_headers_complete = &HttpAnswerReader::OnHeadersComplete;
        s.on_body = &HttpAnswerReader::OnBody;
        s.on_message_complete = &HttpAnswerReader::OnMessageComplete;
        return s;
    }();
    return settings;
}

HttpAnswerReader& HttpAnswerReader::Of(http_parser* parser) {
    return *static_cast<HttpAnswerReader*>(parser->data);
}

void HttpAnswerReader::Stop(EState state, EFailure failure) {
    state_ = state;
    failure_ = failure;
    http_parser_pause(&parser_, 1);
}

int HttpAnswerReader::OnHeadersComplete(http_parser* parser) {
    HttpAnswerReader& self = Of(parser);
    self.status_ = static_cast<int>(parser->status_code);
    if (self.status_ < 200 || self.status_ > 299) {
        self.Stop(EState::kFailed, EFailure::kStatus);
    } else if ((parser->flags & F_CHUNKED) == 0 && parser->content_length != ULLONG_MAX &&
               parser->content_length > self.maxBody_) {
        self.Stop(EState::kFailed, EFailure::kTooLarge);  // announced too long: no need to wait
    }
    return 0;
}

int HttpAnswerReader::OnBody(http_parser* parser, const char* at, size_t length) {
    HttpAnswerReader& self = Of(parser);
    if (length > self.maxBody_ - self.body_.size()) {
        self.Stop(EState::kFailed, EFailure::kTooLarge);
        return 0;
    }
    self.body_.append(at, length);
    return 0;
}

int HttpAnswerReader::OnMessageComplete(http_parser* parser) {
    Of(parser).Stop(EState::kComplete, EFailure::kNone);
    return 0;
}

HttpAnswerReader::EState HttpAnswerReader::Feed(const char* data, size_t length) {
    if (state_ != EState::kReading || length == 0) {
        return state_;
    }
    http_parser_execute(&parser_, &Settings(), data, length);
    if (state_ == EState::kReading && HTTP_PARSER_ERRNO(&parser_) != HPE_OK) {
        state_ = EState::kFailed;
        failure_ = HTTP_PARSER_ERRNO(&parser_) == HPE_HEADER_OVERFLOW ? EFailure::kHeadersTooLarge
                                                                      : EFailure::kMalformed;
    }
    if (state_ == EState::kFailed) {
        body_.clear();
        body_.shrink_to_fit();
    }
    return state_;
}

HttpAnswerReader::EState HttpAnswerReader::Finish() {
    if (state_ != EState::kReading) {
        return state_;
    }
    // A zero-length read tells the parser that the connection ended: a body read up to the end
    // is then complete.
    http_parser_execute(&parser_, &Settings(), nullptr, 0);
    if (state_ == EState::kReading) {
        state_ = EState::kFailed;
        failure_ = EFailure::kTruncated;
        body_.clear();
        body_.shrink_to_fit();
    }
    return state_;
}

std::string HttpAnswerReader::TakeBody() {
    if (state_ != EState::kComplete) {
        return {};
    }
    std::string body;
    body.swap(body_);
    return body;
}

const char* HttpAnswerReader::FailureText(EFailure failure) {
    switch (failure) {
        case EFailure::kNone:
            return "none";
        case EFailure::kMalformed:
            return "not an HTTP response";
        case EFailure::kStatus:
            return "error status";
        case EFailure::kTooLarge:
            return "body over the size cap";
        case EFailure::kHeadersTooLarge:
            return "header block over the size cap";
        case EFailure::kTruncated:
            return "connection ended before the response did";
    }
    return "unknown";
}
