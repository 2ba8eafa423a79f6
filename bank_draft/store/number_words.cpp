#include "number_words.h"

#include <cmath>

namespace bank_draft {

// TODO(foundation): ICU spell-out.
std::string number_to_words(double amount, std::string_view)
{
    return std::to_string(static_cast<long long>(std::trunc(amount))) + " dinars";
}

}  // namespace bank_draft
