#include "platform/FaultInjection.h"

#include <atomic>
#include <memory>

namespace quillmarsh {

namespace {

// The flag keeps the common case, no hook, to one relaxed load.
std::atomic<bool> hookSet{false};

std::shared_ptr<const FileStepHook>& hookSlot() {
    static std::shared_ptr<const FileStepHook> slot;
    return slot;
}

} // namespace

void setFileStepHook(FileStepHook hook) {
    const bool set = static_cast<bool>(hook);
    std::atomic_store(&hookSlot(), set ? std::make_shared<const FileStepHook>(std::move(hook))
                                       : std::shared_ptr<const FileStepHook>());
    hookSet.store(set);
}

void beforeFileStep(FileStep step, const std::filesystem::path& path) {
    if (!hookSet.load(std::memory_order_relaxed)) {
        return;
    }
    if (auto hook = std::atomic_load(&hookSlot())) {
        (*hook)(step, path);
    }
}

} // namespace quillmarsh
