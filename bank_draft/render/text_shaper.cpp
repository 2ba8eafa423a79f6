/*
 * Turns one line of UTF-8 into glyph clusters with positions. TextShaper::shape converts the text
 * to UTF-16, and offsets into that string are the shared index for bidi levels, grapheme bounds,
 * runs and HarfBuzz clusters. Graphemes are given a script, a level and a font, and neighbours
 * that agree on all three merge into runs. The runs are shaped in visual order with one pen moving
 * right, then the clusters are sorted back into logical order. Characters without a font are left
 * out of the runs and reported in `missing`.
 */
#include "text_shaper.h"

#include "errors.h"
#include "translations.h"
#include "unicode_text.h"

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <memory>

namespace bank_draft {

namespace {

// One user-perceived character as a half-open range [start, end) of UTF-16 offsets; `face` stays
// null until shape() has looked for a font.
struct Grapheme {
    std::size_t start = 0;
    std::size_t end = 0;
    int script = USCRIPT_COMMON;
    UBiDiLevel level = 0;
    bool emoji = false;
    const FontFace* face = nullptr;
};

// A stretch of graphemes with one font, script and direction.
struct Run {
    std::size_t start = 0;
    std::size_t end = 0;
    int script = USCRIPT_COMMON;
    UBiDiLevel level = 0;
    const FontFace* face = nullptr;
};

// The first code point with a script of its own decides: "e" with a combining accent is Latin,
// since the accent's inherited script is passed over. A digit alone stays USCRIPT_COMMON for
// resolve_common_scripts to settle.
int script_of(std::u32string_view cps)
{
    for (char32_t c : cps) {
        UErrorCode status = U_ZERO_ERROR;
        UScriptCode s = uscript_getScript(static_cast<UChar32>(c), &status);
        if (U_SUCCESS(status) && s != USCRIPT_COMMON && s != USCRIPT_INHERITED && s != USCRIPT_UNKNOWN)
            return s;
    }
    return USCRIPT_COMMON;
}

// Pictographs shown as emoji by default, or asked for as emoji (a variation
// selector, a skin tone, a keycap), come from the colour emoji font even
// where a text font has a plain glyph for them.
bool is_emoji(std::u32string_view cps)
{
    if (cps.empty())
        return false;
    // Only the first code point is tested for default emoji display. A heart U+2764 fails here,
    // but U+2764 U+FE0F is caught by the loop below.
    if (u_hasBinaryProperty(static_cast<UChar32>(cps[0]), UCHAR_EMOJI_PRESENTATION))
        return true;
    for (char32_t c : cps)
        if (c == 0xFE0F || c == 0x20E3 || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_MODIFIER))
            return true;
    return false;
}

// Digits, spaces and punctuation take the script of the text around them.
void resolve_common_scripts(std::vector<Grapheme>& gs)
{
    // The forward pass hands each script on to the common graphemes after it: Common, Latin,
    // Common, Hebrew becomes Common, Latin, Latin, Hebrew.
    int last = USCRIPT_COMMON;
    for (auto& g : gs) {
        if (g.script == USCRIPT_COMMON)
            g.script = last;
        else
            last = g.script;
    }
    // After the first pass only graphemes at the very start can still be common; going backwards
    // gives them the first real script, Latin in that example. A line with no script at all stays
    // common.
    int next = USCRIPT_COMMON;
    for (auto it = gs.rbegin(); it != gs.rend(); ++it) {
        if (it->script == USCRIPT_COMMON)
            it->script = next;
        else
            next = it->script;
    }
}

std::vector<UBiDiLevel> bidi_levels(const std::u16string& text)
{
    std::vector<UBiDiLevel> levels(text.size(), 0);
    if (text.empty())
        return levels;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_open(), &ubidi_close);
    // UBIDI_DEFAULT_LTR takes the base direction from the first strongly directional character,
    // and left to right when there is none.
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                  UBIDI_DEFAULT_LTR, nullptr, &status);
    const UBiDiLevel* l = U_SUCCESS(status) ? ubidi_getLevels(bidi.get(), &status) : nullptr;
    if (U_FAILURE(status) || !l)
        throw Error(t("err_text_direction", {{"reason", std::string(u_errorName(status))}}));
    // The level array belongs to the UBiDi object, so it is copied before that object closes.
    // There is one level per UTF-16 unit, which lets shape() index it by offset.
    levels.assign(l, l + text.size());
    return levels;
}

hb_script_t hb_script(int script)
{
    // An unresolved script is left unset on the buffer, so that HarfBuzz guesses it from the
    // characters.
    if (script == USCRIPT_COMMON)
        return HB_SCRIPT_INVALID;
    return hb_script_from_string(uscript_getShortName(static_cast<UScriptCode>(script)), -1);
}

