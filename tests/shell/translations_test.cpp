/*
 * Checks the text catalogue in its two languages: both hold the same keys with the same
 * placeholders, bytes outside ASCII appear just where they are sanctioned, and t() finds a text,
 * falls back to the key and fills in values. Two pieces of language state are in play, LANG from
 * the settings and the catalogue's own language; apply_language() moves both, while set_language()
 * is the catalogue's own switch. The structural tests read TRANSLATIONS directly and do not depend
 * on the current language. The lookup tests switch it themselves, and the shared fixture puts the
 * starting language back afterwards.
 */
#include "settings.h"
#include "translations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <set>
#include <thread>

namespace bank_draft {
namespace {

// Keeps a language switch inside the test that made it. GoogleTest builds a new fixture object for
// each test, so the language is captured before the body runs and put back after it, even when an
// ASSERT leaves the body early.
class TranslationsTest : public ::testing::Test {
protected:
    // Goes through apply_language() rather than assigning LANG, because the assignment would leave
    // the catalogue in the language the test ended with.
    void TearDown() override { apply_language(saved_); }
    // A copy taken while the fixture is constructed; a reference to LANG would follow the switches
    // and have nothing to restore.
    std::string saved_ = LANG;
};

// Drops the texts and keeps the keys, so two catalogues can be compared with one EXPECT_EQ that
// prints both sets when they differ.
std::set<std::string> keys_of(const Catalogue& c)
{
    std::set<std::string> out;
    for (const auto& [k, v] : c)
        out.insert(k);
    return out;
}

// Collects the brace groups of a text, format part included: "Printed on {printer} (175 x
// {min_h:.0f} mm)" gives "{printer}" and "{min_h:.0f}". As the result is a set, a translation may
// put its placeholders in another order or repeat one and still compare equal.
std::set<std::string> placeholders(const std::string& text)
{
    // Static, so the pattern is compiled on the first call and not again for each text. Leaving
    // both braces out of the inner class ends a match at the nearest closing brace; with a plain
    // ".*" the text "{a} and {b}" would come back as a single match.
    static const std::regex ph(R"(\{[^{}]*\})");
    std::set<std::string> out;
    // The iterator points into the text instead of copying it, which is fine here because the
    // caller's string outlives the loop. The default-constructed one marks the end, so a text
    // without placeholders gives an empty set.
    for (std::sregex_iterator it(text.begin(), text.end(), ph), end; it != end; ++it)
        out.insert(it->str());
    return out;
}

// Works on bytes, not characters: in UTF-8 each byte of a character beyond ASCII is 0x80 or
// higher, so one such byte settles the answer. An empty text counts as ASCII.
bool is_ascii(const std::string& s)
{
    // The unsigned type matters. Where plain char is signed, the byte 0xC3 would read as -61, the
    // comparison with 0x80 would fail, and accented texts would pass for ASCII.
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// Keys added beyond the 135 fixed texts, for features of their own.
const std::set<std::string> ADDED_KEYS = {
    "print_in_progress", "print_busy", "layout_drawer_saved_as",
    "err_layout_entry_not_number",
    "err_layout_entry_outside",
    "err_layout_entry_not_object",
    "err_layout_entry_width",
    "err_layout_bom",
    "err_layout_not_json",
    "err_layout_not_object",
    "err_layout_fields_not_object",
    "err_layout_no_field",
    "err_layout_entry_beyond",
    "err_layout_unknown_field",
    "err_layout_already_places",
    "err_layout_places_twice",
    "err_render_no_context",
    "err_image_unreadable",
    "err_background_unreadable",
    "err_bill_not_rendered",
    "err_bill_background_fit",
    "err_font_memory",
    "err_font_config",
    "err_font_engine",
    "err_glyph_unreadable",
    "err_number_not_finite",
    "err_number_out_of_range",
    "err_text_direction",
    "err_text_split",
    "err_preview_no_size",
    "err_preview_scale",
    "err_no_temp_folder",
    "err_temp_file",
    "confirm_delete_named", "menu_settings", "menu_language", "lang_en", "lang_fr", "help_title",
    "layout_field_missing_glyphs", "layout_field_cut", "print_bill_incomplete",
    "search_placeholder", "search_tip", "status_search_total", "tip_preview",
    "tip_refresh", "tip_load_layout", "about_licence", "about_source", "format_admin_prompt",
    "tab_due_dates", "due_overdue", "due_this_week", "due_next_30_days", "due_later", "due_unreadable",
    "due_group_line", "hdr_days_left", "btn_mark_paid", "warn_select_mark_paid", "confirm_mark_paid",
    "warn_duplicate_title", "warn_duplicate_invoice", "warn_duplicate_amount", "menu_backup", "menu_restore",
    "backup_title", "backup_done", "restore_title", "confirm_restore", "restore_done", "backup_filter",
    "err_backup_failed", "err_restore_refused", "err_restore_failed", "preview_image_too_large",
    "menu_calibration_page", "menu_calibrate", "calib_page_instructions", "calib_title", "calib_printer",
    "calib_cross", "calib_x", "calib_y", "calib_current", "calib_new", "calib_values", "calib_none",
    "calib_enter_numbers", "calib_bad_position", "calib_reversed", "calib_swapped", "calib_out_of_range",
    "btn_remove_calibration", "btn_close", "calib_saved", "calib_removed", "print_outside_title",
    "calib_confirm_remove", "err_settings_not_saved", "err_db_locked", "err_db_readonly", "err_db_full",
    "err_db_io", "err_db_corrupt", "err_db_cannot_open", "err_db_constraint",
    "print_outside_ask", "print_field_unprintable", "print_field_off_sheet",
    "btn_edit_layout", "menu_edit_layout", "tip_edit_layout", "editor_title", "editor_fields", "editor_x",
    "editor_y", "editor_size", "editor_bold", "editor_max_width", "editor_no_limit", "editor_position",
    "editor_add", "editor_remove", "editor_background", "editor_choose_scan", "editor_scan_unreadable",
    "editor_undo", "editor_redo", "editor_zoom_fit", "editor_zoom_actual", "editor_save", "editor_save_as",
    "editor_close", "editor_save_as_title", "editor_confirm_close", "editor_saved", "drawer_layout_label",
    "drawer_layout_in_use", "preview_layout_used",
    "err_register_no_file", "err_register_not_regular", "err_register_damaged", "err_register_no_table",
    "err_register_not_table", "err_register_table_shape", "err_register_foreign_objects",
    "err_backup_onto_register", "err_copy_exists", "restore_left_out", "status_unfinished_removed",
    "dlg_confirm_discard", "dlg_pick_date", "drawer_delete_refused", "drawer_confirm_same_name",
    "drawer_confirm_account", "payee_delete_refused", "payee_confirm_same_name", "validation_date_invalid",
    "validation_due_date_invalid", "validation_invoice_date_invalid", "validation_account_long",
    "validation_too_long", "due_fold_tip",
    // The print history, its window, the list's mark and the reprint guard.
    "history_state_sent", "history_state_printed", "history_state_failed", "history_state_spoiled",
    "history_state_good", "history_err_bad_state", "history_err_not_printed", "history_title", "history_all_title",
    "history_none", "history_all_none", "history_col_time", "history_col_serial", "history_col_printer",
    "history_col_paper", "history_col_state", "history_col_reason", "history_paper_default", "history_paper_text",
    "history_btn_good", "history_btn_spoiled", "history_btn_export", "history_btn_draft", "history_menu_draft",
    "history_menu_all", "history_hdr_good", "history_list_good", "history_guard_title", "history_guard_ask",
    "history_export_done", "history_select",
    // The bill PDF's writer.
    "err_pdf_write", "err_pdf_reason_open", "err_pdf_reason_io", "err_pdf_reason_memory", "err_pdf_reason_code",
    "err_pdf_open", "err_pdf_save",
    "err_file_not_written", "err_write_failed", "err_file_cannot_open", "err_file_not_regular",
    "err_file_too_large", "err_file_cannot_read", "err_speller_unavailable", "err_amount_too_large_for_words",
    "err_list_too_large", "err_working_copy", "err_db_other", "err_unexpected",
    // The print outcome, refusals at print, the draft named in the printer dialog.
    "print_error_with_code", "print_err_access_denied", "print_err_job_cancelled", "print_err_job_aborted",
    "print_err_not_supported", "print_err_invalid_parameter", "print_err_server_unreachable", "print_err_no_printer",
    "print_err_printer_deleted", "print_err_not_accepting", "print_err_busy", "print_pending_paused",
    "print_pending_stopped", "print_pending_gone", "print_pending_waiting", "print_refused_layout",
    "print_refused_layout_missing", "print_refused_no_value", "print_refused_amount", "print_about_draft",
    "format_failed_list", "format_failed_printer",
    "print_err_temp_file", "print_sheet_unwritable", "print_sheet_no_memory", "print_paper_name_too_long",
    "layout_field_id", "layout_field_serial", "layout_field_date", "layout_field_due_date",
    "layout_field_payee_name", "layout_field_payee_address", "layout_field_amount", "layout_field_currency",
    "layout_field_bank_name", "layout_field_bank_address", "layout_field_account_number",
    "layout_field_drawer_name", "layout_field_drawer_address", "layout_field_location", "layout_field_purpose",
    "layout_field_status", "layout_field_invoice_date", "layout_field_invoice_number", "layout_field_observation",
    "layout_field_amount_words", "layout_field_second", "editor_close_changes", "editor_file_changed",
    "editor_save_no_field", "editor_save_too_large", "editor_save_unreadable", "btn_discard_changes",
    // Rows of character cells and the layout's own sheet size.
    "err_layout_cells_not_object", "err_layout_cells_count", "err_layout_cells_pitch_absent", "err_layout_cells_groups",
    "err_layout_cells_gap", "err_layout_cells_align", "err_layout_cells_skip", "err_layout_sheet_not_size",
    "err_layout_sheet_outside", "layout_field_cells_full", "editor_cells", "editor_cells_count", "editor_cells_pitch",
    "editor_cells_groups", "editor_cells_groups_hint", "editor_cells_gap", "editor_cells_align", "editor_cells_left",
    "editor_cells_right", "editor_cells_skip", "editor_sheet",
    "chart_currency", "export_sheet_drafts", "export_sheet_payees", "export_sheet_drawers", "export_hdr_payee_address",
    "export_hdr_drawer_address", "export_hdr_purpose", "export_hdr_observation", "export_hdr_created_at",
    "export_hdr_updated_at", "export_xlsx_failed", "menu_export_xlsx", "status_amount_invalid",
    "status_amounts_left_out", "field_leave_out_cancelled",
    "cli_help", "cli_version", "cli_try_help", "cli_unknown_option", "cli_unexpected_argument", "cli_missing_value",
    "cli_empty_value", "err_data_dir_create", "err_data_dir_not_folder", "err_data_dir_none", "about_data_dir",
    // A run of bills: its progress, the pause on a printer error, its outcome.
    "btn_retry", "btn_skip", "btn_stop", "run_about", "run_refused", "run_refused_line", "run_outside_ask",
    "run_progress", "run_cancelling", "run_error_title", "run_error_ask", "run_outcome_title", "run_outcome_summary",
    "run_outcome_fallback", "run_outcome_cancelled", "run_col_bill", "run_col_outcome", "run_printed", "run_pending",
    "run_failed", "run_not_printed", "run_all_good", "run_reprint", "run_guard_line", "run_guard_ask", "run_mixed_sheets",
    // The register on a PostgreSQL server.
    "err_pg_connect", "err_pg_conninfo", "err_pg_lost", "err_pg_transaction_failed",
    // Search index: the start's progress while an earlier register is indexed.
    "migrate_progress_title", "migrate_progress_text",
    // The draft list filled in the background.
    "status_counting",
    // Reports read off the GUI thread.
    "report_loading", "export_progress", "export_starting",
    // The server register's schema and the move of a register file onto it.
    "err_pg_schema_encoding", "err_pg_schema_later", "err_pg_schema_foreign", "err_pg_move_source",
    "err_pg_move_not_empty", "err_pg_move_value", "err_pg_move_mismatch", "err_pg_move_failed",
    "err_pg_backup_no_table", "err_pg_backup_no_column", "err_pg_backup_mismatch",
    // A save refused over another clerk's on a server register.
    "edit_conflict_title", "draft_conflict_changed", "draft_conflict_deleted", "payee_conflict_changed",
    "payee_conflict_deleted", "drawer_conflict_changed", "drawer_conflict_deleted", "edit_conflict_reload",
    // The register on a server: command line, password, title, move, backup, restore.
    "cli_help_register", "cli_not_register_url", "cli_url_password", "cli_register_and_move",
    "err_settings_url_password", "pg_password_title", "pg_password_ask", "pg_password_refused",
    "title_server_register", "menu_move_register", "move_title", "move_ask_url", "move_not_url",
    "move_url_password", "confirm_move", "move_progress", "move_done", "move_already_on_server",
    "backup_server_progress", "confirm_restore_server", "confirm_restore_server_replace",
    "restore_server_progress", "restore_server_done", "err_pg_restore_source", "err_pg_restore_failed",
};

// A new key has to go into both catalogues and into ADDED_KEYS. Left out of the set, it makes the
// difference below 136; left out of one catalogue, it makes the key sets differ.
TEST_F(TranslationsTest, BothLanguagesHoldTheSame135KeysWithTheSamePlaceholders)
{
    // A third language stops the test here, since the comparisons that follow cover English and
    // French and would say nothing about another one.
    ASSERT_EQ(TRANSLATIONS.size(), 2u);
    const auto& en = TRANSLATIONS.at("en");
    const auto& fr = TRANSLATIONS.at("fr");
    // The subtraction below relies on each listed key really being in the catalogue. Without this
    // check a key deleted from the catalogue but still listed could hide an unlisted new one: the
    // size stays the same and the difference is still 135.
    for (const auto& key : ADDED_KEYS)
        EXPECT_TRUE(en.count(key)) << key;
    EXPECT_EQ(en.size() - ADDED_KEYS.size(), 135u);
    // Reports all missing or surplus keys at once and lets the test go on, so the loop below has
    // to guard its own access to the French text.
    EXPECT_EQ(keys_of(en), keys_of(fr));
    for (const auto& [key, text] : en) {
        // Ends the test at a key French lacks; fr.at(key) on the next line would otherwise throw
        // and the message would not name the key.
        ASSERT_TRUE(fr.count(key)) << key;
        // The format part is compared too, so "{w:.0f}" in one language against "{w}" in the other
        // is a failure even though both take the same value.
        EXPECT_EQ(placeholders(text), placeholders(fr.at(key))) << key;
        EXPECT_FALSE(text.empty()) << key;
    }
}

// Only the status words, the "N°" headings and the tab pictographs leave ASCII.
TEST_F(TranslationsTest, NonAsciiTextsAreOnlyTheSanctionedOnes)
{
    // These keys are exempt in French alone; the English texts under the same keys must stay plain
    // ASCII.
    const std::set<std::string> allowed_fr = {"status_cancelled", "status_paid", "status_expired", "hdr_serial",
                                              "hdr_invoice_number", "field_invoice_number"};
    for (const auto& [lang, cat] : TRANSLATIONS)
        for (const auto& [key, text] : cat) {
            // Asks whether the key starts with "tab_": searching backwards from position 0 can
            // match nowhere but at the start, so a key with "tab_" further in gets no exemption.
            bool tab = key.rfind("tab_", 0) == 0;
            // A language's own name is spelled as its speakers spell it.
            bool allowed = tab || key == "lang_fr" || (lang == "fr" && allowed_fr.count(key));
            // An equality, so it works in both directions. An unsanctioned accent fails, and so
            // does a sanctioned text that has lost its own: French "status_paid" written as
            // "Payee" would be ASCII where it is expected not to be. Likewise a "tab_" text must
            // have its pictograph in both languages.
            EXPECT_EQ(is_ascii(text), !allowed) << lang << " " << key;
        }
}

// One text pinned to its exact bytes. The pointers refer to string literals, which live as long as
// the program, so nothing here owns memory.
struct Exact {
    const char* lang;
    const char* key;
    const char* text;  // UTF-8 spelled out byte by byte
};

// Pins the texts where a small slip is hard to see on screen: pictographs, accents, leading
// spaces, line breaks and placeholders with a format part. Changing one of these texts in the
// catalogue means changing it here as well.
TEST_F(TranslationsTest, TrickyTextsAreExact)
{
    // A hex escape in C++ takes in as many hex digits as follow it. The word ending "\xC3\xA9" "e"
    // is therefore split into two literals: written together, the final e would be read as part of
    // the escape, giving \xA9e, which does not fit in a char. Where a space or another non-hex
    // character follows, no split is needed.
    const Exact cases[] = {
        {"en", "tab_drafts", "\xF0\x9F\x93\x84 Drafts"},
        {"fr", "tab_monthly", "\xF0\x9F\x97\x93\xEF\xB8\x8F Totaux Mensuels"},
        {"en", "tab_payee_monthly", "\xF0\x9F\x91\xA4 Monthly by Payee"},
        {"fr", "tab_status_monthly", "\xF0\x9F\xA5\xA7 Mensuel par Beneficiaire & Etat"},
        {"fr", "tab_charts", "\xF0\x9F\x93\x8A Graphiques"},
        {"fr", "hdr_serial", "N\xC2\xB0 de Serie"},
        {"fr", "field_invoice_number", "N\xC2\xB0 de facture"},
        {"fr", "status_cancelled", "Annul\xC3\xA9" "e"},
        {"fr", "status_paid", "Pay\xC3\xA9" "e"},
        {"fr", "status_expired", "Expir\xC3\xA9" "e"},
        {"fr", "status_active", "En cours"},
        {"en", "search_label", "  Search:"},
        {"fr", "search_label", "  Recherche :"},
        {"en", "about_msg", "Velmora v1.1\nManage and print bills of exchange."},
        {"fr", "about_msg", "Velmora v1.1\nGerer et imprimer des traites."},
        {"en", "app_title", "Velmora"},
        {"fr", "format_admin_needed",
         "Cette action requiert des privileges d'administrateur.\n\n"
         "Veuillez accepter la fenetre UAC pour ajouter le format d'impression."},
        {"en", "print_fallback_done",
         "Printed on {printer} (175 x {min_h:.0f} mm), content at the top.\n\nNote: this printer cannot feed the "
         "175 x 115 mm form, so the height was extended to the printer's minimum."},
        {"fr", "export_msg", "{n} traites exportees vers :\n{path}"},
        {"fr", "status_total", "Total des traites : {n}"},
        {"en", "err_help_not_found", "Help file not found.\nPlease ensure help.html is in the application folder."},
    };
    // Looks the text up in the named catalogue without going through t(), so neither the current
    // language nor the fallback to the key can influence the result. A missing key throws and
    // fails the test.
    for (const auto& c : cases)
        EXPECT_EQ(TRANSLATIONS.at(c.lang).at(c.key), c.text) << c.lang << " " << c.key;
}

// Covers both fallbacks: an unknown language gives English texts, and an unknown key gives the key
// itself, so a misspelt key shows up on screen by its name instead of as a blank.
TEST_F(TranslationsTest, LookupFollowsLangAndFallsBackToTheKey)
{
    apply_language("fr");
    EXPECT_EQ(t("btn_preview"), "Apercu");
    // Misspelt on purpose, one swap away from the real key above.
    EXPECT_EQ(t("btn_previwe"), "btn_previwe");
    apply_language("de");  // not a catalogue language: English
    EXPECT_EQ(t("btn_preview"), "Preview");
    apply_language("en");
    // Values passed along with an unknown key make no difference; the key still comes back
    // unchanged.
    EXPECT_EQ(t("no_such_key", {{"n", std::int64_t{3}}}), "no_such_key");
}

// The catalogue keeps its own language: a core or a worker thread reads it
// without the settings, and the settings' switch moves both.
TEST_F(TranslationsTest, TheCatalogueAnswersInItsOwnLanguage)
{
    // Sets the catalogue to French first, so that the assignment to LANG on the next line puts the
    // two at odds and the following checks can tell which of them t() obeys.
    set_language("fr");
    LANG = "en";  // the settings' member alone does not move the catalogue
    EXPECT_EQ(language(), "fr");
    EXPECT_EQ(t("btn_preview"), "Apercu");
    apply_language("en");
    EXPECT_EQ(language(), "en");
    EXPECT_EQ(t("btn_preview"), "Preview");
    // A code without a catalogue is not stored as given: language() goes on naming one that has
    // texts.
    set_language("de");
    EXPECT_EQ(language(), "en");
}

// One thread reads while another switches. Each reading has to be one of the two complete texts,
// whichever language was current at that moment; a mixture or the bare key counts as torn.
TEST_F(TranslationsTest, AWorkerThreadReadsEveryTextWholeWhileTheLanguageSwitches)
{
    std::atomic<bool> stop{false};
    // Tallied by the worker and asserted once after the join, so a failure gives one number
    // instead of a message for each bad reading.
    std::atomic<int> torn{0};
    std::thread worker([&] {
        while (!stop.load()) {
            // Read once into a local for both comparisons. Calling t() in each comparison could
            // straddle a switch: the first call gives "Preview", the second "Apercu", and two
            // whole readings would be counted as a torn one.
            const std::string text = t("btn_preview");
            if (text != "Apercu" && text != "Preview")
                ++torn;
        }
    });
    // Even rounds set French and odd ones English, so each call is a real change from the one
    // before it, and the last round, 19999, leaves the catalogue in English.
    for (int i = 0; i < 20000; ++i)
        set_language(i % 2 ? "en" : "fr");
    // Has to come before the join, which would otherwise wait forever on the worker's loop. No
    // ASSERT stands between starting the thread and joining it: an early return would destroy a
    // joinable std::thread, and that ends the whole program.
    stop = true;
    worker.join();
    EXPECT_EQ(torn.load(), 0);
}

// One call of t() with its values and the complete text expected back.
struct Filled {
    const char* key;
    std::vector<TNamed> values;
    const char* expected;
};

// Without values a text comes back raw, braces and format parts included. With values, each
// placeholder whose name is given is replaced and the others stay as they are.
TEST_F(TranslationsTest, PlaceholdersAreFilledOnlyWhenValuesAreGiven)
{
    // The expected texts below are English, so the test must not depend on the language it starts
    // in.
    apply_language("en");
    EXPECT_EQ(t("status_total"), "Total drafts: {n}");
    EXPECT_EQ(t("print_success_size"), "Printed successfully on {printer} ({w:.0f} x {h:.0f} mm).");

    // The value's type decides its plain form: the integer 3 gives "3", the double 3.0 gives
    // "3.0", and 1e16 turns to "1e+16". With ".0f" a half goes to the even neighbour, so 2.5 gives
    // 2, 3.5 gives 4, 0.5 gives 0 and 1.5 gives 2, and an integer such as 297 is accepted too. A
    // value that itself reads "{n}" is inserted as it is and not expanded again, and a name the
    // text does not use is ignored.
    const Filled cases[] = {
        {"status_total", {{"n", std::int64_t{3}}}, "Total drafts: 3"},
        {"status_total", {{"n", std::int64_t{-12}}}, "Total drafts: -12"},
        {"status_total", {{"n", 2.5}}, "Total drafts: 2.5"},
        {"status_total", {{"n", 3.0}}, "Total drafts: 3.0"},
        {"status_total", {{"n", 1e16}}, "Total drafts: 1e+16"},
        {"status_total", {{"n", 0.1}}, "Total drafts: 0.1"},
        {"status_total", {{"n", std::string("{n}")}}, "Total drafts: {n}"},
        {"status_total", {{"unused", std::int64_t{1}}}, "Total drafts: {n}"},
        {"layout_chosen", {{"path", std::string("C:\\x\\form_layout.json")}}, "Layout: C:\\x\\form_layout.json"},
        {"print_fallback_failed", {{"min_h", 2.5}, {"err", std::string("87")}},
         "This printer cannot feed the 175 x 115 mm form. The fallback size 175 x 2 mm was also rejected (87)."},
        {"print_fallback_failed", {{"min_h", 3.5}, {"err", std::string("x")}},
         "This printer cannot feed the 175 x 115 mm form. The fallback size 175 x 4 mm was also rejected (x)."},
        {"print_success_size", {{"printer", std::string("P")}, {"w", 174.49}, {"h", std::int64_t{297}}},
         "Printed successfully on P (174 x 297 mm)."},
        {"print_success_size", {{"printer", std::string("P")}, {"w", 0.5}, {"h", 1.5}},
         "Printed successfully on P (0 x 2 mm)."},
        {"format_done",
         {{"fmt", std::string("F")}, {"added", std::int64_t{1}}, {"exists", std::int64_t{2}},
          {"failed", std::int64_t{0}}, {"total", std::int64_t{3}}},
         "Format 'F' added to 1 printer(s).\nAlready present on 2 printer(s).\nFailed on 0 printer(s) (of 3)."},
    };
    for (const auto& c : cases) {
        std::string got = t(c.key, c.values);
        EXPECT_EQ(got, c.expected) << c.key;
    }
}

}  // namespace
}  // namespace bank_draft
