#include "job/DestinationConflicts.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace quillmarsh {

namespace fs = std::filesystem;

namespace {

fs::path comparable(const fs::path& path) {
    return fs::absolute(path).lexically_normal();
}

} // namespace

std::vector<DestinationConflict> findDestinationConflicts(const std::vector<fs::path>& jobSources,
                                                          const std::vector<DestinationClaim>& claims) {
    std::map<fs::path, const fs::path*> sources;
    for (const auto& source : jobSources) {
        sources.emplace(comparable(source), &source);
    }
    std::vector<fs::path> claimSources;
    for (const auto& claim : claims) {
        claimSources.push_back(comparable(claim.source));
    }
    std::vector<std::size_t> order(claims.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return claimSources[a] < claimSources[b]; });

    std::vector<DestinationConflict> conflicts;
    std::map<fs::path, std::size_t> claimed;
    for (std::size_t index : order) {
        const fs::path destination = comparable(claims[index].destination);
        if (destination != claimSources[index]) {
            if (auto source = sources.find(destination); source != sources.end()) {
                conflicts.push_back({index, *source->second, true});
                continue;
            }
        }
        if (auto holder = claimed.find(destination); holder != claimed.end()) {
            conflicts.push_back({index, claims[holder->second].source, false});
            continue;
        }
        claimed.emplace(destination, index);
    }
    std::sort(conflicts.begin(), conflicts.end(),
              [](const DestinationConflict& a, const DestinationConflict& b) { return a.claim < b.claim; });
    return conflicts;
}

} // namespace quillmarsh
