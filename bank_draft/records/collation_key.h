#pragma once

#include <memory>
#include <string>
#include <string_view>

struct UCollator;

namespace bank_draft {

// Byte strings that compare (as bytes, a prefix first) in the collation
// order of one language: sorting by them sorts the texts as a reader of
// that language expects.
class CollationKeys {
public:
    explicit CollationKeys(const std::string& language);
    ~CollationKeys();
    CollationKeys(const CollationKeys&) = delete;
    CollationKeys& operator=(const CollationKeys&) = delete;

    // The key of `text` (UTF-8, a bad sequence read as U+FFFD); the text
    // itself when no collator could be opened. Safe from several threads.
    std::string key(std::string_view text) const;

private:
    struct Close {
        void operator()(UCollator* c) const;
    };
    std::unique_ptr<UCollator, Close> collator_;
};

}  // namespace bank_draft