// Shapes one run and appends its clusters, placed from `pen` onwards.
double shape_run(const std::u16string& text, const Run& run, double pen, std::vector<ShapedCluster>& out,
                 std::vector<std::size_t>& starts)
{
    std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buf(hb_buffer_create(), &hb_buffer_destroy);
    // The whole text goes in with the run as a window on it: HarfBuzz can see the neighbouring
    // characters for joining, and its cluster values are offsets into the whole text, not into the
    // run.
    hb_buffer_add_utf16(buf.get(), reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(text.size()),
                        static_cast<unsigned>(run.start), static_cast<int>(run.end - run.start));
    // Odd bidi levels are right to left, even ones left to right.
    hb_buffer_set_direction(buf.get(), (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    if (hb_script_t s = hb_script(run.script); s != HB_SCRIPT_INVALID)
        hb_buffer_set_script(buf.get(), s);
    // Fills in only what is still unset, so the direction and script given above are kept.
    hb_buffer_guess_segment_properties(buf.get());
    hb_shape(run.face->hb, buf.get(), nullptr, 0);

    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf.get(), &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf.get(), &n);
    // Font units to thousandths of the font size: with 2048 units per em, an advance of 1024
    // becomes 500.
    const double scale = 1000.0 / run.face->units_per_em;

    // Where each cluster's characters end: at the next cluster in logical order.
    std::vector<std::size_t> cluster_starts;
    for (unsigned i = 0; i < n; ++i)
        cluster_starts.push_back(info[i].cluster);
    // A right-to-left run returns its clusters in descending order, and several glyphs may share
    // one, so the starts are sorted and made unique before end_of searches them.
    std::sort(cluster_starts.begin(), cluster_starts.end());
    cluster_starts.erase(std::unique(cluster_starts.begin(), cluster_starts.end()), cluster_starts.end());
    auto end_of = [&](std::size_t c) {
        // The first start greater than `c` ends the cluster. In a run 0 to 5 with starts 0, 2 and
        // 3, cluster 0 ends at 2 and cluster 3 at the run's end, 5.
        auto it = std::upper_bound(cluster_starts.begin(), cluster_starts.end(), c);
        return it == cluster_starts.end() ? run.end : *it;
    };

    // No increment here: the inner loop moves `i` past all neighbouring glyphs of one cluster.
    for (unsigned i = 0; i < n;) {
        ShapedCluster cl;
        cl.face = run.face;
        cl.x = pen;
        const std::size_t c = info[i].cluster;
        cl.text = to_utf8(std::u16string_view(text).substr(c, end_of(c) - c));
        double local = 0.0;
        for (; i < n && info[i].cluster == c; ++i) {
            // Offsets shift a glyph, such as a mark over its letter, without moving the pen; only
            // the advances add up.
            cl.glyphs.push_back({info[i].codepoint, local + pos[i].x_offset * scale, pos[i].y_offset * scale});
            local += pos[i].x_advance * scale;
        }
        cl.advance = local;
        pen += local;
        out.push_back(std::move(cl));
        // Kept in step with `out`: entry k is the logical start of cluster k, which shape() needs
        // for its final sort.
        starts.push_back(c);
    }
    return pen;
}

}  // namespace

ShapedLine TextShaper::shape(std::string_view utf8, bool bold)
{
    ShapedLine line;
    const std::u16string text = to_utf16(one_line(utf8));
    const std::vector<UBiDiLevel> levels = bidi_levels(text);

    std::vector<Grapheme> gs;
    const std::vector<std::size_t> bounds = grapheme_starts(text);
    // The last bound is the text's length, so n bounds make n - 1 graphemes, and an empty text
    // makes none.
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        Grapheme g{bounds[i], bounds[i + 1]};
        const std::u32string cps = to_utf32(std::u16string_view(text).substr(g.start, g.end - g.start));
        g.script = script_of(cps);
        g.emoji = is_emoji(cps);
        g.level = levels[g.start];
        gs.push_back(g);
    }
    resolve_common_scripts(gs);

    std::vector<Run> runs;
    for (auto& g : gs) {
        std::u32string cps = to_utf32(std::u16string_view(text).substr(g.start, g.end - g.start));
        // The emoji script steers only the font search; `g.script` keeps the resolved script for
        // grouping and shaping.
        g.face = fonts_.face_for(cps, g.emoji ? USCRIPT_SYMBOLS_EMOJI : g.script, bold);
        if (!g.face) {
            line.missing += cps;
            continue;
        }
        Run* last = runs.empty() ? nullptr : &runs.back();
        // Comparing offsets keeps a run from stretching over a grapheme that was skipped for want
        // of a font.
        if (last && last->end == g.start && last->face == g.face && last->script == g.script &&
            last->level == g.level)
            last->end = g.end;
        else
            runs.push_back({g.start, g.end, g.script, g.level, g.face});
    }

    // Runs from left to right, as the bidi levels order them.
    std::vector<UBiDiLevel> run_levels;
    for (const auto& r : runs)
        run_levels.push_back(r.level);
    std::vector<int32_t> visual(runs.size());
    // `visual` lists logical run indices from left to right: levels 0, 1, 1, 0 give 0, 2, 1, 3.
    if (!runs.empty())
        ubidi_reorderVisual(run_levels.data(), static_cast<int32_t>(runs.size()), visual.data());

    std::vector<ShapedCluster> clusters;
    std::vector<std::size_t> starts;
    double pen = 0.0;
    for (int32_t r : visual)
        pen = shape_run(text, runs[static_cast<std::size_t>(r)], pen, clusters, starts);
    line.advance = pen;

    std::vector<std::size_t> order(clusters.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Back to logical order, while each cluster keeps the `x` it got in visual order. A
    // right-to-left run with starts 2, 1, 0 ends up as 0, 1, 2 with falling `x`.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return starts[a] < starts[b]; });
    for (std::size_t i : order)
        line.clusters.push_back(std::move(clusters[i]));
    return line;
}

}  // namespace bank_draft
