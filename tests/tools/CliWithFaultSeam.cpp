// quillmarsh-cli with the engine's fault seam driven by the environment, for the end-to-end tests only:
// at the first file-system step that matches, it does one thing to the world or to itself, so that a
// test can act at an exact point of a job (between discovery and a file's turn, after every file is done)
// without racing it.
//
//   QM_FAULT_STEP    open | rename | remove | flush | copy | write   (required)
//   QM_FAULT_PATH    the path the step must name; any path when unset
//   QM_FAULT_ACTION  remove:PATH  removes PATH
//                    fifo:PATH    puts a named pipe in PATH's place
//                    signal:N     sends signal N to the program itself
//                    throw        throws an exception that is no std::exception out of the step
#include "CliSession.h"
#include "platform/FaultInjection.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using quillmarsh::FileStep;

// Thrown by the throw action: no handler for std::exception catches it.
struct SeamFault {};

std::optional<FileStep> stepNamed(const std::string& name) {
    static const std::map<std::string, FileStep> steps{
        {"open", FileStep::Open},   {"rename", FileStep::Rename}, {"remove", FileStep::Remove},
        {"flush", FileStep::Flush}, {"copy", FileStep::Copy},     {"write", FileStep::Write},
        {"link", FileStep::Link}};
    const auto found = steps.find(name);
    return found == steps.end() ? std::nullopt : std::optional<FileStep>(found->second);
}

void act(const std::string& action) {
    const std::string argument = action.substr(action.find(':') + 1);
    if (action.rfind("remove:", 0) == 0) {
        fs::remove(argument);
    } else if (action.rfind("fifo:", 0) == 0) {
        fs::remove(argument);
        ::mkfifo(argument.c_str(), 0600);
    } else if (action.rfind("signal:", 0) == 0) {
        std::raise(std::stoi(argument));
    } else if (action == "throw") {
        throw SeamFault{};
    }
}

bool installSeam() {
    const char* stepText = std::getenv("QM_FAULT_STEP");
    const char* actionText = std::getenv("QM_FAULT_ACTION");
    if (stepText == nullptr || actionText == nullptr) {
        return true;
    }
    const std::optional<FileStep> step = stepNamed(stepText);
    if (!step) {
        std::cerr << "quillmarsh-cli-fault-seam: unknown step " << stepText << "\n";
        return false;
    }
    const char* pathText = std::getenv("QM_FAULT_PATH");
    const std::optional<fs::path> only = pathText ? std::optional<fs::path>(pathText) : std::nullopt;
    const std::string action = actionText;
    auto done = std::make_shared<std::atomic<bool>>(false);
    quillmarsh::setFileStepHook([=](FileStep at, const fs::path& path) {
        if (at != *step || (only && path != *only) || done->exchange(true)) {
            return;
        }
        act(action);
    });
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (!installSeam()) {
        return 2;
    }
    return quillmarsh::cli::runCli(argc, argv, std::cout, std::cerr);
}
