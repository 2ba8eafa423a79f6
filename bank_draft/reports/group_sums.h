#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bank_draft {

// Sums amounts by a key of up to five text fields, each of which may be missing, as
// GROUP BY does: texts equal byte for byte share a group, and a missing text
// is a group of its own. Each field's texts are numbered as they come, so that
// a row costs a few lookups of short texts and one of five numbers.
class GroupSums {
public:
    static constexpr std::size_t MAX_FIELDS = 5;
    using Field = std::optional<std::string_view>;
    using Key = std::array<std::optional<std::string>, MAX_FIELDS>;

    struct Group {
        Key key;  // fields beyond those given are missing
        double sum = 0;
        std::int64_t count = 0;
    };

    using Codes = std::array<std::uint32_t, MAX_FIELDS>;

    void add(std::initializer_list<Field> key, double amount);
    // The same in two steps, for a caller that remembers the number each
    // text of a field was given.
    std::uint32_t code(std::size_t field, const Field& text) { return fields_.at(field).code(text); }
    void add(const Codes& codes, double amount);
    // Takes in the groups of `other`, summed apart over other drafts (one
    // share of a register read by several threads): equal keys share a group.
    void merge(GroupSums&& other);

    // The groups ordered field by field, each field's texts in byte order with a
    // missing text first; fields flagged in `descending` run the other way.
    std::vector<Group> sorted(std::initializer_list<bool> descending = {}) &&;

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Code 0 is the missing text; present texts count from 1. Texts of up to
    // seven bytes (years, months, most statuses) are looked up as one number
    // in a small open-addressed table: hashing them as strings cost more
    // than the rest of a row.
    struct Dictionary {
        std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> codes;
        std::vector<std::pair<std::uint64_t, std::uint32_t>> short_codes;  // key 0: a free slot
        std::size_t short_count = 0;
        std::vector<std::optional<std::string>> texts{std::nullopt};
        std::uint32_t code(const Field& text);
        std::uint32_t short_code(std::string_view text);
        std::uint32_t add_text(std::string_view text);
    };
    // Compensated (Neumaier): the result hardly depends on the order the
    // amounts come in, so that a register read in shares sums as one read
    // whole, to the thousandth even over millions of drafts.
    struct Sum {
        double sum = 0;
        double compensation = 0;
        std::int64_t count = 0;
        void add(double amount);
        double total() const { return sum + compensation; }
    };
    // The sum of `codes`, made when new: an open-addressed table of indexes
    // into entries_, as tens of thousands of groups outgrow a node-based map.
    Sum& sum_of(const Codes& codes);

    std::array<Dictionary, MAX_FIELDS> fields_;
    std::vector<std::pair<Codes, Sum>> entries_;
    std::vector<std::uint32_t> slots_;  // EMPTY or an index into entries_
};

}  // namespace bank_draft
