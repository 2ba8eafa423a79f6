/*
 * Holds the two fixed descriptions that the shared payee and drawer code works from. The order of
 * the fields is a contract: party_store.cpp builds its column lists from it and passes row values
 * as plain vectors in the same order, so position 0 has to stay the name. Table and column names
 * go into SQL text as written here and have to match the database.
 */
#include "party_kind.h"

namespace bank_draft {

// With no limited field, check_party and party_questions skip their length and digit steps for
// payees.
const PartyKind PAYEES{
    .table = "payees",
    .fields = {{"payee_name", "payee_hdr_name", 250}, {"address", "payee_hdr_address", 350}},
    .title_key = "payee_title",
    .hdr_id_key = "payee_hdr_id",
    .status_total_key = "payee_status_total",
    .warn_select_key = "payee_warn_select",
    .confirm_delete_key = "payee_confirm_delete",
    .new_title_key = "payee_new_title",
    .edit_title_key = "payee_edit_title",
    .validation_name_key = "validation_payee_name",
    .register_width = 700,
    .register_height = 500,
    .register_min_width = 500,
    .register_min_height = 400,
    .horizontal_scroll = false,
    .dialog_width = 400,
    .dialog_height = 200,
    .entry_chars = 35,
    .limited_field = std::nullopt,
    .limited_length = 0,
    .validation_limited_key = "",
};

// limited_field counts from 0, so 5 is account_number; a field inserted before it would move the
// limit to another column unless the index moves too.
const PartyKind DRAWERS{
    .table = "drawers",
    .fields = {{"drawer_name", "drawer_hdr_name", 130},
               {"address", "drawer_hdr_address", 150},
               {"location", "drawer_hdr_location", 130},
               {"bank_name", "drawer_hdr_bank", 120},
               {"bank_address", "drawer_hdr_bank_address", 150},
               {"account_number", "drawer_hdr_account", 170},
               {"currency", "drawer_hdr_currency", 60, "TND"}},
    .title_key = "drawer_title",
    .hdr_id_key = "drawer_hdr_id",
    .status_total_key = "drawer_status_total",
    .warn_select_key = "drawer_warn_select",
    .confirm_delete_key = "drawer_confirm_delete",
    .new_title_key = "drawer_new_title",
    .edit_title_key = "drawer_edit_title",
    .validation_name_key = "validation_drawer_name",
    .register_width = 800,
    .register_height = 500,
    .register_min_width = 600,
    .register_min_height = 400,
    .horizontal_scroll = true,
    .dialog_width = 450,
    .dialog_height = 380,
    .entry_chars = 30,
    .limited_field = 5,
    .limited_length = 20,
    .validation_limited_key = "validation_account",
};

}  // namespace bank_draft
