// A look at a shared library's file before the dynamic loader maps it: the loader trusts the
// file's own headers and touches pages past the end of a cut-short file, which kills the process
// with SIGBUS. The check reads the ELF header and the program headers and requires every segment,
// and the header tables, to lie inside the file.
#pragma once

#include <string>

namespace qvEngine {

// Empty when the file at path is an ELF file of this machine's class whose headers and segments
// lie within it, or when it cannot be opened (the loader then says why); otherwise the reason.
std::string ElfFileProblem(const std::string& path);

}  // namespace qvEngine
