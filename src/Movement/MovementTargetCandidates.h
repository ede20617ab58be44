#pragma once
#include <cstdint>
#include <vector>

#include "Combat/CountryOwner.h"
#include "Combat/DeadTag.h"
#include "Combat/OwnerComponent.h"
#include "Helpers/GroundBounds.h"
#include "Spatial System/SpatialComponent.h"
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformComponents.h"

// The entries of one frame's snapshot that a moving unit may drive to (alive, with an owner and a
// world position), grouped by owner, so that each unit finds its nearest enemy without sorting the
// snapshot or looking anything up per entry. Each owner's entries sit on a grid of the ground
// plane, searched ring by ring outwards from the unit, so a search costs about the entries near
// the nearest enemy rather than every enemy of the battle.
class MovementTargetCandidates {
public:
    void Build(const SpatialComponent& spatial, const eng::ComponentLookup<eng::LocalToWorld>& entitiesWithPositions,
               const eng::ComponentLookup<DeadTag>& deadEntities,
               const eng::ComponentLookup<OwnerComponent>& entitiesWithOwners);

    // The candidate nearest to `position` by snapshot position whose owner differs from `owner`:
    // what the first passing entry of the snapshot's nearest-first list would be (of equal
    // distances the one earliest among the candidates). Null when there is none.
    eng::Entity FindNearest(const eng::float3& position, CountryOwner owner) const;
    // The same by one pass over every candidate of the other owners.
    eng::Entity FindNearestByScan(const eng::float3& position, CountryOwner owner) const;

    int32_t Count() const { return int32_t(entities_.size()); }

private:
    // One owner's candidates [begin, end) and the grid over them (x, z). Entries with a NaN
    // coordinate are nearest to everything and are kept apart, and so are those whose x or z is
    // infinite (they are farther than everything finite).
    struct OwnerRun {
        CountryOwner owner;
        int32_t begin, end;
        int32_t firstNaN = -1;
        float originX = 0, originZ = 0, cellSize = 1;
        int32_t dimsX = 0, dimsZ = 0;
        int32_t cellsBegin = 0;               // into cellStart_
        int32_t entriesBegin = 0;             // into cellEntries_
        int32_t outsideBegin = 0, outsideEnd = 0;  // into outside_
    };
    struct Best {
        float distance;
        int32_t index;  // -1: none yet
    };
    // Entries per block of Build's parallel passes; fixed, so the blocks are the same with any
    // number of workers.
    static constexpr int32_t Batch = 1024;
    // What the passes read, handed to the workers as one pointer.
    struct Pass {
        MovementTargetCandidates* self;
        const SpatialComponent* spatial;
        const eng::ComponentLookup<eng::LocalToWorld>* positions;
        const eng::ComponentLookup<DeadTag>* dead;
        const eng::ComponentLookup<OwnerComponent>* owners;
    };
    // A block of one run, and what measuring it found.
    struct Piece {
        int32_t run, begin, end;
        int32_t firstNaN = -1, outside = 0;
        GroundBounds onGround;
        int32_t outsideAt = 0;  // where its off-ground entries go in outside_
    };
    void Gather(const Pass& pass, int32_t block);
    void CountByOwner(int32_t block);
    void Scatter(const Pass& pass, int32_t block);
    void BuildGrids();
    void MeasurePiece(Piece& piece) const;
    void PlacePiece(const Piece& piece);
    void SearchRun(const OwnerRun& run, const eng::float3& position, Best& best) const;

    std::vector<eng::Entity> entities_;
    std::vector<eng::float3> positions_;
    std::vector<OwnerRun> runs_;
    std::vector<int32_t> cellStart_;    // per run: dimsX * dimsZ + 1 offsets into cellEntries_
    std::vector<int32_t> cellEntries_;  // candidate indices, ascending within a cell
    std::vector<int32_t> outside_;
    // Build's lists, kept between frames for their capacity.
    struct Found {
        bool candidate;
        CountryOwner owner;
        int32_t slot;  // the owner's place in owners_
    };
    std::vector<Found> found_;
    std::vector<CountryOwner> owners_;
    std::vector<int32_t> blockCursor_;  // per block and owner: its count, then where it writes next
    std::vector<Piece> pieces_;
    std::vector<int32_t> cellOf_;       // per candidate: its cell in its run's grid, -1 if off it
    std::vector<int32_t> fill_;
};
