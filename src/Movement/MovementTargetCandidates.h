#pragma once
#include <atomic>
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
    // Build in one call: Begin, then every gather block.
    void Build(const SpatialComponent& spatial, const eng::EntityManager& em);
    // Build in steps, so that the gathering can share a parallel loop with other work: Begin
    // returns the number of gather blocks, and GatherBlock must run once for each, on any workers
    // (the snapshot and the entities must not change meanwhile). The block that ends last puts
    // the candidates together while the loop's other work goes on: the placing and sorting come
    // in pieces, and any of that work that calls Help takes some; the last block takes whatever
    // is left. With no blocks, Begin does it all. The searches may start once the loop has joined,
    // or inside it once Ready says so.
    int32_t BeginBuild(const SpatialComponent& spatial, const eng::EntityManager& em);
    void GatherBlock(int32_t block);
    // Takes the pieces of the build that are ready and not yet taken; returns at once if none is.
    void Help();
    // True once the last piece has ended: the searches may start, on any thread that saw it.
    // (Sequentially consistent, so that work that publishes a flag of its own and then asks
    // here, and a reader that sees this then reads that flag, cannot both miss.)
    bool Ready() const { return ready_.load(std::memory_order_seq_cst); }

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
        int32_t cellsBegin = 0;               // into cellStart_ and fill_
        int32_t entriesBegin = 0;             // into cellEntries_
        int32_t outsideBegin = 0, outsideEnd = 0;  // into outside_
    };
    struct Best {
        float distance;
        int32_t index;  // -1: none yet
        float squared;  // the distance before its root
    };
    // A ground entry with its position beside it, so a search reads its cells' entries in a row.
    struct CellEntry {
        eng::float3 position;
        int32_t index;
    };
    // Snapshot entries per gather block; fixed, so the blocks are the same with any number of
    // workers.
    static constexpr int32_t Batch = 1024;
    // What one block found of one owner: how many, how many off the ground, the first NaN (its
    // place among them) and the ground's bounds. After the merge, where they go.
    struct Tally {
        CountryOwner owner{};
        int32_t count = 0, outside = 0, firstNaN = -1;
        GroundBounds onGround{};
        int32_t at = 0, outsideAt = 0;  // their first place in entities_ and in outside_

        void Add(const eng::float3& p);
    };
    // A block keeps the tallies of up to this many owners itself; one holding more (never seen in
    // a battle) is tallied again once the owners are known.
    static constexpr int32_t OwnersPerBlock = 8;
    struct BlockTallies {
        int32_t owners = 0;
        bool overflow = false;
        Tally tallies[OwnersPerBlock];
        int32_t place[OwnersPerBlock];  // each tally's owner in owners_, set by the merge
    };
    // Per snapshot entry: -1 when it is no candidate, else its owner's tally in its block (in a
    // block that overflowed, its owner's place in owners_ once merged).
    struct Found {
        int32_t tally;
        CountryOwner owner;
    };
    // The pieces after the gathering: each block placed, then each run sorted. Whoever ends the
    // last piece of a stage opens the next; whoever opens a stage also takes its pieces until
    // none is left, so every piece is taken by some work of the loop.
    void OpenPlacing();
    void TakePlacing();
    void OpenSorting();
    void TakeSorting();
    void MergeBlocks();
    void TallyOverflow(int32_t block);
    void Place(int32_t block);
    void SortRun(const OwnerRun& run);
    Tally& TallyOf(int32_t block, int32_t owner) { return tallies_[size_t(block) * owners_.size() + size_t(owner)]; }
    void SearchRun(const OwnerRun& run, const eng::float3& position, Best& best) const;

    const SpatialComponent* spatial_ = nullptr;
    const eng::EntityManager* em_ = nullptr;
    int32_t blocks_ = 0;
    // Each on a line of its own: the counts change under the workers' feet, the flags are read by
    // every batch of the loop, and the fields above by every piece.
    alignas(64) std::atomic<int32_t> blocksLeft_{0};  // gather blocks not yet done
    alignas(64) std::atomic<bool> placing_{false}, sorting_{false};  // the stage's pieces may be taken
    alignas(64) std::atomic<int32_t> nextPlace_{0}, placesLeft_{0}, nextSort_{0}, sortsLeft_{0};
    alignas(64) std::atomic<bool> ready_{false};

    alignas(64) std::vector<eng::Entity> entities_;
    std::vector<eng::float3> positions_;
    std::vector<OwnerRun> runs_;
    std::vector<int32_t> cellStart_;    // per run: dimsX * dimsZ + 1 offsets into cellEntries_
    std::vector<CellEntry> cellEntries_;  // ascending candidate index within a cell
    std::vector<int32_t> outside_;
    // Build's lists, kept between frames for their capacity.
    std::vector<Found> found_;
    std::vector<BlockTallies> blockTallies_;
    std::vector<CountryOwner> owners_;  // ascending
    std::vector<Tally> tallies_;        // per block and owner, in owners_ order
    std::vector<int32_t> cellOf_;       // per candidate: its cell in its run's grid, -1 if off it
    std::vector<int32_t> fill_;
};
