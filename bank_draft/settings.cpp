#include "settings.h"

#include "app_paths.h"
#include "atomic_file.h"
#include "bounded_read.h"
#include "errors.h"
#include "number_text.h"
#include "translations.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <ostream>

namespace bank_draft {

std::string LANG = "fr";
double PRINT_OFFSET_X_MM = 0.0;
double PRINT_OFFSET_Y_MM = 0.0;
std::string LAYOUT_PATH;
std::string LAYOUT_DIR;
std::string LAYOUT_STATUS = "ok";
std::optional<std::string> WIN_GEOM;
std::optional<int> PREVIEW_HEIGHT;
std::optional<std::string> LAST_BACKUP_DIR;
std::optional<ListSort> LIST_SORT;
std::map<std::string, PrinterCalibration> PRINTER_CALIBRATIONS;
PrintChoice PRINT_CHOICE;

bool calibration_in_range(const PrinterCalibration& c)
{
    auto offset_ok = [](double v) { return std::isfinite(v) && std::fabs(v) <= CALIBRATION_MAX_OFFSET_MM; };
    auto scale_ok = [](double v) { return std::isfinite(v) && std::fabs(v - 1.0) <= CALIBRATION_MAX_SCALE_CHANGE; };
    return offset_ok(c.offset_x_mm) && offset_ok(c.offset_y_mm) && scale_ok(c.scale_x) && scale_ok(c.scale_y);
}

void reset_settings()
{
    LANG = "fr";
    PRINT_OFFSET_X_MM = 0.0;
    PRINT_OFFSET_Y_MM = 0.0;
    LAYOUT_PATH = path_in(APP_DIR, "form_layout.json");
    LAYOUT_DIR = APP_DIR;
    LAYOUT_STATUS = "ok";
    WIN_GEOM.reset();
    PRINTER_CALIBRATIONS.clear();
    PREVIEW_HEIGHT.reset();
    LAST_BACKUP_DIR.reset();
    LIST_SORT.reset();
    PRINT_CHOICE = {};
}

namespace {

constexpr std::int64_t kMaxPreviewHeight = 100000;

namespace fs = std::filesystem;
using nlohmann::json;


// A JSON number, or a string holding a decimal number, as a finite double.
std::optional<double> offset_value(const json& v)
{
    if (v.is_number()) {
        double d = v.get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        const char* ws = " \t\n\r\f\v";
        auto b = s.find_first_not_of(ws);
        if (b == std::string::npos)
            return std::nullopt;
        return read_decimal(std::string_view(s).substr(b, s.find_last_not_of(ws) - b + 1));
    }
    return std::nullopt;
}

void apply_layout_path(const json& cfg)
{
    auto it = cfg.find("layout_path");
    if (it != cfg.end() && it->is_string() && !it->get<std::string>().empty()) {
        std::string lp = it->get<std::string>();
        std::error_code ec;
        if (fs::is_regular_file(fs_path(lp), ec)) {
            LAYOUT_PATH = lp;
            LAYOUT_DIR = utf8_of(fs_path(lp).parent_path());
            LAYOUT_STATUS = "ok";
            return;
        }
    }
    LAYOUT_PATH = path_in(APP_DIR, "form_layout.json");
    LAYOUT_DIR = APP_DIR;
    std::error_code ec;
    LAYOUT_STATUS = fs::exists(fs_path(LAYOUT_PATH), ec) ? "ok" : "missing";
}

constexpr const char* CALIBRATIONS_MEMBER = "printer_calibrations";

// The members of one calibration, in the order they are written.
constexpr std::pair<const char*, double PrinterCalibration::*> CALIBRATION_FIELDS[] = {
    {"offset_x_mm", &PrinterCalibration::offset_x_mm},
    {"offset_y_mm", &PrinterCalibration::offset_y_mm},
    {"scale_x", &PrinterCalibration::scale_x},
    {"scale_y", &PrinterCalibration::scale_y},
};

std::optional<PrinterCalibration> calibration_value(const json& v)
{
    if (!v.is_object())
        return std::nullopt;
    PrinterCalibration c;
    for (auto [name, field] : CALIBRATION_FIELDS) {
        auto it = v.find(name);
        if (it == v.end() || !it->is_number())
            return std::nullopt;
        c.*field = it->get<double>();
    }
    return calibration_in_range(c) ? std::optional(c) : std::nullopt;
}

void apply_calibrations(const json& cfg)
{
    PRINTER_CALIBRATIONS.clear();
    auto it = cfg.find(CALIBRATIONS_MEMBER);
    if (it == cfg.end() || !it->is_object())
        return;
    for (const auto& [printer, value] : it->items())
        if (auto c = calibration_value(value); c && !printer.empty())
            PRINTER_CALIBRATIONS[printer] = *c;
}

constexpr const char* PRINT_CHOICE_MEMBER = "print_choice";

// {"printer": name, "papers": {printer: form name or null}}; what is not of
// that shape is left out alone.
void apply_print_choice(const json& cfg)
{
    PRINT_CHOICE = {};
    auto it = cfg.find(PRINT_CHOICE_MEMBER);
    if (it == cfg.end() || !it->is_object())
        return;
    if (auto printer = it->find("printer"); printer != it->end() && printer->is_string())
        PRINT_CHOICE.printer = printer->get<std::string>();
    auto papers = it->find("papers");
    if (papers == it->end() || !papers->is_object())
        return;
    for (const auto& [printer, paper] : papers->items()) {
        if (paper.is_string())
            PRINT_CHOICE.papers[printer] = paper.get<std::string>();
        else if (paper.is_null())
            PRINT_CHOICE.papers[printer] = std::nullopt;
    }
}

// A JSON string with every character beyond ASCII as a \u escape (astral
// characters as surrogate pairs); malformed UTF-8 becomes U+FFFD.
void write_string(std::string& out, std::string_view s)
{
    auto hex4 = [&out](unsigned v) {
        static const char* digits = "0123456789abcdef";
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            out += digits[(v >> shift) & 0xF];
    };
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20 || c == 0x7F)
                    hex4(c);
                else
                    out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        char32_t cp = len == 4 ? c & 0x07u : len == 3 ? c & 0x0Fu : c & 0x1Fu;
        bool ok = len > 0 && c < 0xF5 && i + static_cast<std::size_t>(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        static const char32_t min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && cp >= min_for_len[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (!ok) {
            hex4(0xFFFD);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            hex4(0xD800 + static_cast<unsigned>(cp >> 10));
            hex4(0xDC00 + static_cast<unsigned>(cp & 0x3FF));
        } else {
            hex4(static_cast<unsigned>(cp));
        }
        i += static_cast<std::size_t>(len);
    }
    out += '"';
}

// Offsets read back as the same double, with a decimal point ("0.0"). An
// infinite or undefined offset has no JSON form our reader accepts; it is
// written as 0.0 so that the rest of the file stays readable.
std::string number_text(double v) { return std::isfinite(v) ? round_trip_text(v) : "0.0"; }

ConfigWriteStep& write_step()
{
    static ConfigWriteStep step = [](std::ostream& out, std::string_view data) { out << data; };
    return step;
}

}  // namespace

void load_config()
{
    std::error_code ec;
    if (!fs::exists(fs_path(CONFIG_PATH), ec))
        return;
    std::string content;
    try {
        content = read_regular_file(CONFIG_PATH, MAX_SETTINGS_BYTES);
    } catch (const Error&) {
        return;
    }
    // The parser would skip a byte-order mark; the file format does not allow one.
    if (content.rfind("\xEF\xBB\xBF", 0) == 0)
        return;
    json cfg = json::parse(content, nullptr, false);
    if (cfg.is_discarded() || !cfg.is_object())
        return;

    auto lang = cfg.find("lang");
    std::string code = lang == cfg.end() ? "en" : lang->is_string() ? lang->get<std::string>() : "";
    if (TRANSLATIONS.count(code))
        LANG = code;

    for (auto [member, target] : {std::pair{"offset_x_mm", &PRINT_OFFSET_X_MM}, std::pair{"offset_y_mm", &PRINT_OFFSET_Y_MM}}) {
        auto it = cfg.find(member);
        if (it == cfg.end())
            continue;
        auto v = offset_value(*it);
        if (!v)
            return;
        *target = *v;
    }

    apply_layout_path(cfg);

    auto geom = cfg.find("main_geom");
    if (geom != cfg.end() && geom->is_string())
        WIN_GEOM = geom->get<std::string>();
    else
        WIN_GEOM.reset();

    // Not one of the original members: a bad value is simply not taken.
    auto split = cfg.find("preview_height");
    if (split != cfg.end() && split->is_number_integer() && split->get<std::int64_t>() >= 0 &&
        split->get<std::int64_t>() <= kMaxPreviewHeight)
        PREVIEW_HEIGHT = split->get<int>();
    else
        PREVIEW_HEIGHT.reset();

    auto backup_dir = cfg.find("last_backup_dir");
    if (backup_dir != cfg.end() && backup_dir->is_string() && !backup_dir->get<std::string>().empty())
        LAST_BACKUP_DIR = backup_dir->get<std::string>();
    else
        LAST_BACKUP_DIR.reset();

    // A column the list has, in either direction; anything else is the
    // register's own order.
    LIST_SORT.reset();
    auto sort = cfg.find("list_sort");
    if (sort != cfg.end() && sort->is_object()) {
        auto column = sort->find("column");
        auto descending = sort->find("descending");
        if (column != sort->end() && column->is_number_integer() && column->get<std::int64_t>() >= 0 &&
            column->get<std::int64_t>() < LIST_SORT_COLUMNS && descending != sort->end() && descending->is_boolean())
            LIST_SORT = ListSort{column->get<int>(), descending->get<bool>()};
    }

    apply_calibrations(cfg);
    apply_print_choice(cfg);
}

std::string config_json(const std::string& lang)
{
    std::string out = "{\"lang\": ";
    write_string(out, lang);
    out += ", \"offset_x_mm\": " + number_text(PRINT_OFFSET_X_MM);
    out += ", \"offset_y_mm\": " + number_text(PRINT_OFFSET_Y_MM);
    out += ", \"layout_path\": ";
    write_string(out, LAYOUT_PATH);
    out += ", \"main_geom\": ";
    if (WIN_GEOM)
        write_string(out, *WIN_GEOM);
    else
        out += "null";
    if (PREVIEW_HEIGHT)
        out += ", \"preview_height\": " + std::to_string(*PREVIEW_HEIGHT);
    if (LAST_BACKUP_DIR) {
        out += ", \"last_backup_dir\": ";
        write_string(out, *LAST_BACKUP_DIR);
    }
    if (LIST_SORT)
        out += ", \"list_sort\": {\"column\": " + std::to_string(LIST_SORT->column) +
               ", \"descending\": " + (LIST_SORT->descending ? "true" : "false") + "}";
    // Absent while nothing is calibrated, so the file stays as it always was.
    if (!PRINTER_CALIBRATIONS.empty()) {
        out += ", \"";
        out += CALIBRATIONS_MEMBER;
        out += "\": {";
        const char* sep = "";
        for (const auto& [printer, c] : PRINTER_CALIBRATIONS) {
            out += sep;
            write_string(out, printer);
            out += ": {";
            const char* inner = "";
            for (auto [name, field] : CALIBRATION_FIELDS) {
                out += inner + std::string("\"") + name + "\": " + number_text(c.*field);
                inner = ", ";
            }
            out += "}";
            sep = ", ";
        }
        out += "}";
    }
    if (PRINT_CHOICE.printer || !PRINT_CHOICE.papers.empty()) {
        out += ", \"";
        out += PRINT_CHOICE_MEMBER;
        out += "\": {\"printer\": ";
        if (PRINT_CHOICE.printer)
            write_string(out, *PRINT_CHOICE.printer);
        else
            out += "null";
        out += ", \"papers\": {";
        const char* sep = "";
        for (const auto& [printer, paper] : PRINT_CHOICE.papers) {
            out += sep;
            write_string(out, printer);
            out += ": ";
            if (paper)
                write_string(out, *paper);
            else
                out += "null";
            sep = ", ";
        }
        out += "}}";
    }
    out += "}";
    return out;
}

void save_config(const std::string& lang)
{
    const std::string content = config_json(lang);
    try {
        write_file_atomically(CONFIG_PATH, [&](std::ostream& out) { write_step()(out, content); });
    } catch (const std::exception&) {
        // An unwritable settings file is not worth a message: the settings
        // hold in memory for this run, and the old file stays whole.
    }
}

void set_config_write_step(ConfigWriteStep step)
{
    if (step)
        write_step() = std::move(step);
    else
        write_step() = [](std::ostream& out, std::string_view data) { out << data; };
}

}  // namespace bank_draft
