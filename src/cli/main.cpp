#include "CliOptions.h"
#include "CliSession.h"

#include <iostream>

int main(int argc, char** argv) {
    return quillmarsh::cli::runCli(argc, argv, std::cout, std::cerr);
}
