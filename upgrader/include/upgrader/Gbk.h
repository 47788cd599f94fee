// GBK, the form the update server sees of every text, and the byte limits counted in it.
#pragma once

#include <cstddef>
#include <string>

namespace upgrader {

// UTF-8 to GBK and back (iconv). False for text that is not valid in the source coding or has no
// form in the target one.
bool ToGbk(const std::string& utf8, std::string* gbk);
bool FromGbk(const std::string& gbk, std::string* utf8);

// The longest leading part of utf8 whose GBK form has at most maxBytes bytes, never cut inside a
// character; empty when utf8 has no GBK form.
std::string CutToGbkBytes(const std::string& utf8, size_t maxBytes);

}  // namespace upgrader
