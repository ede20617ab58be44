#include "Movement/MovementTargetCandidates.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool HasNaN(const eng::float3& p) { return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z); }
bool OnGround(const eng::float3& p) { return std::isfinite(p.x) && std::isfinite(p.z); }

// (distance, candidate index) in lexicographic order: the nearest, then the earliest.
bool Better(float d, int32_t index, float bestDistance, int32_t bestIndex) {
    if (bestIndex < 0) return true;
    return d < bestDistance || (d == bestDistance && index < bestIndex);
}

// The grid column (or row) of a coordinate, kept within [0, dims - 1]; clamped before the
// conversion, so huge or infinite quotients stay defined.
int32_t CellIndex(float v, float origin, float cell, int32_t dims) {
    float c = std::floor((v - origin) / cell);
    if (!(c >= 0.0f)) return 0;
    if (c >= float(dims - 1)) return dims - 1;
    return int32_t(c);
}

}  // namespace

void MovementTargetCandidates::Build(const SpatialComponent& spatial,
                                     const eng::ComponentLookup<eng::LocalToWorld>& entitiesWithPositions,
                                     const eng::ComponentLookup<DeadTag>& deadEntities,
                                     const eng::ComponentLookup<OwnerComponent>& entitiesWithOwners) {
    // Which snapshot entries are candidates, and whose: looked up in parallel, gathered in order.
    const int32_t count = spatial.entities.length;
    found_.resize(size_t(count));
    struct Gather {
        const SpatialComponent* spatial;
        const eng::ComponentLookup<eng::LocalToWorld>* positions;
        const eng::ComponentLookup<DeadTag>* dead;
        const eng::ComponentLookup<OwnerComponent>* owners;
        Found* found;
        int32_t count;
    } gather{&spatial, &entitiesWithPositions, &deadEntities, &entitiesWithOwners, found_.data(), count};
    constexpr int32_t Batch = 1024;
    const Gather* g = &gather;  // one pointer, so the pool's call allocates nothing
    eng::JobSystem::ParallelFor((count + Batch - 1) / Batch, [g](int b) {
        for (int32_t i = b * Batch; i < std::min(g->count, (b + 1) * Batch); ++i) {
            eng::Entity e = g->spatial->entities[i];
            OwnerComponent owner;
            const bool candidate = !g->dead->HasComponent(e) && g->owners->TryGetComponent(e, owner) &&
                                   g->positions->HasComponent(e);
            g->found[i] = {candidate, candidate ? owner.owner : CountryOwner{}};
        }
    });
    std::vector<Entry>& entries = entries_;
    entries.clear();
    owners_.clear();
    for (int32_t i = 0; i < count; ++i) {
        const Found& f = found_[size_t(i)];
        if (!f.candidate) continue;
        entries.push_back({f.owner, i});
        if (std::find(owners_.begin(), owners_.end(), f.owner) == owners_.end()) owners_.push_back(f.owner);
    }
    // Owner by owner in ascending order, each in snapshot order (a stable sort by owner; there are
    // only a few owners).
    std::sort(owners_.begin(), owners_.end(), [](CountryOwner a, CountryOwner b) { return int32_t(a) < int32_t(b); });

    entities_.clear();
    positions_.clear();
    runs_.clear();
    cellStart_.clear();
    cellEntries_.clear();
    outside_.clear();
    for (CountryOwner owner : owners_)
        for (const Entry& entry : entries) {
            if (entry.owner != owner) continue;
            if (runs_.empty() || runs_.back().owner != entry.owner)
                runs_.push_back({entry.owner, int32_t(entities_.size()), int32_t(entities_.size())});
            entities_.push_back(spatial.entities[entry.index]);
            positions_.push_back(spatial.positions[entry.index]);
            ++runs_.back().end;
        }
    for (OwnerRun& run : runs_) BuildGrid(run);
}

void MovementTargetCandidates::BuildGrid(OwnerRun& run) {
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    int32_t onGround = 0;
    run.outsideBegin = int32_t(outside_.size());
    for (int32_t i = run.begin; i < run.end; ++i) {
        const eng::float3& p = positions_[size_t(i)];
        if (HasNaN(p)) {
            if (run.firstNaN < 0) run.firstNaN = i;
            continue;
        }
        if (!OnGround(p)) {
            outside_.push_back(i);
            continue;
        }
        if (onGround++ == 0) {
            minX = maxX = p.x;
            minZ = maxZ = p.z;
        } else {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
        }
    }
    run.outsideEnd = int32_t(outside_.size());
    run.cellsBegin = int32_t(cellStart_.size());
    if (onGround == 0) {
        run.dimsX = run.dimsZ = 0;
        return;
    }
    // About two entries per cell, and never more cells than entries allow.
    const float extentX = std::max(maxX - minX, 1e-3f), extentZ = std::max(maxZ - minZ, 1e-3f);
    float cell = std::sqrt(extentX * extentZ / std::max(1.0f, float(onGround) * 0.5f));
    const float most = std::max(1.0f, float(onGround));
    cell = std::max({cell, extentX / most, extentZ / most, 1e-3f});
    if (!std::isfinite(cell)) cell = std::numeric_limits<float>::max();
    run.cellSize = cell;
    run.originX = minX;
    run.originZ = minZ;
    run.dimsX = int32_t(std::clamp(std::floor(extentX / cell) + 1.0f, 1.0f, most));
    run.dimsZ = int32_t(std::clamp(std::floor(extentZ / cell) + 1.0f, 1.0f, most));

    auto cellOf = [&](const eng::float3& p) {
        return CellIndex(p.z, run.originZ, cell, run.dimsZ) * run.dimsX + CellIndex(p.x, run.originX, cell, run.dimsX);
    };
    const int32_t cells = run.dimsX * run.dimsZ;
    cellStart_.resize(size_t(run.cellsBegin + cells + 1), 0);
    int32_t* start = cellStart_.data() + run.cellsBegin;
    const int32_t entriesBegin = int32_t(cellEntries_.size());
    for (int32_t i = run.begin; i < run.end; ++i) {
        const eng::float3& p = positions_[size_t(i)];
        if (!HasNaN(p) && OnGround(p)) ++start[cellOf(p) + 1];
    }
    start[0] = entriesBegin;
    for (int32_t c = 0; c < cells; ++c) start[c + 1] += start[c];
    cellEntries_.resize(size_t(start[cells]));
    std::vector<int32_t>& fill = fill_;
    fill.assign(size_t(cells), 0);
    // Ascending candidate order inside each cell.
    for (int32_t i = run.begin; i < run.end; ++i) {
        const eng::float3& p = positions_[size_t(i)];
        if (HasNaN(p) || !OnGround(p)) continue;
        int32_t c = cellOf(p);
        cellEntries_[size_t(start[c] + fill[size_t(c)]++)] = i;
    }
}

