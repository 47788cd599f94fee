// Prints the first request identifiers of a run of the program, one a line: the count given as
// the only argument (default 1). Tests start it to compare the identifiers of separate runs.
#include <cstdio>
#include <cstdlib>

#include "hostLib/TDGUID.h"

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1;
    for (long i = 0; i < count; ++i) {
        hostLib::TDGUID guid;
        std::printf("%s\n", guid.ToString().c_str());
    }
    return 0;
}
