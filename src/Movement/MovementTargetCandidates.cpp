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

void MovementTargetCandidates::Build(const SpatialComponent& spatial, const eng::EntityManager& em) {
    MovementTargetCandidates* self = this;
    eng::JobSystem::ParallelFor(BeginBuild(spatial, em), [self](int b) { self->GatherBlock(b); });
}

int32_t MovementTargetCandidates::BeginBuild(const SpatialComponent& spatial, const eng::EntityManager& em) {
    // Every pass over the snapshot runs in fixed blocks on the workers; what the blocks find is
    // put together in block order, so the result is the one a single pass in snapshot order gives.
    spatial_ = &spatial;
    em_ = &em;
    blocks_ = (spatial.entities.length + Batch - 1) / Batch;
    found_.resize(size_t(spatial.entities.length));
    blockTallies_.resize(size_t(blocks_));
    // Set before the loop's fork, which publishes them.
    blocksLeft_.store(blocks_, std::memory_order_relaxed);
    placing_.store(false, std::memory_order_relaxed);
    sorting_.store(false, std::memory_order_relaxed);
    nextPlace_.store(0, std::memory_order_relaxed);
    nextSort_.store(0, std::memory_order_relaxed);
    ready_.store(false, std::memory_order_relaxed);
    if (blocks_ == 0) OpenPlacing();
    return blocks_;
}

void MovementTargetCandidates::Tally::Add(const eng::float3& p) {
    if (HasNaN(p)) {
        if (firstNaN < 0) firstNaN = count;
    } else if (!OnGround(p)) {
        ++outside;
    } else {
        onGround.Add(p.x, p.z);
    }
    ++count;
}

void MovementTargetCandidates::GatherBlock(int32_t block) {
    // A candidate is alive, owned and placed in the world: all three are its archetype's, so each
    // entry costs one look at where it lives, and a run of one archetype one look at that.
    const eng::TypeIndex ownerType = eng::ComponentType<OwnerComponent>::Index();
    const eng::TypeIndex deadType = eng::ComponentType<DeadTag>::Index();
    const eng::TypeIndex placedType = eng::ComponentType<eng::LocalToWorld>::Index();
    BlockTallies& mine = blockTallies_[size_t(block)];
    mine.owners = 0;
    mine.overflow = false;
    const eng::Archetype* archetype = nullptr;
    int ownerColumn = -1;  // -1: the archetype's entities are no candidates
    const int32_t end = std::min(spatial_->entities.length, (block + 1) * Batch);
    // The entries' records lie scattered: asked for ahead, their misses overlap.
    constexpr int32_t Ahead = 16;
    for (int32_t i = block * Batch; i < std::min(end, block * Batch + Ahead); ++i) em_->PrefetchInfo(spatial_->entities[i]);
    for (int32_t i = block * Batch; i < end; ++i) {
        if (i + Ahead < end) em_->PrefetchInfo(spatial_->entities[i + Ahead]);
        Found& f = found_[size_t(i)];
        f.tally = -1;
        const eng::EntityManager::EntityInfo* info = em_->Info(spatial_->entities[i]);
        if (!info) continue;
        if (info->archetype != archetype) {
            archetype = info->archetype;
            ownerColumn = archetype->ColumnOf(ownerType);
            if (archetype->Has(deadType) || !archetype->Has(placedType)) ownerColumn = -1;
        }
        if (ownerColumn < 0) continue;
        f.owner = reinterpret_cast<const OwnerComponent*>(info->chunk->Column(ownerColumn) +
                                                          size_t(archetype->ColumnSize(ownerColumn)) * info->index)
                      ->owner;
        f.tally = 0;  // a candidate; which tally is settled below, or by the merge
        if (mine.overflow) continue;
        int32_t k = 0;
        while (k < mine.owners && mine.tallies[k].owner != f.owner) ++k;
        if (k == mine.owners) {
            if (k == OwnersPerBlock) {
                mine.overflow = true;  // the merge tallies this block again
                continue;
            }
            mine.tallies[k] = Tally{.owner = f.owner};
            ++mine.owners;
        }
        f.tally = k;
        mine.tallies[k].Add(spatial_->positions[i]);
    }
    // The last block sees every other block's work: each one's count goes down after its writes.
    if (blocksLeft_.fetch_sub(1, std::memory_order_acq_rel) == 1) OpenPlacing();
}

