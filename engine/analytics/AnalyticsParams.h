#pragma once
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/analytics/AnalyticsValue.h"

namespace eng {

// An event's named values in the order they were added, which is the order they are recorded in:
// readers of the stored lines see "Level", "Reason", "Play time" as the game gave them. A name
// given again keeps its place and takes the new value.
class AnalyticsParams {
public:
    using Entry = std::pair<std::string, AnalyticsValue>;
    using const_iterator = std::vector<Entry>::const_iterator;

    AnalyticsParams() = default;
    AnalyticsParams(std::initializer_list<Entry> entries) {
        for (const Entry& e : entries) Set(e.first, e.second);
    }

    void Set(std::string_view name, AnalyticsValue value) {
        for (Entry& e : entries_)
            if (e.first == name) {
                e.second = std::move(value);
                return;
            }
        entries_.emplace_back(std::string(name), std::move(value));
    }

    const_iterator find(std::string_view name) const {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == name) return it;
        return entries_.end();
    }
    const AnalyticsValue& at(std::string_view name) const {
        const auto it = find(name);
        if (it == entries_.end()) throw std::out_of_range("no analytics value '" + std::string(name) + "'");
        return it->second;
    }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

}  // namespace eng
