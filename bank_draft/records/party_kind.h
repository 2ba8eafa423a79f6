#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace bank_draft {

// One field of a payee or drawer row: its column, the key of its heading and
// label, and its width in the register's table.
struct PartyField {
    std::string_view column;
    std::string_view label_key;
    int table_width;
    std::string_view starting_value = "";  // value of a new row's entry
};

// Everything that tells the payee family from the drawer family. The registers,
// their dialogs and their storage are written once over this description.
struct PartyKind {
    std::string_view table;  // also the only source of names placed into SQL
    std::vector<PartyField> fields;  // fields[0] is the name, never empty when saved

    std::string_view title_key;
    std::string_view hdr_id_key;
    std::string_view status_total_key;
    std::string_view warn_select_key;
    std::string_view confirm_delete_key;
    std::string_view new_title_key;
    std::string_view edit_title_key;
    std::string_view validation_name_key;
    std::string_view draft_column;           // the drafts column that refers to a row
    std::string_view delete_refused_key;     // {n}: the drafts that still refer to the row
    std::string_view confirm_same_name_key;  // {name}: asked before a second row of that name
    std::string_view conflict_changed_key;   // a save refused: another clerk saved the row since
    std::string_view conflict_deleted_key;   // a save refused: another clerk deleted the row since

    int register_width, register_height, register_min_width, register_min_height;
    bool horizontal_scroll;
    int dialog_width, dialog_height;
    int entry_chars;

    // The field whose entry refuses edits past `limited_length` characters,
    // not counting the `limited_uncounted` characters, which are dropped on
    // save; longer text is refused on save, and text that is not exactly
    // `limited_length` digits is asked about. None for payees.
    std::optional<std::size_t> limited_field;
    std::size_t limited_length = 0;
    std::string_view limited_uncounted;
    std::string_view validation_limited_key;  // refusal of a text too long
    std::string_view confirm_limited_key;     // {account}: question about a text that is not all digits

    const PartyField& name_field() const { return fields.front(); }
};

extern const PartyKind PAYEES;
extern const PartyKind DRAWERS;

}  // namespace bank_draft
