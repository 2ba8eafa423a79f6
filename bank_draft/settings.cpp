#include "settings.h"

#include "app_paths.h"
#include "atomic_file.h"
#include "bounded_read.h"
#include "errors.h"
#include "number_text.h"
#include "register_url.h"
#include "translations.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>

namespace bank_draft {

std::string LANG = "fr";
double PRINT_OFFSET_X_MM = 0.0;
double PRINT_OFFSET_Y_MM = 0.0;
std::string LAYOUT_PATH;
std::string LAYOUT_DIR;
LayoutStatus LAYOUT_STATUS = LayoutStatus::ok;
std::optional<std::string> WIN_GEOM;
std::optional<int> PREVIEW_HEIGHT;
std::optional<std::string> LAST_BACKUP_DIR;
std::optional<ListSort> LIST_SORT;
std::optional<std::string> REGISTER_URL;
std::map<std::string, PrinterCalibration> PRINTER_CALIBRATIONS;
PrintChoice PRINT_CHOICE;

namespace {

// A limit reached by arithmetic on measured values may miss by a rounding
// error; the limit itself is allowed.
constexpr double kLimitSlack = 1e-9;

bool within(double v, double low, double high)
{
    return std::isfinite(v) && v >= low - kLimitSlack && v <= high + kLimitSlack;
}

}  // namespace

bool calibration_in_range(const PrinterCalibration& c)
{
    // Bounds, not |v - 1| <= 0.1: 1.1 - 1.0 is a little more than 0.1 in doubles.
    auto offset_ok = [](double v) { return within(v, -CALIBRATION_MAX_OFFSET_MM, CALIBRATION_MAX_OFFSET_MM); };
    auto scale_ok = [](double v) {
        return within(v, 1.0 - CALIBRATION_MAX_SCALE_CHANGE, 1.0 + CALIBRATION_MAX_SCALE_CHANGE);
    };
    return offset_ok(c.offset_x_mm) && offset_ok(c.offset_y_mm) && scale_ok(c.scale_x) && scale_ok(c.scale_y);
}

bool print_offset_in_range(double mm) { return within(mm, -PRINT_OFFSET_MAX_MM, PRINT_OFFSET_MAX_MM); }

namespace {

using nlohmann::json;

// What the file held beyond what the globals carry, written back by the next
// save so that a member this version cannot use is not lost with it: other
// members (unknown to this version, or a value it refused), calibrations it
// could not use, and the text of a file it could not read at all.
struct FileExtras {
    json members = json::object();
    json calibrations = json::object();
    std::optional<std::string> unread;
};

FileExtras& extras()
{
    static FileExtras kept;
    return kept;
}

void forget_file_extras() { extras() = FileExtras{}; }

}  // namespace

void apply_language(const std::string& code)
{
    LANG = code;
    set_language(code);
}

void reset_settings()
{
    apply_language("fr");
    PRINT_OFFSET_X_MM = 0.0;
    PRINT_OFFSET_Y_MM = 0.0;
    LAYOUT_PATH = path_in(APP_DIR, "form_layout.json");
    LAYOUT_DIR = APP_DIR;
    LAYOUT_STATUS = LayoutStatus::ok;
    WIN_GEOM.reset();
    PRINTER_CALIBRATIONS.clear();
    PREVIEW_HEIGHT.reset();
    LAST_BACKUP_DIR.reset();
    LIST_SORT.reset();
    REGISTER_URL.reset();
    PRINT_CHOICE = {};
    forget_file_extras();
}

namespace {

constexpr std::int64_t kMaxPreviewHeight = 100000;

namespace fs = std::filesystem;

// The original members, always written from the globals.
constexpr const char* OWN_MEMBERS[] = {"lang", "offset_x_mm", "offset_y_mm", "layout_path", "main_geom"};

// A number too large for a double makes the parser refuse the whole text;
// such a token is turned into a string marked by this prefix, so that the
// member holding it is refused alone and written back as it was.
constexpr char kHugeNumberMark = '\x01';

bool is_json_number_token(std::string_view s)
{
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i > start;
    };
    if (i < s.size() && s[i] == '-')
        ++i;
    if (!digits())
        return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == s.size();
}

std::string marked_huge_numbers(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            // Copy the string whole, escapes included.
            std::size_t j = i + 1;
            while (j < text.size() && text[j] != '"')
                j += text[j] == '\\' ? 2 : 1;
            j = std::min(j + 1, text.size());
            out.append(text, i, j - i);
            i = j;
            continue;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t j = i + 1;
            while (j < text.size() && std::string_view("0123456789.eE+-").find(text[j]) != std::string_view::npos)
                ++j;
            const std::string token = text.substr(i, j - i);
            if (is_json_number_token(token) && !std::isfinite(std::strtod(token.c_str(), nullptr)))
                out += "\"\\u0001" + token + "\"";
            else
                out += token;
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// A text member as a text: a marked number is not one.
bool is_text(const json& v)
{
    return v.is_string() &&
           (v.get_ref<const std::string&>().empty() || v.get_ref<const std::string&>().front() != kHugeNumberMark);
}

// A JSON number, or a string holding a decimal number, as a finite double.
std::optional<double> offset_value(const json& v)
{
    if (!is_text(v) && v.is_string())
        return std::nullopt;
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
    if (it != cfg.end() && is_text(*it) && !it->get<std::string>().empty()) {
        std::string lp = it->get<std::string>();
        std::error_code ec;
        if (fs::is_regular_file(fs_path(lp), ec)) {
            LAYOUT_PATH = lp;
            LAYOUT_DIR = utf8_of(fs_path(lp).parent_path());
            LAYOUT_STATUS = LayoutStatus::ok;
            return;
        }
    }
    LAYOUT_PATH = path_in(APP_DIR, "form_layout.json");
    LAYOUT_DIR = APP_DIR;
    std::error_code ec;
    LAYOUT_STATUS = fs::exists(fs_path(LAYOUT_PATH), ec) ? LayoutStatus::ok : LayoutStatus::missing;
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

// Takes every usable calibration; the others are kept for the next save.
void apply_calibrations(const json& cfg)
{
    PRINTER_CALIBRATIONS.clear();
    auto it = cfg.find(CALIBRATIONS_MEMBER);
    if (it == cfg.end())
        return;
    if (!it->is_object()) {
        extras().members[CALIBRATIONS_MEMBER] = *it;
        return;
    }
    for (const auto& [printer, value] : it->items()) {
        if (auto c = calibration_value(value); c && !printer.empty())
            PRINTER_CALIBRATIONS[printer] = *c;
        else
            extras().calibrations[printer] = value;
    }
}

// Later members, each read by its own function below; a value that is not
// taken is kept for the next save as it was.
constexpr const char* ADDITIONS[] = {"preview_height", "last_backup_dir", "list_sort", "print_choice", "register"};

bool is_addition(const std::string& name)
{
    return std::find(std::begin(ADDITIONS), std::end(ADDITIONS), name) != std::end(ADDITIONS);
}

// The members of the file that no global carries.
void keep_other_members(const json& cfg)
{
    for (const auto& [name, value] : cfg.items()) {
        const bool own = std::find(std::begin(OWN_MEMBERS), std::end(OWN_MEMBERS), name) != std::end(OWN_MEMBERS);
        if (!own && name != CALIBRATIONS_MEMBER && !is_addition(name))
            extras().members[name] = value;
    }
}

// Deeper than any setting goes; bounds the writer's recursion.
constexpr int kMaxKeptDepth = 64;

bool nested_deeper_than(const json& v, int levels)
{
    if (!v.is_structured())
        return false;
    if (levels == 0)
        return true;
    for (const json& item : v)
        if (nested_deeper_than(item, levels - 1))
            return true;
    return false;
}

// The divider's place is an addition: a value that is not a plausible
// height is not taken (and kept in the file as it was).
void apply_preview_height(const json& cfg)
{
    PREVIEW_HEIGHT.reset();
    auto split = cfg.find("preview_height");
    if (split == cfg.end())
        return;
    if (split->is_number_integer() && split->get<std::int64_t>() >= 0 &&
        split->get<std::int64_t>() <= kMaxPreviewHeight)
        PREVIEW_HEIGHT = split->get<int>();
    else
        extras().members["preview_height"] = *split;
}

void apply_last_backup_dir(const json& cfg)
{
    LAST_BACKUP_DIR.reset();
    auto it = cfg.find("last_backup_dir");
    if (it == cfg.end())
        return;
    if (is_text(*it) && !it->get<std::string>().empty())
        LAST_BACKUP_DIR = it->get<std::string>();
    else
        extras().members["last_backup_dir"] = *it;
}

// A column the list has, in either direction; anything else is the
// register's own order.
void apply_list_sort(const json& cfg)
{
    LIST_SORT.reset();
    auto sort = cfg.find("list_sort");
    if (sort == cfg.end())
        return;
    if (sort->is_object()) {
        auto column = sort->find("column");
        auto descending = sort->find("descending");
        if (column != sort->end() && column->is_number_integer() && column->get<std::int64_t>() >= 0 &&
            column->get<std::int64_t>() < LIST_SORT_COLUMNS && descending != sort->end() &&
            descending->is_boolean()) {
            LIST_SORT = ListSort{column->get<int>(), descending->get<bool>()};
            return;
        }
    }
    extras().members["list_sort"] = *sort;
}

constexpr const char* REGISTER_MEMBER = "register";

// A server's URI; anything else (a file's path, a number) is not taken and
// kept as it was.
void apply_register(const json& cfg)
{
    REGISTER_URL.reset();
    auto it = cfg.find(REGISTER_MEMBER);
    if (it == cfg.end())
        return;
    if (is_text(*it) && is_register_url(it->get_ref<const std::string&>()))
        REGISTER_URL = it->get<std::string>();
    else
        extras().members[REGISTER_MEMBER] = *it;
}

constexpr const char* PRINT_CHOICE_MEMBER = "print_choice";

// {"printer": name, "papers": {printer: form name or null}}; what is not of
// that shape is left out alone.
void apply_print_choice(const json& cfg)
{
    PRINT_CHOICE = {};
    auto it = cfg.find(PRINT_CHOICE_MEMBER);
    if (it == cfg.end())
        return;
    if (!it->is_object()) {
        extras().members[PRINT_CHOICE_MEMBER] = *it;
        return;
    }
    if (auto printer = it->find("printer"); printer != it->end() && is_text(*printer))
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

// Any JSON value in the file's form; a marked number goes back as its token.
void write_value(std::string& out, const json& v)
{
    switch (v.type()) {
        case json::value_t::object: {
            out += '{';
            const char* sep = "";
            for (const auto& [name, member] : v.items()) {
                out += sep;
                write_string(out, name);
                out += ": ";
                write_value(out, member);
                sep = ", ";
            }
            out += '}';
            break;
        }
        case json::value_t::array: {
            out += '[';
            const char* sep = "";
            for (const json& item : v) {
                out += sep;
                write_value(out, item);
                sep = ", ";
            }
            out += ']';
            break;
        }
        case json::value_t::string: {
            const auto& text = v.get_ref<const std::string&>();
            if (!is_text(v) && is_json_number_token(std::string_view(text).substr(1)))
                out += text.substr(1);
            else
                write_string(out, text);
            break;
        }
        case json::value_t::number_integer:
            out += std::to_string(v.get<std::int64_t>());
            break;
        case json::value_t::number_unsigned:
            out += std::to_string(v.get<std::uint64_t>());
            break;
        case json::value_t::number_float:
            out += round_trip_text(v.get<double>());
            break;
        case json::value_t::boolean:
            out += v.get<bool>() ? "true" : "false";
            break;
        default:
            out += "null";
            break;
    }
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
    forget_file_extras();
    std::string content;
    try {
        content = read_regular_file(CONFIG_PATH, MAX_SETTINGS_BYTES);
    } catch (const Error&) {
        return;
    }
    // The parser would skip a byte-order mark; the file format does not allow one.
    json cfg = content.rfind("\xEF\xBB\xBF", 0) == 0 ? json(nullptr)
                                                     : json::parse(marked_huge_numbers(content), nullptr, false);
    if (cfg.is_discarded() || !cfg.is_object()) {
        // Nothing of it is applied, but it is not thrown away either.
        extras().unread = std::move(content);
        return;
    }

    // The additions are read whatever becomes of the original members below.
    keep_other_members(cfg);
    apply_preview_height(cfg);
    apply_last_backup_dir(cfg);
    apply_list_sort(cfg);
    apply_calibrations(cfg);
    apply_print_choice(cfg);
    apply_register(cfg);
    if (nested_deeper_than(extras().members, kMaxKeptDepth) ||
        nested_deeper_than(extras().calibrations, kMaxKeptDepth)) {
        // Too deep to write back member by member: the whole file is set aside.
        extras().members = json::object();
        extras().calibrations = json::object();
        extras().unread = content;
    }

    auto lang = cfg.find("lang");
    std::string code = lang == cfg.end() ? "en" : is_text(*lang) ? lang->get<std::string>() : "";
    if (TRANSLATIONS.count(code))
        apply_language(code);

    for (auto [member, target] : {std::pair{"offset_x_mm", &PRINT_OFFSET_X_MM}, std::pair{"offset_y_mm", &PRINT_OFFSET_Y_MM}}) {
        auto it = cfg.find(member);
        if (it == cfg.end())
            continue;
        auto v = offset_value(*it);
        if (!v)
            return;
        // A number, but not a place on the sheet: not taken, like a refused entry.
        if (print_offset_in_range(*v))
            *target = *v;
    }

    apply_layout_path(cfg);

    auto geom = cfg.find("main_geom");
    if (geom != cfg.end() && is_text(*geom))
        WIN_GEOM = geom->get<std::string>();
    else
        WIN_GEOM.reset();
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
    // Those the file held and this version could not use go back as they
    // were, unless the printer has been calibrated again since.
    json unused = json::object();
    for (const auto& [printer, value] : extras().calibrations.items())
        if (!PRINTER_CALIBRATIONS.count(printer))
            unused[printer] = value;
    // Absent while nothing is calibrated, so the file stays as it always was.
    if (!PRINTER_CALIBRATIONS.empty() || !unused.empty()) {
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
        for (const auto& [printer, value] : unused.items()) {
            out += sep;
            write_string(out, printer);
            out += ": ";
            write_value(out, value);
            sep = ", ";
        }
        out += "}";
    }
    const bool print_choice = PRINT_CHOICE.printer || !PRINT_CHOICE.papers.empty();
    if (print_choice) {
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
    if (REGISTER_URL) {
        out += ", \"";
        out += REGISTER_MEMBER;
        out += "\": ";
        write_string(out, url_without_password(*REGISTER_URL));
    }
    for (const auto& [name, value] : extras().members.items()) {
        const bool written = (name == REGISTER_MEMBER && REGISTER_URL) ||
                             (name == "preview_height" && PREVIEW_HEIGHT) ||
                             (name == "last_backup_dir" && LAST_BACKUP_DIR) || (name == "list_sort" && LIST_SORT) ||
                             (name == PRINT_CHOICE_MEMBER && print_choice) ||
                             (name == CALIBRATIONS_MEMBER && (!PRINTER_CALIBRATIONS.empty() || !unused.empty()));
        if (written)
            continue;
        out += ", ";
        write_string(out, name);
        out += ": ";
        write_value(out, value);
    }
    out += "}";
    return out;
}

void save_config(const std::string& lang)
{
    const std::string content = config_json(lang);
    try {
        // A file that could not be read is set aside once, as it was, before
        // the first save replaces it.
        if (extras().unread) {
            write_file_atomically(CONFIG_PATH + UNREAD_CONFIG_SUFFIX,
                                  [&](std::ostream& out) { out << *extras().unread; });
            extras().unread.reset();
        }
        write_file_atomically(CONFIG_PATH, [&](std::ostream& out) { write_step()(out, content); });
    } catch (const std::exception& e) {
        throw Error(t("err_settings_not_saved", {{"reason", std::string(e.what())}}));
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
