#include "Movement/MovementTargetCandidates.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ecs/JobSystem.h"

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
    // Every pass over the snapshot runs in fixed blocks on the workers; what the blocks find is
    // put together in block order, so the result is the one a single pass in snapshot order gives.
    const int32_t count = spatial.entities.length;
    const int32_t blocks = (count + Batch - 1) / Batch;
    found_.resize(size_t(count));
    const Pass pass{this, &spatial, &entitiesWithPositions, &deadEntities, &entitiesWithOwners};
    const Pass* p = &pass;  // one pointer, so the pool's call allocates nothing

    // Which snapshot entries are candidates, and whose.
    eng::JobSystem::ParallelFor(blocks, [p](int b) { p->self->Gather(*p, b); });

    // The owners present, in ascending order (there are only a few; runs of one owner are common).
    owners_.clear();
    bool haveLast = false;
    CountryOwner last{};
    for (const Found& f : found_) {
        if (!f.candidate || (haveLast && f.owner == last)) continue;
        haveLast = true;
        last = f.owner;
        if (std::find(owners_.begin(), owners_.end(), f.owner) == owners_.end()) owners_.push_back(f.owner);
    }
    std::sort(owners_.begin(), owners_.end(), [](CountryOwner a, CountryOwner b) { return int32_t(a) < int32_t(b); });

    // Owner by owner in ascending order, each in snapshot order: every block counts its entries
    // per owner, and the counts become each block's place in each owner's run.
    const size_t owners = owners_.size();
    blockCursor_.assign(size_t(blocks) * owners, 0);
    eng::JobSystem::ParallelFor(blocks, [p](int b) { p->self->CountByOwner(b); });
    runs_.clear();
    int32_t total = 0;
    for (size_t o = 0; o < owners; ++o) {
        OwnerRun run{owners_[o], total, total};
        for (int32_t b = 0; b < blocks; ++b) {
            int32_t& cursor = blockCursor_[size_t(b) * owners + o];
            const int32_t n = cursor;
            cursor = total;
            total += n;
        }
        run.end = total;
        runs_.push_back(run);
    }
    entities_.resize(size_t(total));
    positions_.resize(size_t(total));
    eng::JobSystem::ParallelFor(blocks, [p](int b) { p->self->Scatter(*p, b); });

    BuildGrids();
}

void MovementTargetCandidates::Gather(const Pass& pass, int32_t block) {
    const int32_t end = std::min(pass.spatial->entities.length, (block + 1) * Batch);
    for (int32_t i = block * Batch; i < end; ++i) {
        const eng::Entity e = pass.spatial->entities[i];
        const OwnerComponent* owner = pass.owners->TryGetPtr(e);
        const bool candidate = owner && !pass.dead->HasComponent(e) && pass.positions->HasComponent(e);
        found_[size_t(i)] = {candidate, candidate ? owner->owner : CountryOwner{}, 0};
    }
}

void MovementTargetCandidates::CountByOwner(int32_t block) {
    const size_t owners = owners_.size();
    int32_t* counts = blockCursor_.data() + size_t(block) * owners;
    const int32_t end = std::min(int32_t(found_.size()), (block + 1) * Batch);
    for (int32_t i = block * Batch; i < end; ++i) {
        Found& f = found_[size_t(i)];
        if (!f.candidate) continue;
        f.slot = int32_t(std::find(owners_.begin(), owners_.end(), f.owner) - owners_.begin());
        ++counts[f.slot];
    }
}

void MovementTargetCandidates::Scatter(const Pass& pass, int32_t block) {
    int32_t* cursor = blockCursor_.data() + size_t(block) * owners_.size();
    const int32_t end = std::min(int32_t(found_.size()), (block + 1) * Batch);
    for (int32_t i = block * Batch; i < end; ++i) {
        const Found& f = found_[size_t(i)];
        if (!f.candidate) continue;
        const int32_t at = cursor[f.slot]++;
        entities_[size_t(at)] = pass.spatial->entities[i];
        positions_[size_t(at)] = pass.spatial->positions[i];
    }
}

