#include "job/DestinationConflicts.h"

#include "job/ResultNaming.h"
#include "platform/FileIdentity.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <sys/stat.h>

namespace quillmarsh {

namespace fs = std::filesystem;

namespace {

constexpr int kMostOtherNames = 10000;

fs::path comparable(const fs::path& path) {
    return fs::absolute(path).lexically_normal();
}

// A name's place; a name whose folder cannot be reached is known by its spelling alone.
EntryPlace placeOf(const fs::path& path) {
    if (std::optional<EntryPlace> place = entryPlaceOf(path)) {
        return *place;
    }
    return EntryPlace{FileIdentity{}, comparable(path).string()};
}

std::optional<FileIdentity> identityIfAny(const fs::path& path) {
    try {
        return identityAt(path);
    } catch (const fs::filesystem_error&) {
        return std::nullopt; // unreachable: the move will say why
    }
}

enum class Existing { Nothing, Folder, RegularFile, Other };

Existing whatIsAt(const fs::path& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
        return Existing::Nothing; // absent, or not to be reached (a name too long): the move says why
    }
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) {
        return Existing::Other; // a link that leads nowhere
    }
    if (S_ISDIR(target.st_mode)) {
        return Existing::Folder;
    }
    return S_ISREG(target.st_mode) ? Existing::RegularFile : Existing::Other;
}

class Settlement {
  public:
    Settlement(const std::vector<fs::path>& jobSources, const std::vector<DestinationClaim>& claims) {
        for (const auto& claim : claims) {
            destinationPlaces.push_back(placeOf(claim.destination));
            wanted.insert(destinationPlaces.back());
        }
        for (const auto& source : jobSources) {
            Known& known = sources[source];
            known.place = placeOf(source);
            known.identity = identityIfAny(source);
            sourcePlaces.emplace(known.place, &source);
            if (known.identity) {
                sourceIdentities.emplace(*known.identity, &source);
            }
        }
    }

    DestinationDecision judge(std::size_t index, const DestinationClaim& claim,
                              const std::function<bool(const fs::path&)>& sameContent) {
        DestinationDecision decision;
        decision.destination = claim.destination;
        const EntryPlace& place = destinationPlaces[index];
        const Known& source = knownSource(claim.source);
        const bool ownName = place == source.place;
        if (!ownName && refusedForASource(claim, source, place, decision)) {
            return decision;
        }
        if (auto holder = claimed.find(place); holder != claimed.end()) {
            return refused(decision, DestinationDecision::Holder::Result, holder->second);
        }
        claimed.emplace(place, claim.source);
        if (ownName) {
            decision.kind = DestinationDecision::Kind::OwnSource;
            return decision;
        }
        switch (whatIsAt(claim.destination)) {
        case Existing::Nothing:
        case Existing::Folder:
            return decision;
        case Existing::RegularFile:
            try {
                decision.existing = readFileSnapshot(claim.destination);
                if (sameContent(claim.destination)) {
                    decision.kind = DestinationDecision::Kind::SameContent;
                    return decision;
                }
            } catch (const std::exception&) {
                // not to be read: it is kept, as any different file
            }
            break;
        case Existing::Other:
            break;
        }
        return otherName(decision, claim.destination, claim.source);
    }

  private:
    // What is known of a source: where its name lives and which file it is.
    struct Known {
        EntryPlace place;
        std::optional<FileIdentity> identity;
    };

    const Known& knownSource(const fs::path& path) {
        auto found = sources.find(path);
        if (found == sources.end()) {
            found = sources.emplace(path, Known{placeOf(path), identityIfAny(path)}).first;
        }
        return found->second;
    }

    bool refusedForASource(const DestinationClaim& claim, const Known& source, const EntryPlace& place,
                           DestinationDecision& decision) {
        if (auto other = sourcePlaces.find(place); other != sourcePlaces.end()) {
            refused(decision, DestinationDecision::Holder::Source, *other->second);
            return true;
        }
        std::optional<FileIdentity> identity = identityIfAny(claim.destination);
        if (!identity) {
            return false;
        }
        if (identity == source.identity) {
            refused(decision, DestinationDecision::Holder::SourceItself, claim.destination);
            return true;
        }
        if (auto other = sourceIdentities.find(*identity); other != sourceIdentities.end()) {
            refused(decision, DestinationDecision::Holder::Source, *other->second);
            return true;
        }
        return false;
    }

    static DestinationDecision& refused(DestinationDecision& decision, DestinationDecision::Holder holder,
                                        const fs::path& other) {
        decision.kind = DestinationDecision::Kind::Refused;
        decision.holder = holder;
        decision.other = other;
        return decision;
    }

    // The first numbered name that no file, no source and no claim has or wants.
    DestinationDecision& otherName(DestinationDecision& decision, const fs::path& destination,
                                   const fs::path& claimant) {
        for (int n = 2; n <= kMostOtherNames; ++n) {
            const fs::path candidate = numberedName(destination, n);
            const EntryPlace place = placeOf(candidate);
            if (wanted.count(place) != 0 || claimed.count(place) != 0 || sourcePlaces.count(place) != 0 ||
                whatIsAt(candidate) != Existing::Nothing) {
                continue;
            }
            claimed.emplace(place, claimant);
            decision.kind = DestinationDecision::Kind::OtherName;
            decision.destination = candidate;
            return decision;
        }
        // No free name: the move refuses to replace the file, and the source stays.
        decision.kind = DestinationDecision::Kind::Free;
        return decision;
    }

    std::map<EntryPlace, const fs::path*> sourcePlaces;
    std::map<FileIdentity, const fs::path*> sourceIdentities;
    std::map<fs::path, Known> sources;
    std::vector<EntryPlace> destinationPlaces; // by claim
    std::set<EntryPlace> wanted;               // every claim's own destination: no other name for another
    std::map<EntryPlace, fs::path> claimed;    // by the source that claimed it
};

} // namespace

std::vector<DestinationDecision>
settleDestinations(const std::vector<fs::path>& jobSources, const std::vector<DestinationClaim>& claims,
                   const std::function<bool(std::size_t, const fs::path&)>& sameContent) {
    std::vector<fs::path> claimSources;
    for (const auto& claim : claims) {
        claimSources.push_back(comparable(claim.source));
    }
    std::vector<std::size_t> order(claims.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return claimSources[a] < claimSources[b]; });

    Settlement settlement(jobSources, claims);
    std::vector<DestinationDecision> decisions(claims.size());
    for (std::size_t index : order) {
        decisions[index] = settlement.judge(
            index, claims[index], [&](const fs::path& existing) { return sameContent(index, existing); });
    }
    return decisions;
}

} // namespace quillmarsh
