#pragma once

#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace bank_draft {

class ChartCanvas;

// The notebook's charts tab: the five chart choices, the choice to leave
// cancelled drafts out and, when the drafts are in several currencies, the
// currency shown, above the canvas. A new choice and a settled change of the
// canvas size redraw the chart; a language switch relabels the choices but
// leaves the drawing as it is.
class ChartsTab : public QWidget {
    Q_OBJECT
public:
    explicit ChartsTab(QWidget* parent = nullptr);

    // Runs the chosen chart's query and draws it for the canvas's size.
    void draw();
    void relabel();
    const std::string& chosen() const { return chosen_; }

signals:
    // After each drawing: the drafts left out for an amount that is not a number.
    void left_out(qint64 n);

protected:
    // The currencies are read again each time the tab is shown.
    void showEvent(QShowEvent* event) override;

private:
    void refresh_currencies();

    std::string chosen_ = "monthly";
    QCheckBox* without_cancelled_;
    QLabel* currency_label_;
    QComboBox* currency_;
    std::vector<std::pair<QRadioButton*, std::string>> buttons_;  // with their catalogue keys
    ChartCanvas* canvas_;
};

}  // namespace bank_draft