// The pieces ride on the loop the gathering shares instead of two fork-joins of their own: a
// worker that comes to other work of the loop takes a piece first. The release of each stage's
// flag and of each piece's count hands its writes on to the next stage.
void MovementTargetCandidates::OpenPlacing() {
    MergeBlocks();
    placesLeft_.store(blocks_, std::memory_order_relaxed);
    sortsLeft_.store(int32_t(runs_.size()), std::memory_order_relaxed);
    placing_.store(true, std::memory_order_release);
    if (blocks_ == 0) {
        OpenSorting();
    } else {
        TakePlacing();
    }
}

void MovementTargetCandidates::Help() {
    if (placing_.load(std::memory_order_acquire)) TakePlacing();
    if (sorting_.load(std::memory_order_acquire)) TakeSorting();
}

void MovementTargetCandidates::TakePlacing() {
    // A plain look first: most calls come when every piece is taken.
    while (nextPlace_.load(std::memory_order_relaxed) < blocks_) {
        const int32_t b = nextPlace_.fetch_add(1, std::memory_order_relaxed);
        if (b >= blocks_) break;
        Place(b);
        if (placesLeft_.fetch_sub(1, std::memory_order_acq_rel) == 1) OpenSorting();
    }
}

void MovementTargetCandidates::OpenSorting() {
    sorting_.store(true, std::memory_order_release);
    if (runs_.empty()) ready_.store(true, std::memory_order_seq_cst);  // nothing to sort
    TakeSorting();
}

void MovementTargetCandidates::TakeSorting() {
    const int32_t runs = int32_t(runs_.size());
    while (nextSort_.load(std::memory_order_relaxed) < runs) {
        const int32_t r = nextSort_.fetch_add(1, std::memory_order_relaxed);
        if (r >= runs) break;
        if (runs_[size_t(r)].dimsX > 0) SortRun(runs_[size_t(r)]);
        // Each run's sort ends with this count, so the last one sees every piece's writes.
        if (sortsLeft_.fetch_sub(1, std::memory_order_acq_rel) == 1) ready_.store(true, std::memory_order_seq_cst);
    }
}

