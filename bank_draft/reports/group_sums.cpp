#include "group_sums.h"

#include <cstring>

namespace bank_draft {

void GroupSums::add(std::initializer_list<Part> key, double amount)
{
    // Each part as a presence byte, its length and its bytes: two different
    // keys can never encode alike.
    encoded_.clear();
    for (const auto& part : key) {
        encoded_.push_back(part ? '\1' : '\0');
        if (!part)
            continue;
        const auto n = static_cast<std::uint32_t>(part->size());
        char len[sizeof n];
        std::memcpy(len, &n, sizeof n);
        encoded_.append(len, sizeof n);
        encoded_.append(part->data(), part->size());
    }
    auto it = index_.find(encoded_);
    if (it == index_.end()) {
        Group g;
        for (const auto& part : key)
            g.key.push_back(part ? std::optional<std::string>(std::string(*part)) : std::nullopt);
        it = index_.emplace(encoded_, groups_.size()).first;
        groups_.push_back(std::move(g));
    }
    auto& g = groups_[it->second];
    g.sum += amount;
    ++g.count;
}

std::vector<GroupSums::Group> GroupSums::take() && { return std::move(groups_); }

}  // namespace bank_draft
