#pragma once

#include <QWidget>

class QLineEdit;

namespace bank_draft {

// The print offset entries of debug mode: X and Y in millimetres and Apply
// (or Return in either entry). Each offset that reads is kept, even when the
// other is refused; a refused entry goes back to the offset in use and the
// user is told. applied() says the settings file holds both.
class OffsetEntry : public QWidget {
    Q_OBJECT
public:
    explicit OffsetEntry(QWidget* parent = nullptr);

    void apply();

signals:
    void applied(double x_mm, double y_mm);

private:
    QLineEdit* x_ = nullptr;
    QLineEdit* y_ = nullptr;
};

}  // namespace bank_draft