void MovementTargetCandidates::SearchRun(const OwnerRun& run, const eng::float3& position, Best& best) const {
    auto consider = [&](int32_t i) {
        float d = SpatialComponent::Distance(position, positions_[size_t(i)]);
        if (Better(d, i, best.distance, best.index)) best = {d, i};
    };
    if (run.dimsX > 0) {
        const float cell = run.cellSize;
        const float fx = std::clamp(std::floor((position.x - run.originX) / cell), -1e9f, 1e9f);
        const float fz = std::clamp(std::floor((position.z - run.originZ) / cell), -1e9f, 1e9f);
        const int64_t cx = int64_t(fx), cz = int64_t(fz);
        const int64_t lastX = run.dimsX - 1, lastZ = run.dimsZ - 1;
        const int32_t* start = cellStart_.data() + run.cellsBegin;
        auto visit = [&](int64_t x, int64_t z) {
            int32_t c = int32_t(z) * run.dimsX + int32_t(x);
            for (int32_t k = start[c]; k < start[c + 1]; ++k) consider(cellEntries_[size_t(k)]);
        };
        // Rings nearer than the grid are empty.
        int64_t r = std::max({int64_t(0), -cx, cx - lastX, -cz, cz - lastZ});
        for (;; ++r) {
            const int64_t x0 = cx - r, x1 = cx + r, z0 = cz - r, z1 = cz + r;
            for (int64_t z = std::max(z0, int64_t(0)); z <= std::min(z1, lastZ); ++z) {
                if (z == z0 || z == z1) {
                    for (int64_t x = std::max(x0, int64_t(0)); x <= std::min(x1, lastX); ++x) visit(x, z);
                } else {
                    if (x0 >= 0) visit(x0, z);
                    if (x1 <= lastX && x1 != x0) visit(x1, z);
                }
            }
            if (x0 <= 0 && x1 >= lastX && z0 <= 0 && z1 >= lastZ) break;  // the whole grid is done
            // Everything beyond this ring lies at least this far away on the ground, so in space.
            // Shrunk a little, so that rounding in a distance never makes a farther entry win.
            const double bx0 = double(run.originX) + double(x0) * cell, bx1 = double(run.originX) + double(x1 + 1) * cell;
            const double bz0 = double(run.originZ) + double(z0) * cell, bz1 = double(run.originZ) + double(z1 + 1) * cell;
            double bound = std::min({double(position.x) - bx0, bx1 - double(position.x), double(position.z) - bz0,
                                     bz1 - double(position.z)});
            bound = bound * (1.0 - 1e-5) - 1e-4 * (1.0 + std::fabs(position.x) + std::fabs(position.z));
            if (best.index >= 0 && double(best.distance) < bound) break;
        }
    }
    for (int32_t k = run.outsideBegin; k < run.outsideEnd; ++k) consider(outside_[size_t(k)]);
}

eng::Entity MovementTargetCandidates::FindNearest(const eng::float3& position, CountryOwner owner) const {
    // Off the grid's terms (an infinite height meets an infinite height as NaN): scan.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return FindNearestByScan(position, owner);
    // The nearest-first order puts NaN distances ahead of every other.
    for (const OwnerRun& run : runs_)
        if (run.owner != owner && run.firstNaN >= 0) return entities_[size_t(run.firstNaN)];
    Best best{0, -1};
    for (const OwnerRun& run : runs_)
        if (run.owner != owner) SearchRun(run, position, best);
    return best.index < 0 ? eng::Entity::Null() : entities_[size_t(best.index)];
}

eng::Entity MovementTargetCandidates::FindNearestByScan(const eng::float3& position, CountryOwner owner) const {
    eng::Entity best;
    float bestDistance = INFINITY;
    bool found = false;
    for (const OwnerRun& run : runs_) {
        if (run.owner == owner) continue;
        for (int32_t i = run.begin; i < run.end; ++i) {
            float d = SpatialComponent::Distance(position, positions_[size_t(i)]);
            if (std::isnan(d)) return entities_[size_t(i)];
            if (!found || d < bestDistance) {
                best = entities_[size_t(i)];
                bestDistance = d;
                found = true;
            }
        }
    }
    return best;
}
