#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bank_draft {

// Sums amounts by a key of a few texts, each of which may be missing, as
// GROUP BY does: equal texts byte for byte share a group, and a missing text
// is a group of its own.
class GroupSums {
public:
    using Part = std::optional<std::string_view>;

    struct Group {
        std::vector<std::optional<std::string>> key;
        double sum = 0;
        std::int64_t count = 0;
    };

    void add(std::initializer_list<Part> key, double amount);
    // The groups in the order they first appeared.
    std::vector<Group> take() &&;

private:
    std::string encoded_;  // reused: no allocation per row once grown
    std::unordered_map<std::string, std::size_t> index_;
    std::vector<Group> groups_;
};

}  // namespace bank_draft
