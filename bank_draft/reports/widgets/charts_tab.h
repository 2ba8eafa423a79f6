#pragma once

#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class QRadioButton;

namespace bank_draft {

class ChartCanvas;

// The notebook's charts tab: the five chart choices above the canvas. A new
// choice and a settled change of the canvas size redraw the chart; a
// language switch relabels the choices but leaves the drawing as it is.
class ChartsTab : public QWidget {
    Q_OBJECT
public:
    explicit ChartsTab(QWidget* parent = nullptr);

    // Runs the chosen chart's query and draws it for the canvas's size.
    void draw();
    void relabel();
    const std::string& chosen() const { return chosen_; }

private:
    std::string chosen_ = "monthly";
    std::vector<std::pair<QRadioButton*, std::string>> buttons_;  // with their catalogue keys
    ChartCanvas* canvas_;
};

}  // namespace bank_draft
