#include "printing/calibration.h"

#include "errors.h"
#include "number_text.h"
#include "translations.h"

#include <algorithm>
#include <cmath>

namespace bank_draft {

namespace {

constexpr double MAX_POSITION_MM = 1000.0;

struct AxisFit {
    double offset_mm;
    double scale;
    bool forward;  // the second cross landed after the first
};

// The printer draws a point meant at n at o + s * n; drawing it at
// (n - o) / s instead lands it at n.
AxisFit fit_axis(double nominal1, double nominal2, double landed1, double landed2)
{
    const double s = (landed2 - landed1) / (nominal2 - nominal1);
    if (!(s > 0.0))
        return {0.0, 0.0, false};
    const double o = landed1 - s * nominal1;
    return {-o / s, 1.0 / s, true};
}

struct Fit {
    AxisFit x, y;
    bool forward() const { return x.forward && y.forward; }
    PrinterCalibration calibration() const { return {x.offset_mm, y.offset_mm, x.scale, y.scale}; }
    bool sound() const { return forward() && calibration_in_range(calibration()); }
};

Fit fit(const SheetPoint& a, const SheetPoint& b)
{
    const SheetPoint& n1 = CALIBRATION_CROSSES[0];
    const SheetPoint& n2 = CALIBRATION_CROSSES[1];
    return {fit_axis(n1.x_mm, n2.x_mm, a.x_mm, b.x_mm), fit_axis(n1.y_mm, n2.y_mm, a.y_mm, b.y_mm)};
}

bool position_ok(const SheetPoint& p)
{
    auto ok = [](double v) { return std::isfinite(v) && v >= 0.0 && v <= MAX_POSITION_MM; };
    return ok(p.x_mm) && ok(p.y_mm);
}

SheetPoint swapped(const SheetPoint& p) { return {p.y_mm, p.x_mm}; }

}  // namespace

PrinterCalibration solve_calibration(const SheetPoint& first_landed, const SheetPoint& second_landed)
{
    if (!position_ok(first_landed) || !position_ok(second_landed))
        throw Error(t("calib_bad_position"));
    const Fit as_typed = fit(first_landed, second_landed);
    if (as_typed.sound())
        return as_typed.calibration();
    if (fit(swapped(first_landed), swapped(second_landed)).sound())
        throw Error(t("calib_swapped"));
    if (!as_typed.forward())
        throw Error(t("calib_reversed", {{"axis", std::string(as_typed.x.forward ? "Y" : "X")}}));
    const PrinterCalibration c = as_typed.calibration();
    const bool x_bad = !calibration_in_range({c.offset_x_mm, 0.0, c.scale_x, 1.0});
    const AxisFit& axis = x_bad ? as_typed.x : as_typed.y;
    throw Error(t("calib_out_of_range", {{"axis", std::string(x_bad ? "X" : "Y")},
                                         {"offset", typed_number_text(axis.offset_mm, 1, language())},
                                         {"scale", typed_number_text(axis.scale * 100.0, 1, language())}}));
}

SheetPlacement corrected_placement(double offset_x_mm, double offset_y_mm,
                                   const std::optional<PrinterCalibration>& calibration)
{
    if (!calibration)
        return {offset_x_mm, offset_y_mm, 1.0, 1.0};
    // A point meant at g on paper is drawn at c + k * g.
    const PrinterCalibration& c = *calibration;
    return {c.offset_x_mm + c.scale_x * offset_x_mm, c.offset_y_mm + c.scale_y * offset_y_mm, c.scale_x, c.scale_y};
}

std::optional<PrinterCalibration> printer_calibration(const std::map<std::string, PrinterCalibration>& kept,
                                                      const std::string& printer)
{
    auto it = kept.find(printer);
    if (it == kept.end())
        return std::nullopt;
    return it->second;
}

}  // namespace bank_draft
