/*
 * Judges the text an edit would leave by one count of code points, answering Acceptable or Invalid
 * and never Intermediate, and signals each refusal.
 */
#include "length_limit_validator.h"

namespace bank_draft {

LengthLimitValidator::LengthLimitValidator(std::size_t limit, QObject* parent, const QString& uncounted)
    : QValidator(parent), limit_(limit), uncounted_(uncounted)
{
}

QValidator::State LengthLimitValidator::validate(QString& input, int&) const
{
    if (!program_text_.isEmpty() && input == program_text_)
        return Acceptable;
    qsizetype points = 0;
    // A surrogate pair counts once, through its high half.
    for (qsizetype i = 0; i < input.size(); ++i)
        if (!input.at(i).isLowSurrogate() && !uncounted_.contains(input.at(i)))
            ++points;
    if (static_cast<std::size_t>(points) <= limit_)
        return Acceptable;
    emit refused();
    return Invalid;
}

}  // namespace bank_draft
