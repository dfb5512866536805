#include "CliOptions.h"
#include "CliSession.h"
#include "platform/MemoryTuning.h"

#include <iostream>

int main(int argc, char** argv) {
    quillmarsh::tuneMemoryAllocator();
    return quillmarsh::cli::runCli(argc, argv, std::cout, std::cerr);
}
