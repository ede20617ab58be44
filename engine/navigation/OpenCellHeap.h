#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace eng {

// The open cells of a grid search, least key first: a four-way heap over storage the caller
// keeps. A pop leaves the root empty until the next push fills it (most expansions push a
// neighbour), which saves a sift down. Every pop still takes the least key there is, so a search
// visits cells exactly as with any other heap.
class OpenCellHeap {
public:
    explicit OpenCellHeap(std::vector<uint64_t>& keys) : keys_(keys) { keys_.clear(); }
    bool Empty() const { return keys_.size() == (hole_ ? 1u : 0u); }
    void Push(uint64_t key) {
        if (hole_) {
            hole_ = false;
            SiftDown(0, key);
            return;
        }
        size_t i = keys_.size();
        keys_.push_back(key);
        while (i > 0) {
            const size_t parent = (i - 1) / 4;
            if (keys_[parent] <= key) break;
            keys_[i] = keys_[parent];
            i = parent;
        }
        keys_[i] = key;
    }
    uint64_t Pop() {
        if (hole_) {
            const uint64_t last = keys_.back();
            keys_.pop_back();
            SiftDown(0, last);
        }
        hole_ = true;
        return keys_[0];
    }

private:
    void SiftDown(size_t i, uint64_t key) {
        const size_t n = keys_.size();
        for (;;) {
            const size_t first = 4 * i + 1;
            if (first >= n) break;
            size_t least = first;
            uint64_t leastKey = keys_[first];
            const size_t end = std::min(first + 4, n);
            // Selects, not branches: which child is least is anyone's guess.
            for (size_t c = first + 1; c < end; ++c) {
                const bool less = keys_[c] < leastKey;
                least = less ? c : least;
                leastKey = less ? keys_[c] : leastKey;
            }
            if (leastKey >= key) break;
            keys_[i] = leastKey;
            i = least;
        }
        keys_[i] = key;
    }

    std::vector<uint64_t>& keys_;
    bool hole_ = false;
};

}  // namespace eng
