#include "length_limit_validator.h"

namespace bank_draft {

LengthLimitValidator::LengthLimitValidator(std::size_t limit, QObject* parent) : QValidator(parent), limit_(limit) {}

QValidator::State LengthLimitValidator::validate(QString& input, int&) const
{
    if (!program_text_.isEmpty() && input == program_text_)
        return Acceptable;
    qsizetype points = 0;
    for (qsizetype i = 0; i < input.size(); ++i)
        if (!input.at(i).isLowSurrogate())
            ++points;
    return static_cast<std::size_t>(points) > limit_ ? Invalid : Acceptable;
}

}  // namespace bank_draft
