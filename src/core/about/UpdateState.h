#pragma once

#include <cstdint>
#include <string>

namespace quillmarsh {

// Where the update check stands. It starts at Checking and moves once to one of the other three.
enum class UpdateState : std::uint32_t { Checking = 0, Failed = 1, NewerAvailable = 2, UpToDate = 3 };

struct UpdateResult {
    UpdateState state = UpdateState::Checking;
    std::string remoteVersion; // the newer version found; empty unless state is NewerAvailable
};

} // namespace quillmarsh
