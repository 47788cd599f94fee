#include "clientLogin/UserNameCheck.h"

#include "hostLib/CodingConv.h"

namespace clientLogin {

const char kUserNameTooLong[] =
    "用户名称输入长度超出限制,将被自动截断，\n最多允许输入10个汉字，请重新输入";
const char kUserNameBlank[] = "用户名称中不能包含空格,请重新输入";
const char kUserNameIllegal[] =
    "用户名称含有非法字符，只允许包含：\n中文输入：汉字、字母、数字及各种中文字符,\n"
    "英文输入：字母、数字、及括号\n请重新输入";

namespace {

// The length of the UTF-8 character starting at text[i] (1 for a stray byte).
size_t CharacterLength(const std::string& text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    if (lead >= 0xF0) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    return i + length <= text.size() ? length : 1;
}

bool IsAllowedAscii(char c) {
    return c == '(' || c == ')' || c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
           (c >= 'a' && c <= 'z');
}

// The GBK bytes of one non-ASCII character; empty when it has no GBK form.
std::string GbkForm(const std::string& character) {
    std::string gbk;
    if (!hostLib::CCodingConv::FromUTF8("GBK", character, gbk)) {
        return {};
    }
    // The converter writes '?' for a character it cannot hold; a real GBK form has high bytes.
    if (gbk.empty() || static_cast<unsigned char>(gbk[0]) < 0x80) {
        return {};
    }
    return gbk;
}

}  // namespace

SUserNameCheck CheckUserName(const std::string& utf8) {
    SUserNameCheck result;
    size_t gbkBytes = 0;
    for (size_t i = 0; i < utf8.size();) {
        const size_t length = CharacterLength(utf8, i);
        const char first = utf8[i];
        size_t width = 0;  // GBK bytes of an allowed character, 0 for an offending one
        if (static_cast<unsigned char>(first) < 0x80) {
            width = IsAllowedAscii(first) ? 1 : 0;
        } else {
            width = GbkForm(utf8.substr(i, length)).size();
        }
        if (width != 0 && gbkBytes + width > kUserNameMaxBytes) {
            result.Message = kUserNameTooLong;
        } else if (width == 0) {
            result.Message = first == ' ' ? kUserNameBlank : kUserNameIllegal;
        }
        if (!result.Message.empty()) {
            result.Accepted = utf8.substr(0, i);
            return result;
        }
        gbkBytes += width;
        i += length;
    }
    result.Accepted = utf8;
    return result;
}

}  // namespace clientLogin