void MovementTargetCandidates::MergeBlocks() {
    // The owners present, in ascending order (there are only a few).
    owners_.clear();
    auto note = [&](CountryOwner owner) {
        if (std::find(owners_.begin(), owners_.end(), owner) == owners_.end()) owners_.push_back(owner);
    };
    for (int32_t b = 0; b < blocks_; ++b) {
        const BlockTallies& bt = blockTallies_[size_t(b)];
        if (bt.overflow) {
            const int32_t end = std::min(spatial_->entities.length, (b + 1) * Batch);
            for (int32_t i = b * Batch; i < end; ++i)
                if (found_[size_t(i)].tally >= 0) note(found_[size_t(i)].owner);
        } else {
            for (int32_t k = 0; k < bt.owners; ++k) note(bt.tallies[k].owner);
        }
    }
    std::sort(owners_.begin(), owners_.end(), [](CountryOwner a, CountryOwner b) { return int32_t(a) < int32_t(b); });

    // Every block's tally of every owner; a block's tallies refer to the owners by place from here on.
    const int32_t owners = int32_t(owners_.size());
    tallies_.assign(size_t(blocks_) * size_t(owners), Tally{});
    for (int32_t b = 0; b < blocks_; ++b) {
        BlockTallies& bt = blockTallies_[size_t(b)];
        if (bt.overflow) {
            TallyOverflow(b);
            continue;
        }
        for (int32_t k = 0; k < bt.owners; ++k) {
            const int32_t o = int32_t(std::find(owners_.begin(), owners_.end(), bt.tallies[k].owner) - owners_.begin());
            TallyOf(b, o) = bt.tallies[k];
            bt.place[k] = o;
        }
    }

    // Owner by owner, each in snapshot order: the blocks' places in the runs, merged bounds (equal
    // values keep the earlier one) and the first NaN; then each grid's shape.
    runs_.clear();
    int32_t total = 0, outsideTotal = 0, cellsTotal = 0, entriesTotal = 0;
    for (int32_t o = 0; o < owners; ++o) {
        OwnerRun run{owners_[size_t(o)], total, total};
        run.outsideBegin = outsideTotal;
        GroundBounds bounds;
        for (int32_t b = 0; b < blocks_; ++b) {
            Tally& t = TallyOf(b, o);
            if (run.firstNaN < 0 && t.firstNaN >= 0) run.firstNaN = total + t.firstNaN;
            t.at = total;
            t.outsideAt = outsideTotal;
            total += t.count;
            outsideTotal += t.outside;
            bounds.Merge(t.onGround);
        }
        run.end = total;
        run.outsideEnd = outsideTotal;
        run.cellsBegin = cellsTotal;
        const int32_t onGround = bounds.count;
        if (onGround > 0) {
            const float minX = bounds.minX, maxX = bounds.maxX, minZ = bounds.minZ, maxZ = bounds.maxZ;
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
        runs_.push_back(run);
    }
    entities_.resize(size_t(total));
    positions_.resize(size_t(total));
    cellOf_.resize(size_t(total));
    outside_.resize(size_t(outsideTotal));
    cellStart_.resize(size_t(cellsTotal));
    fill_.resize(size_t(cellsTotal));
    cellEntries_.resize(size_t(entriesTotal));
}

void MovementTargetCandidates::TallyOverflow(int32_t block) {
    const int32_t end = std::min(spatial_->entities.length, (block + 1) * Batch);
    for (int32_t i = block * Batch; i < end; ++i) {
        Found& f = found_[size_t(i)];
        if (f.tally < 0) continue;
        f.tally = int32_t(std::find(owners_.begin(), owners_.end(), f.owner) - owners_.begin());
        TallyOf(block, f.tally).Add(spatial_->positions[i]);
    }
}

void MovementTargetCandidates::Place(int32_t block) {
    // Each candidate to its place in its owner's run, with its cell or its place off the ground.
    const BlockTallies& bt = blockTallies_[size_t(block)];
    Tally* const tallies = tallies_.data() + size_t(block) * owners_.size();
    const OwnerRun* const runs = runs_.data();
    const Found* const found = found_.data();
    eng::Entity* const entities = entities_.data();
    eng::float3* const positions = positions_.data();
    int32_t* const cellOf = cellOf_.data();
    int32_t* const outside = outside_.data();
    const int32_t end = std::min(spatial_->entities.length, (block + 1) * Batch);
    for (int32_t i = block * Batch; i < end; ++i) {
        const Found f = found[i];
        if (f.tally < 0) continue;
        const int32_t o = bt.overflow ? f.tally : bt.place[f.tally];
        Tally& t = tallies[o];
        const OwnerRun& run = runs[o];
        const int32_t at = t.at++;
        const eng::float3 p = spatial_->positions[i];
        entities[at] = spatial_->entities[i];
        positions[at] = p;
        int32_t cell = -1;
        if (!HasNaN(p)) {
            if (!OnGround(p))
                outside[t.outsideAt++] = at;
            else
                cell = CellIndex(p.z, run.originZ, run.cellSize, run.dimsZ) * run.dimsX +
                       CellIndex(p.x, run.originX, run.cellSize, run.dimsX);
        }
        cellOf[at] = cell;
    }
}

void MovementTargetCandidates::SortRun(const OwnerRun& run) {
    // Counting sort of the run's cells: ascending candidate order inside each cell. (Plain
    // pointers: the stores through them would otherwise make the compiler read each vector's
    // address again.)
    const int32_t cells = run.dimsX * run.dimsZ;
    int32_t* const start = cellStart_.data() + run.cellsBegin;
    int32_t* const fill = fill_.data() + run.cellsBegin;
    const int32_t* const cellOf = cellOf_.data();
    const eng::float3* const positions = positions_.data();
    CellEntry* const entries = cellEntries_.data();
    std::fill(fill, fill + cells, 0);
    const int32_t begin = run.begin, end = run.end;
    for (int32_t i = begin; i < end; ++i)
        if (cellOf[i] >= 0) ++fill[cellOf[i]];
    int32_t at = run.entriesBegin;
    for (int32_t c = 0; c < cells; ++c) {
        start[c] = at;
        at += fill[c];
        fill[c] = start[c];
    }
    start[cells] = at;
    for (int32_t i = begin; i < end; ++i) {
        const int32_t c = cellOf[i];
        if (c < 0) continue;
        CellEntry& entry = entries[fill[c]++];
        entry.position = positions[i];
        entry.index = i;
    }
}

void MovementTargetCandidates::SearchRun(const OwnerRun& run, const eng::float3& position, Best& best) const {
    // A lower bound on the distance to anything beyond a ground gap is the gap shrunk a little,
    // so that rounding in a distance never makes a farther entry win. A cell is skipped when its
    // gap, so shrunk, is already farther than the best; that is, when the square of its gap is
    // beyond reach2, worked out again only when the best changes.
    const double px = position.x, pz = position.z;
    const double slack = 1e-4 * (1.0 + std::fabs(px) + std::fabs(pz));
    auto shrunk = [&](double gap) { return gap * (1.0 - 1e-5) - slack; };
    double reach2 = INFINITY;
    auto reach = [&] {
        const double r = (double(best.distance) + slack) / (1.0 - 1e-5);
        reach2 = r * r;
    };
    if (best.index >= 0) reach();
    auto consider = [&](const eng::float3& p, int32_t i) {
        // As SpatialComponent::Distance measures, with the root taken only when it may win: a
        // larger square has no smaller root, so of a later entry it can at best tie and lose.
        const float dx = position.x - p.x, dy = position.y - p.y, dz = position.z - p.z;
        const float squared = dx * dx + dy * dy + dz * dz;
        if (best.index >= 0 && squared > best.squared && i > best.index) return;
        const float d = std::sqrt(squared);
        if (Better(d, i, best.distance, best.index)) {
            best = {d, i, squared};
            reach();
        }
    };
    if (run.dimsX > 0) {
        const float cell = run.cellSize;
        const float fx = std::clamp(std::floor((position.x - run.originX) / cell), -1e9f, 1e9f);
        const float fz = std::clamp(std::floor((position.z - run.originZ) / cell), -1e9f, 1e9f);
        const int64_t cx = int64_t(fx), cz = int64_t(fz);
        const int64_t lastX = run.dimsX - 1, lastZ = run.dimsZ - 1;
        const int32_t* start = cellStart_.data() + run.cellsBegin;
        const CellEntry* entries = cellEntries_.data();
        auto visit = [&](int64_t x, int64_t z) {
            const int32_t c = int32_t(z) * run.dimsX + int32_t(x);
            for (const CellEntry *e = entries + start[c], *end = entries + start[c + 1]; e < end; ++e)
                consider(e->position, e->index);
        };
        // The gap from the unit to a column (x) or row (z) of cells on the ground.
        auto gap = [&](double origin, int64_t i, double p) {
            const double lo = origin + double(i) * cell - p, hi = p - (origin + double(i + 1) * cell);
            return lo > 0.0 ? lo : hi > 0.0 ? hi : 0.0;
        };
        // Rings nearer than the grid are empty.
        int64_t r = std::max({int64_t(0), -cx, cx - lastX, -cz, cz - lastZ});
        for (;; ++r) {
            const int64_t x0 = cx - r, x1 = cx + r, z0 = cz - r, z1 = cz + r;
            // A ring's cells off the diagonal of a far ring lie beyond the best: skipped unseen.
            const double gx0 = gap(run.originX, x0, px), gx1 = gap(run.originX, x1, px);
            const double gx0sq = gx0 * gx0, gx1sq = gx1 * gx1;
            for (int64_t z = std::max(z0, int64_t(0)); z <= std::min(z1, lastZ); ++z) {
                const double gz = gap(run.originZ, z, pz), gzsq = gz * gz;
                if (gzsq > reach2) continue;
                if (z == z0 || z == z1) {
                    for (int64_t x = std::max(x0, int64_t(0)); x <= std::min(x1, lastX); ++x) {
                        const double gx = gap(run.originX, x, px);
                        if (!(gx * gx + gzsq > reach2)) visit(x, z);
                    }
                } else {
                    if (x0 >= 0 && !(gx0sq + gzsq > reach2)) visit(x0, z);
                    if (x1 <= lastX && x1 != x0 && !(gx1sq + gzsq > reach2)) visit(x1, z);
                }
            }
            if (x0 <= 0 && x1 >= lastX && z0 <= 0 && z1 >= lastZ) break;  // the whole grid is done
            // Everything beyond this ring lies at least this far away on the ground, so in space.
            const double bx0 = double(run.originX) + double(x0) * cell, bx1 = double(run.originX) + double(x1 + 1) * cell;
            const double bz0 = double(run.originZ) + double(z0) * cell, bz1 = double(run.originZ) + double(z1 + 1) * cell;
            const double bound = shrunk(std::min({px - bx0, bx1 - px, pz - bz0, bz1 - pz}));
            if (best.index >= 0 && double(best.distance) < bound) break;
        }
    }
    for (int32_t k = run.outsideBegin; k < run.outsideEnd; ++k) {
        const int32_t i = outside_[size_t(k)];
        consider(positions_[size_t(i)], i);
    }
}

eng::Entity MovementTargetCandidates::FindNearest(const eng::float3& position, CountryOwner owner) const {
    // Off the grid's terms (an infinite height meets an infinite height as NaN): scan.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return FindNearestByScan(position, owner);
    // The nearest-first order puts NaN distances ahead of every other.
    for (const OwnerRun& run : runs_)
        if (run.owner != owner && run.firstNaN >= 0) return entities_[size_t(run.firstNaN)];
    Best best{0, -1, 0};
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
