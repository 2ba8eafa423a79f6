/*
 * Works out a printer's offset and scale on each axis from where two printed crosses landed, and
 * finds the bill fields that a placement puts outside the printable area. Each axis is fitted as a
 * straight line and inverted, and the fit is accepted only when both axes run forward and the
 * correction is in range. For a bill, the kept calibration and the print offset become one
 * placement, the field boxes are mapped through it, and the outcome is worded with one line per
 * field.
 */
#include "printing/calibration.h"

#include "errors.h"
#include "number_text.h"
#include "printing/print_job.h"
#include "render/form_layout.h"
#include "translations.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace bank_draft {

namespace {

constexpr double MAX_POSITION_MM = 1000.0;
// Less than this beyond the printable area is rounding, not a cut value.
constexpr double OUTSIDE_TOLERANCE_MM = 0.01;

struct AxisFit {
    double offset_mm;
    double scale;
    bool forward;  // the second cross landed after the first
};

// The printer draws a point meant at n at o + s * n; drawing it at
// (n - o) / s instead lands it at n.
AxisFit fit_axis(double nominal1, double nominal2, double landed1, double landed2)
{
    // Crosses meant at 10 and 110 that landed at 12 and 114 give s = 1.02 and o = 12 - 10.2 = 1.8,
    // so the correction is an offset of -1.76 mm and a scale of 0.980.
    const double s = (landed2 - landed1) / (nominal2 - nominal1);
    // The negated test also catches NaN. A slope of zero or below cannot be inverted, so the zeros
    // are mere filler and must not be used as a correction.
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
    // Tried only once the values as typed have failed, so a pair that fits is not called swapped.
    // It comes before the axis messages because swapped columns can also look like a reversed axis
    // or an excessive correction.
    if (fit(swapped(first_landed), swapped(second_landed)).sound())
        throw Error(t("calib_swapped"));
    // When both axes run backwards, the message names X.
    if (!as_typed.forward())
        throw Error(t("calib_reversed", {{"axis", std::string(as_typed.x.forward ? "Y" : "X")}}));
    const PrinterCalibration c = as_typed.calibration();
    // Y is given the neutral offset 0 and scale 1, so the check turns on X alone. If X passes, Y
    // is the axis reported.
    const bool x_bad = !calibration_in_range({c.offset_x_mm, 0.0, c.scale_x, 1.0});
    const AxisFit& axis = x_bad ? as_typed.x : as_typed.y;
    throw Error(t("calib_out_of_range", {{"axis", std::string(x_bad ? "X" : "Y")},
                                         {"offset", typed_number_text(axis.offset_mm, 1, LANG)},
                                         {"scale", typed_number_text(axis.scale * 100.0, 1, LANG)}}));
}

SheetPlacement corrected_placement(double offset_x_mm, double offset_y_mm,
                                   const std::optional<PrinterCalibration>& calibration)
{
    if (!calibration)
        return {offset_x_mm, offset_y_mm, 1.0, 1.0};
    // A point meant at g on paper is drawn at c + k * g.
    const PrinterCalibration& c = *calibration;
    // The asked offset is scaled too, because it is a distance on paper: 2 mm with a calibration
    // of -1.76 mm and 0.98 puts the corner at -1.76 + 1.96 = 0.20 mm.
    return {c.offset_x_mm + c.scale_x * offset_x_mm, c.offset_y_mm + c.scale_y * offset_y_mm, c.scale_x, c.scale_y};
}

std::optional<PrinterCalibration> printer_calibration(const std::string& printer)
{
    auto it = PRINTER_CALIBRATIONS.find(printer);
    if (it == PRINTER_CALIBRATIONS.end())
        return std::nullopt;
    return it->second;
}

std::vector<FieldOutside> fields_outside(const std::vector<FieldBox>& boxes, const SheetPlacement& at,
                                         const PrintableArea& area)
{
    std::vector<FieldOutside> out;
    std::map<std::string, std::size_t> index;
    for (const FieldBox& b : boxes) {
        const double left = at.x_mm + at.scale_x * b.left;
        const double right = at.x_mm + at.scale_x * b.right;
        const double top = at.y_mm + at.scale_y * b.top;
        const double bottom = at.y_mm + at.scale_y * b.bottom;
        // The largest overshoot of the four sides, 0 for a box inside: a left edge at 3.0 mm where
        // the area starts at 4.2 mm gives 1.2.
        const double beyond_area =
            std::max({area.left - left, right - area.right, area.top - top, bottom - area.bottom, 0.0});
        const double beyond_sheet =
            std::max({-left, right - area.sheet_width, -top, bottom - area.sheet_height, 0.0});
        if (beyond_area <= OUTSIDE_TOLERANCE_MM)
            continue;
        const FieldOutside found{b.field, beyond_area, beyond_sheet > OUTSIDE_TOLERANCE_MM};
        // A field can have several boxes but is reported once, at the place of its first box
        // outside. The map holds positions in the list, which stay valid when it grows, as
        // pointers would not.
        auto [it, fresh] = index.try_emplace(b.field, out.size());
        if (fresh) {
            out.push_back(found);
        } else {
            FieldOutside& seen = out[it->second];
            seen.mm = std::max(seen.mm, found.mm);
            seen.off_sheet = seen.off_sheet || found.off_sheet;
        }
    }
    return out;
}

std::vector<FieldOutside> bill_fields_outside(const DraftView& record, const std::string& printer,
                                              const std::optional<PaperSpec>& paper,
                                              const std::optional<FormLayout>& layout)
{
    const std::optional<PrintableArea> area = measure_printable_area(printer, paper);
    // An empty result thus means either that the fields fit or that the area is unknown.
    if (!area)
        return {};
    const SheetPlacement at = corrected_placement(PRINT_OFFSET_X_MM, PRINT_OFFSET_Y_MM, printer_calibration(printer));
    return fields_outside(bill_field_boxes(record, layout), at, *area);
}

std::string fields_outside_text(const std::vector<FieldOutside>& fields)
{
    std::string text;
    for (const FieldOutside& f : fields) {
        if (!text.empty())
            text += "\n";
        text += t(f.off_sheet ? "print_field_off_sheet" : "print_field_unprintable",
                  {{"field", f.field}, {"mm", typed_number_text(f.mm, 1, LANG)}});
    }
    return text;
}

}  // namespace bank_draft
