#pragma once

#include <QValidator>

#include <cstddef>

namespace bank_draft {

// Refuses, as a whole, any edit of a line entry (typing, pasting, cutting,
// deleting) after which the text would hold more than `limit` characters,
// not counting the `uncounted` ones (the spaces and dashes that group an
// account number). Characters are code points, not UTF-16 units. A refused
// edit is never cut to fit: the entry keeps its text, and refused() lets its
// dialog say why.
//
// Text the program puts into the entry is not judged: a longer stored value is
// shown whole, and each single deletion from it is still refused until one
// edit leaves at most `limit` characters. QLineEdit only refuses edits while
// its current text counts as valid, so the program's text must pass through
// set_program_text to be taken as valid.
class LengthLimitValidator : public QValidator {
    Q_OBJECT
public:
    LengthLimitValidator(std::size_t limit, QObject* parent, const QString& uncounted = {});
    State validate(QString& input, int& pos) const override;
    void set_program_text(const QString& text) { program_text_ = text; }

signals:
    // An edit was judged too long.
    void refused() const;

private:
    std::size_t limit_;
    QString uncounted_;
    QString program_text_;
};

}  // namespace bank_draft
