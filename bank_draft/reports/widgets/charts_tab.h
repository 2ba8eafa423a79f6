#pragma once

#include "reports/chart_data.h"

#include <QWidget>

#include <optional>

#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace bank_draft {

class ChartCanvas;
class LatestRequest;
class LoadingNote;

// The notebook's charts tab: the five chart choices, the choice to leave
// cancelled drafts out and, when the drafts are in several currencies, the
// currency shown, above the canvas. A new choice reads the chart afresh off
// the GUI thread (a loading line shows over the canvas meanwhile); a settled
// change of the canvas size lays the chart read last out again for the new
// size; a language switch relabels the choices but leaves the drawing as it is.
class ChartsTab : public QWidget {
    Q_OBJECT
public:
    explicit ChartsTab(QWidget* parent = nullptr);

    // Starts the chosen chart's query, with the currencies the drafts are
    // in, and draws it for the canvas's size when it comes; a newer draw
    // replaces one still running. A failure is told in an error box.
    void draw();
    // A draw started and not yet shown.
    bool loading() const;
    void relabel();
    const std::string& chosen() const { return chosen_; }

signals:
    // After each drawing: the drafts left out for an amount that is not a number.
    void left_out(qint64 n);
    // A draw's result is shown.
    void loaded();

private:
    // The currency choice after a read: shown when there are several.
    void show_currencies(const std::vector<std::string>& currencies, const std::string& chosen);
    void lay_out();

    std::string chosen_ = "monthly";
    QCheckBox* without_cancelled_;
    QLabel* currency_label_;
    QComboBox* currency_;
    std::vector<std::pair<QRadioButton*, std::string>> buttons_;  // with their catalogue keys
    ChartCanvas* canvas_;
    LatestRequest* request_;
    LoadingNote* loading_;
    std::optional<ChartData> data_;  // what the drawing shows, for a new size
};

}  // namespace bank_draft