void MovementTargetCandidates::BuildGrids() {
    // Each run is cut into blocks of its own (a block never spans two runs).
    pieces_.clear();
    for (int32_t r = 0; r < int32_t(runs_.size()); ++r)
        for (int32_t begin = runs_[size_t(r)].begin; begin < runs_[size_t(r)].end; begin += Batch)
            pieces_.push_back({r, begin, std::min(runs_[size_t(r)].end, begin + Batch)});
    const int32_t pieces = int32_t(pieces_.size());
    MovementTargetCandidates* self = this;

    // What is on the ground, off it (an infinite x or z) or NaN, and the ground's bounds.
    eng::JobSystem::ParallelFor(pieces, [self](int k) { self->MeasurePiece(self->pieces_[size_t(k)]); });

    // Per run, merged in piece order: equal bounds keep the earlier value, the first NaN is the
    // earliest; then the grid's shape and where its cells and off-ground entries go.
    outside_.clear();
    cellStart_.clear();
    int32_t outsideTotal = 0, cellsTotal = 0, entriesTotal = 0;
    for (int32_t k = 0; k < pieces;) {
        OwnerRun& run = runs_[size_t(pieces_[size_t(k)].run)];
        GroundBounds bounds;
        run.outsideBegin = outsideTotal;
        for (; k < pieces && &runs_[size_t(pieces_[size_t(k)].run)] == &run; ++k) {
            Piece& piece = pieces_[size_t(k)];
            if (run.firstNaN < 0) run.firstNaN = piece.firstNaN;
            piece.outsideAt = outsideTotal;
            outsideTotal += piece.outside;
            bounds.Merge(piece.onGround);
        }
        const float minX = bounds.minX, maxX = bounds.maxX, minZ = bounds.minZ, maxZ = bounds.maxZ;
        const int32_t onGround = bounds.count;
        run.outsideEnd = outsideTotal;
        run.cellsBegin = cellsTotal;
        if (onGround == 0) {
            run.dimsX = run.dimsZ = 0;
            continue;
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
        run.entriesBegin = entriesTotal;
        cellsTotal += run.dimsX * run.dimsZ + 1;
        entriesTotal += onGround;
    }
    outside_.resize(size_t(outsideTotal));
    cellStart_.assign(size_t(cellsTotal), 0);
    cellEntries_.resize(size_t(entriesTotal));
    cellOf_.resize(entities_.size());

    // Each ground entry's cell, and the off-ground entries in candidate order.
    eng::JobSystem::ParallelFor(pieces, [self](int k) { self->PlacePiece(self->pieces_[size_t(k)]); });

    // Counting sort per run: ascending candidate order inside each cell.
    for (const OwnerRun& run : runs_) {
        if (run.dimsX == 0) continue;
        const int32_t cells = run.dimsX * run.dimsZ;
        int32_t* start = cellStart_.data() + run.cellsBegin;
        for (int32_t i = run.begin; i < run.end; ++i)
            if (cellOf_[size_t(i)] >= 0) ++start[cellOf_[size_t(i)] + 1];
        start[0] = run.entriesBegin;
        for (int32_t c = 0; c < cells; ++c) start[c + 1] += start[c];
        fill_.assign(start, start + cells);
        for (int32_t i = run.begin; i < run.end; ++i)
            if (const int32_t c = cellOf_[size_t(i)]; c >= 0) cellEntries_[size_t(fill_[size_t(c)]++)] = i;
    }
}

void MovementTargetCandidates::MeasurePiece(Piece& piece) const {
    piece.firstNaN = -1;
    piece.outside = 0;
    piece.onGround = GroundBounds{};
    for (int32_t i = piece.begin; i < piece.end; ++i) {
        const eng::float3& p = positions_[size_t(i)];
        if (HasNaN(p)) {
            if (piece.firstNaN < 0) piece.firstNaN = i;
            continue;
        }
        if (!OnGround(p)) {
            ++piece.outside;
            continue;
        }
        piece.onGround.Add(p.x, p.z);
    }
}

void MovementTargetCandidates::PlacePiece(const Piece& piece) {
    const OwnerRun& run = runs_[size_t(piece.run)];
    int32_t outsideAt = piece.outsideAt;
    for (int32_t i = piece.begin; i < piece.end; ++i) {
        const eng::float3& p = positions_[size_t(i)];
        int32_t cell = -1;
        if (!HasNaN(p)) {
            if (!OnGround(p))
                outside_[size_t(outsideAt++)] = i;
            else
                cell = CellIndex(p.z, run.originZ, run.cellSize, run.dimsZ) * run.dimsX +
                       CellIndex(p.x, run.originX, run.cellSize, run.dimsX);
        }
        cellOf_[size_t(i)] = cell;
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
