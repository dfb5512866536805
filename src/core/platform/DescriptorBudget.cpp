#include "platform/DescriptorBudget.h"

#include <algorithm>
#include <atomic>
#include <sys/resource.h>
#include <utility>

namespace quillmarsh {

namespace {

long initialBudget() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 0;
    }
    if (limit.rlim_cur < limit.rlim_max) {
        struct rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    // Descriptors above a million would only hide a missing limit; the reserve covers the worker threads'
    // open files, the log, and the libraries.
    const long usable = static_cast<long>(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
    const long reserve = std::max(256L, usable / 8);
    return std::max(0L, usable - reserve);
}

std::atomic<long>& available() {
    static std::atomic<long> count{initialBudget()};
    return count;
}

} // namespace

DescriptorTicket::DescriptorTicket() {
    if (available().fetch_sub(1) > 0) {
        held = true;
    } else {
        available().fetch_add(1);
    }
}

DescriptorTicket::~DescriptorTicket() {
    if (held) {
        available().fetch_add(1);
    }
}

DescriptorTicket::DescriptorTicket(DescriptorTicket&& other) noexcept
    : held(std::exchange(other.held, false)) {}

DescriptorTicket& DescriptorTicket::operator=(DescriptorTicket&& other) noexcept {
    if (this != &other) {
        if (held) {
            available().fetch_add(1);
        }
        held = std::exchange(other.held, false);
    }
    return *this;
}

} // namespace quillmarsh
