// Facts about the machine and the running program, as texts for the start-up log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace clientbase {

// "%d.%d.%d.%d" of the running program's version note (see qvEngine/FileVersion.h); false and
// version unchanged when the program carries none.
bool ReadExeVersion(std::string* version);
// Finds the version note in a block of ELF notes whose entries are aligned to align bytes.
bool FindVersionNote(const unsigned char* notes,
                     size_t size,
                     size_t align,
                     uint32_t* versionMS,
                     uint32_t* versionLS);

// "总物理内存:%ld MB，可用物理内存:%ld MB，虚拟内存:%ld MB"; always 1.
int ReadMemoryInfo(std::string* text);
// "MajorVersion:%d, MinorVersion:%d, BuildNumber:%d, PlatformId:%d, CSDVersion:%s" from the
// kernel's release and the distribution's name; 0 (text unchanged) when the kernel does not tell.
int ReadOSInfo(std::string* text);
// The processor's model name (true), or the counts-and-kinds fallback (false).
bool ReadCPUInfo(std::string* text);

// The value of the first "key : value" line of a /proc-style text whose key is exactly key.
bool FindProcField(const std::string& content, const std::string& key, std::string* value);

}  // namespace clientbase
