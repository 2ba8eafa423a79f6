/*
 * Holds the program's texts in English and French and finds them by key in the language in use.
 * The constant table ENTRIES is turned once, at static initialisation, into TRANSLATIONS, a
 * catalogue per language that does not change afterwards. set_language publishes a pointer to one
 * of the catalogues, and t, language and status_in_language read through it, so a switch shows
 * from the next call on. t looks the text up and then puts the given values in place of {name} or
 * {name:.0f}. A wrong key or placeholder name does not fail: it shows up as itself in the result.
 */
#include "translations.h"

#include "number_text.h"
#include "status_text.h"

#include <atomic>
#include <charconv>
#include <cmath>

namespace bank_draft {
namespace {

// One row of ENTRIES, made only of pointers to string literals, so that the whole table is a
// compile-time constant and is there before any static initialiser runs. All three members have to
// be given: a row with a text left out would still compile with a null pointer, and
// build_catalogue makes a std::string from each pointer, which a null does not allow.
struct Entry {
    // What callers pass to t, compared byte for byte. Because an unknown key is returned as the
    // text itself, a misspelt key appears on screen as, say, "btn_sav" and not as an error.
    // Renaming a key therefore means changing its callers too, and the compiler will not point to
    // them.
    const char* key;
    // English text. It is also what a user sees after set_language was given a name that has no
    // catalogue. Placeholders in braces are matched by name with the values the caller passes, so
    // a name here is part of the contract with that caller.
    const char* en;
    // French text, and the one in use until the first set_language. It needs the same placeholder
    // names as the English one, though their order is free, because values are found by name: a
    // name spelt differently here would stay in braces in French only. Nothing copies one column
    // into the other, so a text that is the same in both languages, such as that of lang_fr, is
    // written twice.
    const char* fr;
};

// One line per key: English, then French. French is written without accents
// except the three status texts and the degree sign of "N°"; non-ASCII
// characters are spelled by code point so that nothing hides in the encoding.
constexpr Entry ENTRIES[] = {
    {"about_title", "About", "A propos"},
    {"about_msg", "Velmora v1.1\nManage and print bills of exchange.", "Velmora v1.1\nGerer et imprimer des traites."},
    {"about_build", "Build {n}", "Build {n}"},

    {"app_title", "Velmora", "Velmora"},

    {"btn_new", "New", "Nouveau"},
    {"btn_edit", "Edit", "Modifier"},
    {"btn_delete", "Delete", "Supprimer"},
    {"btn_print", "Print", "Imprimer"},
    {"btn_preview", "Preview", "Apercu"},
    {"btn_refresh", "Refresh", "Actualiser"},
    {"btn_save", "Save", "Enregistrer"},
    {"btn_cancel", "Cancel", "Annuler"},
    {"btn_discard_changes", "Discard", "Ne pas enregistrer"},
    {"btn_retry", "Retry", "Reessayer"},
    {"btn_skip", "Skip", "Passer"},
    {"btn_stop", "Stop", "Arreter"},
    {"btn_load_layout", "Load Layout", "Charger la mise en page"},
    {"btn_ok", "OK", "OK"},

    {"chart_monthly", "Monthly Totals", "Totaux Mensuels"},
    {"chart_payee", "By Payee", "Par Beneficiaire"},
    {"chart_yearly", "Yearly Totals", "Totaux Annuels"},
    {"chart_monthly_status", "Monthly by Status", "Mensuel par Etat"},
    {"chart_status_pie", "Status Distribution", "Repartition par Etat"},
    {"chart_no_data", "No data", "Aucune donnee"},
    {"chart_currency", "Currency:", "Devise :"},

    {"cli_help",
     "Usage: velmora [OPTION]...\n"
     "Keep a register of bills of exchange and print them on the pre-printed 175 x 115 mm form.\n\n"
     "  --data-dir DIR   keep the register, the settings and the form layout in DIR\n"
     "  --add-format     add the paper \"Bill Of Exchange 175x115\" to every printer, then exit\n"
     "  --debug          show the print offset controls in the toolbar\n"
     "  -h, --help       show this help and exit\n"
     "  --version        show the version and exit\n\n"
     "Without --data-dir, the data folder is the one named by {variable}; without either,\n"
     "the program's own folder when it is writable, otherwise {user_folder}.\n"
     "Qt's own options (-platform NAME, -style NAME, ...) are passed to Qt.\n\n"
     "Exit status: 0 on an orderly end, 1 when the program cannot start, 2 for a wrong command line.",
     "Usage : velmora [OPTION]...\n"
     "Tenir un registre de traites et les imprimer sur le formulaire preimprime de 175 x 115 mm.\n\n"
     "  --data-dir DOSSIER  garder le registre, les reglages et la mise en page dans DOSSIER\n"
     "  --add-format        ajouter le papier \"Bill Of Exchange 175x115\" a chaque imprimante, puis quitter\n"
     "  --debug             afficher les reglages de decalage d'impression dans la barre d'outils\n"
     "  -h, --help          afficher cette aide et quitter\n"
     "  --version           afficher la version et quitter\n\n"
     "Sans --data-dir, le dossier des donnees est celui que nomme {variable} ; sans l'un ni l'autre,\n"
     "le dossier du programme s'il est accessible en ecriture, sinon {user_folder}.\n"
     "Les options propres a Qt (-platform NOM, -style NOM, ...) sont transmises a Qt.\n\n"
     "Code de sortie : 0 pour une fin normale, 1 si le programme ne peut pas demarrer, "
     "2 pour une ligne de commande erronee."},
    {"cli_version",
     "Velmora {version} (build {n})\n"
     "Licence AGPL-3.0-or-later: GNU Affero General Public License, version 3 or any later version.\n"
     "This is free software: you are free to change and redistribute it. There is NO WARRANTY.",
     "Velmora {version} (build {n})\n"
     "Licence AGPL-3.0-or-later : GNU Affero General Public License, version 3 ou toute version ulterieure.\n"
     "Ceci est un logiciel libre : vous pouvez le modifier et le redistribuer. Il n'y a AUCUNE GARANTIE."},
    {"cli_try_help", "Try 'velmora --help' for more information.",
     "Essayez 'velmora --help' pour plus d'informations."},
    {"cli_unknown_option", "unknown option '{option}'", "option inconnue '{option}'"},
    {"cli_unexpected_argument", "unexpected argument '{argument}'", "argument inattendu '{argument}'"},
    {"cli_missing_value", "option '{option}' needs a value", "l'option '{option}' demande une valeur"},
    {"cli_empty_value", "option '{option}' needs a folder, not an empty value",
     "l'option '{option}' demande un dossier, pas une valeur vide"},

    {"confirm_title", "Confirm", "Confirmation"},
    {"confirm_delete", "Delete selected draft?", "Supprimer la traite selectionnee ?"},
    {"confirm_delete_named", "Delete draft {draft}?", "Supprimer la traite {draft} ?"},

    {"dlg_new_title", "New Bill of Exchange", "Nouvelle Traite"},
    {"dlg_edit_title", "Edit Bill of Exchange", "Modifier la Traite"},
    {"dlg_confirm_discard", "Discard the changes to this bill?", "Abandonner les modifications de cette traite ?"},
    {"dlg_pick_date", "Choose a date (Alt+Down)", "Choisir une date (Alt+Bas)"},

    {"drawer_title", "Manage Drawers", "Gerer les Tireurs"},
    {"drawer_new_title", "New Drawer", "Nouveau Tireur"},
    {"drawer_edit_title", "Edit Drawer", "Modifier le Tireur"},
    {"drawer_hdr_id", "ID", "ID"},
    {"drawer_hdr_name", "Drawer Name", "Nom du Tireur"},
    {"drawer_hdr_address", "Address", "Adresse"},
    {"drawer_hdr_location", "Location", "Localisation"},
    {"drawer_hdr_bank", "Bank Name", "Nom de la Banque"},
    {"drawer_hdr_bank_address", "Bank Address", "Adresse de la Banque"},
    {"drawer_hdr_account", "Account Number", "Numero de Compte"},
    {"drawer_hdr_currency", "Currency", "Devise"},
    {"drawer_warn_select", "Please select a drawer.", "Veuillez selectionner un tireur."},
    {"drawer_confirm_delete", "Delete selected drawer?\nThis will fail if drafts reference it.",
     "Supprimer le tireur selectionne ?\nCela echouera si des traites le referencent."},
    {"drawer_status_total", "Total drawers: {n}", "Total des tireurs : {n}"},
    {"drawer_delete_refused",
     "This drawer cannot be deleted: {n} draft(s) refer to it.\nDelete those drafts or give them another drawer first.",
     "Ce tireur ne peut pas etre supprime : {n} traite(s) le referencent.\n"
     "Supprimez ces traites ou donnez-leur d'abord un autre tireur."},
    {"drawer_confirm_same_name", "A drawer named \"{name}\" already exists.\nSave another one with the same name?",
     "Un tireur nomme \"{name}\" existe deja.\nEn enregistrer un autre du meme nom ?"},
    {"drawer_confirm_account", "The account number \"{account}\" is not 20 digits.\nSave it anyway?",
     "Le numero de compte \"{account}\" ne compte pas 20 chiffres.\nL'enregistrer quand meme ?"},

    {"err_title", "Error", "Erreur"},
    {"err_help_not_found", "Help file not found.\nPlease ensure help.html is in the application folder.",
     "Fichier d'aide introuvable.\nVeuillez vous assurer que help.html est dans le dossier de l'application."},
    {"err_not_found", "Draft not found.", "Traite introuvable."},
    {"err_pdf_write", "The bill PDF cannot be written: {reason}.",
     "Le PDF de la traite ne peut pas etre ecrit : {reason}."},
    {"err_pdf_reason_open", "the file cannot be opened for writing", "le fichier ne peut pas etre ouvert en ecriture"},
    {"err_pdf_reason_io", "the file cannot be written", "le fichier ne peut pas etre ecrit"},
    {"err_pdf_reason_memory", "out of memory", "memoire insuffisante"},
    {"err_pdf_reason_code", "PDF writer error {code} (detail {detail})",
     "erreur {code} de l'ecriture du PDF (detail {detail})"},
    {"err_pdf_open", "The bill PDF cannot be written: the file {path} cannot be opened.",
     "Le PDF de la traite ne peut pas etre ecrit : le fichier {path} ne peut pas etre ouvert."},
    {"err_pdf_save", "The bill PDF cannot be written to {path}.",
     "Le PDF de la traite ne peut pas etre ecrit dans {path}."},
    {"err_layout_entry_not_number", "The layout entry \"{key}\" has a {name} that is not a number.",
     "L'entree \"{key}\" de la mise en page a un {name} qui n'est pas un nombre."},
    {"err_layout_entry_outside", "The layout entry \"{key}\" has a {name} outside {low} to {high} {unit}.",
     "L'entree \"{key}\" de la mise en page a un {name} hors de {low} a {high} {unit}."},
    {"err_layout_entry_not_object", "The layout entry \"{key}\" is not an object.",
     "L'entree \"{key}\" de la mise en page n'est pas un objet."},
    {"err_layout_entry_width", "The layout entry \"{key}\" has a max_width_mm that is not above 0.",
     "L'entree \"{key}\" de la mise en page a un max_width_mm qui n'est pas superieur a 0."},
    {"err_layout_bom", "The layout file begins with a byte-order mark.",
     "Le fichier de mise en page commence par une marque d'ordre des octets."},
    {"err_layout_not_json", "The layout file is not valid JSON.",
     "Le fichier de mise en page n'est pas du JSON valide."},
    {"err_layout_not_object", "The layout file does not hold a JSON object.",
     "Le fichier de mise en page ne contient pas d'objet JSON."},
    {"err_layout_fields_not_object", "The layout's \"fields\" is not an object.",
     "Le \"fields\" de la mise en page n'est pas un objet."},
    {"err_layout_no_field", "The file places none of the bill's fields: it is not a form layout.",
     "Le fichier ne place aucun champ de la traite : ce n'est pas une mise en page de formulaire."},
    {"err_layout_entry_beyond", "The layout entry \"{key}\" has a value outside what a layout may hold.",
     "L'entree \"{key}\" de la mise en page a une valeur hors de ce qu'une mise en page peut contenir."},
    {"err_layout_unknown_field", "\"{key}\" is not a field a layout can place.",
     "\"{key}\" n'est pas un champ qu'une mise en page peut placer."},
    {"err_layout_already_places", "The layout already places \"{key}\".", "La mise en page place deja \"{key}\"."},
    {"err_layout_places_twice", "The layout places \"{key}\" twice.", "La mise en page place \"{key}\" deux fois."},
    {"err_layout_cells_not_object", "The layout entry \"{key}\" has a cells member that is not an object.",
     "L'entree \"{key}\" de la mise en page a un membre cells qui n'est pas un objet."},
    {"err_layout_cells_count", "The layout entry \"{key}\" has a cells count that is not a whole number from 1 to {high}.",
     "L'entree \"{key}\" de la mise en page a un cells count qui n'est pas un nombre entier de 1 a {high}."},
    {"err_layout_cells_pitch_absent", "The layout entry \"{key}\" has cells without a pitch_mm.",
     "L'entree \"{key}\" de la mise en page a des cells sans pitch_mm."},
    {"err_layout_cells_groups", "The layout entry \"{key}\" has cells groups that do not add up to its count of {count}.",
     "L'entree \"{key}\" de la mise en page a des cells groups dont la somme n'est pas son count de {count}."},
    {"err_layout_cells_gap", "The layout entry \"{key}\" has a cells group_gap_mm below 0.",
     "L'entree \"{key}\" de la mise en page a un cells group_gap_mm inferieur a 0."},
    {"err_layout_cells_align", "The layout entry \"{key}\" has a cells align {align} that is neither left nor right.",
     "L'entree \"{key}\" de la mise en page a un cells align {align} qui n'est ni left ni right."},
    {"err_layout_cells_skip", "The layout entry \"{key}\" has a cells skip that is not a text.",
     "L'entree \"{key}\" de la mise en page a un cells skip qui n'est pas un texte."},
    {"err_layout_sheet_not_size", "The layout's sheet_mm is not a width and a height in millimetres.",
     "Le sheet_mm de la mise en page n'est pas une largeur et une hauteur en millimetres."},
    {"err_layout_sheet_outside", "The layout's sheet_mm {name} is outside {low} to {high} mm.",
     "Le sheet_mm de la mise en page a une {name} hors de {low} a {high} mm."},
    {"err_render_no_context", "The PDF renderer cannot start (MuPDF context).",
     "Le moteur de rendu PDF ne peut pas demarrer (contexte MuPDF)."},
    {"err_image_unreadable", "The image cannot be read: {reason}", "L'image ne peut pas etre lue : {reason}"},
    {"err_background_unreadable", "The background image {path} cannot be read as an image.",
     "L'image de fond {path} ne peut pas etre lue comme une image."},
    {"err_bill_not_rendered", "The bill cannot be rendered: {reason}", "La traite ne peut pas etre rendue : {reason}"},
    {"err_bill_background_fit", "The bill cannot be rendered: its background does not fit the page.",
     "La traite ne peut pas etre rendue : son fond ne correspond pas a la page."},
    {"err_font_memory", "Out of memory while looking for fonts.", "Memoire insuffisante pour chercher les polices."},
    {"err_font_config", "The font configuration cannot be read, so the bill's text cannot be drawn.",
     "La configuration des polices ne peut pas etre lue : le texte de la traite ne peut pas etre dessine."},
    {"err_font_engine", "The font engine cannot be started.", "Le moteur de polices ne peut pas demarrer."},
    {"err_glyph_unreadable", "A glyph of the font {file} cannot be read (FreeType error {code}).",
     "Un glyphe de la police {file} ne peut pas etre lu (erreur FreeType {code})."},
    {"err_number_not_finite", "A number on the bill is not finite.", "Un nombre de la traite n'est pas fini."},
    {"err_number_out_of_range", "A number on the bill is out of range.", "Un nombre de la traite est hors limites."},
    {"err_text_direction", "The text's writing direction cannot be worked out: {reason}.",
     "Le sens d'ecriture du texte ne peut pas etre determine : {reason}."},
    {"err_text_split", "The text cannot be split into characters: {reason}.",
     "Le texte ne peut pas etre decoupe en caracteres : {reason}."},
    {"err_preview_no_size", "The preview image has no size.", "L'image de l'apercu n'a pas de taille."},
    {"err_preview_scale", "The preview image cannot be scaled.",
     "L'image de l'apercu ne peut pas etre mise a l'echelle."},
    {"err_no_temp_folder", "No temporary folder is available: {reason}",
     "Aucun dossier temporaire n'est disponible : {reason}"},
    {"err_temp_file", "A temporary file cannot be created in {folder}.",
     "Un fichier temporaire ne peut pas etre cree dans {folder}."},
    {"err_data_dir_create", "The data folder {path} cannot be created:\n{reason}",
     "Le dossier des donnees {path} ne peut pas etre cree :\n{reason}"},
    {"err_data_dir_not_folder", "a file of that name is in the way", "un fichier de ce nom est deja la"},
    {"err_data_dir_none",
     "No data folder can be found: the program's folder is read-only and the user has no home folder. "
     "Name one with --data-dir or {variable}.",
     "Aucun dossier des donnees n'est disponible : le dossier du programme est en lecture seule et "
     "l'utilisateur n'a pas de dossier personnel. Indiquez-en un avec --data-dir ou {variable}."},
    {"err_settings_not_saved",
     "The settings could not be saved; the change holds only until the program is closed.\n{reason}",
     "Les reglages n'ont pas pu etre enregistres ; la modification ne vaut que jusqu'a la fermeture du programme.\n"
     "{reason}"},
    {"err_db_locked", "The register is in use by another program. Try again in a moment.",
     "Le registre est utilise par un autre programme. Reessayez dans un instant."},
    {"err_db_readonly", "The register cannot be changed: the file or its folder is read-only.",
     "Le registre ne peut pas etre modifie : le fichier ou son dossier est en lecture seule."},
    {"err_db_full", "The disk is full: nothing more can be written to the register.",
     "Le disque est plein : plus rien ne peut etre ecrit dans le registre."},
    {"err_db_io", "The register file could not be read or written (disk error).",
     "Le fichier du registre n'a pas pu etre lu ou ecrit (erreur du disque)."},
    {"err_db_corrupt", "The register file is damaged or is not a register.",
     "Le fichier du registre est endommage ou n'est pas un registre."},
    {"err_db_cannot_open", "The register file cannot be opened.", "Le fichier du registre ne peut pas etre ouvert."},
    {"err_db_constraint", "The change conflicts with what the register already holds.",
     "La modification est en conflit avec le contenu du registre."},
    {"err_file_not_written", "Could not write the file {path}:\n{reason}",
     "Impossible d'ecrire le fichier {path} :\n{reason}"},
    {"err_write_failed", "the data could not be written", "l'ecriture a echoue"},
    {"err_file_cannot_open", "The file {path} cannot be opened.", "Le fichier {path} ne peut pas etre ouvert."},
    {"err_file_not_regular", "The path {path} is not a regular file.",
     "Le chemin {path} n'est pas un fichier ordinaire."},
    {"err_file_too_large", "The file {path} is too large.", "Le fichier {path} est trop volumineux."},
    {"err_file_cannot_read", "The file {path} cannot be read.", "Le fichier {path} ne peut pas etre lu."},
    {"err_speller_unavailable", "The number speller is not available.",
     "L'ecriture des nombres en lettres n'est pas disponible."},
    {"err_amount_too_large_for_words", "The amount is too large to be written in words.",
     "Le montant est trop grand pour etre ecrit en toutes lettres."},
    {"err_list_too_large", "The draft list is too large to show.",
     "La liste des traites est trop grande pour etre affichee."},
    {"err_working_copy", "The working copy {path} could not be created:\n{reason}",
     "La copie de travail {path} n'a pas pu etre creee :\n{reason}"},
    {"err_db_other", "The register reported an error.", "Le registre a signale une erreur."},
    {"err_unexpected", "Unexpected failure.", "Echec inattendu."},

    {"export_title", "Exported", "Exporte"},
    {"export_msg", "Exported {n} drafts to:\n{path}", "{n} traites exportees vers :\n{path}"},
    {"export_sheet_drafts", "Drafts", "Traites"},
    {"export_sheet_payees", "Payees", "Beneficiaires"},
    {"export_sheet_drawers", "Drawers", "Tireurs"},
    {"export_hdr_payee_address", "Payee Address", "Adresse du Beneficiaire"},
    {"export_hdr_drawer_address", "Drawer Address", "Adresse du Tireur"},
    {"export_hdr_purpose", "Purpose", "Motif"},
    {"export_hdr_observation", "Observation", "Observation"},
    {"export_hdr_created_at", "Created", "Creee le"},
    {"export_hdr_updated_at", "Updated", "Modifiee le"},
    {"export_xlsx_failed", "The spreadsheet could not be written to\n{path}\n({reason})",
     "Le classeur n'a pas pu etre ecrit dans\n{path}\n({reason})"},

    {"field_date", "Date *", "Date *"},
    {"field_due_date", "Due Date *", "Date d'echeance *"},
    {"field_invoice_date", "Invoice Date", "Date de facture"},
    {"field_invoice_number", "Invoice No", "N\u00b0 de facture"},
    {"field_select_payee", "Payee *", "Beneficiaire *"},
    {"field_amount", "Amount *", "Montant *"},
    {"field_select_drawer", "Drawer *", "Tireur *"},
    {"field_purpose", "Purpose", "Motif"},
    {"field_observation", "Observation", "Observation"},
    {"field_status", "Status", "Etat"},
    {"field_leave_out_cancelled", "Leave out cancelled drafts", "Exclure les traites annulees"},

    {"format_title", "Print Format", "Format d'impression"},
    {"format_done",
     "Format '{fmt}' added to {added} printer(s).\nAlready present on {exists} printer(s).\n"
     "Failed on {failed} printer(s) (of {total}).",
     "Format '{fmt}' ajoute a {added} imprimante(s).\nDeja present sur {exists} imprimante(s).\n"
     "Echec sur {failed} imprimante(s) (sur {total})."},
    {"format_failed_list", "Failed on:", "Echec sur :"},
    {"format_failed_printer", "{printer}: {reason}", "{printer} : {reason}"},
    {"format_spooler_restarted", "Print spooler service restarted to apply the change.",
     "Le service de file d'attente a ete redemarre pour appliquer le changement."},
    {"format_spooler_failed",
     "Warning: could not restart the print spooler service.\nRestart it manually (net stop spooler && net start spooler).",
     "Attention : impossible de redemarrer le service de file d'attente.\n"
     "Redemarrez-le manuellement (net stop spooler && net start spooler)."},
    {"format_admin_needed",
     "This action requires administrator privileges.\n\nPlease accept the UAC prompt to add the print format.",
     "Cette action requiert des privileges d'administrateur.\n\n"
     "Veuillez accepter la fenetre UAC pour ajouter le format d'impression."},
    // pkexec asks for a password, not through a UAC prompt.
    {"format_admin_prompt",
     "This action requires administrator privileges.\n\nPlease authenticate as an administrator when asked, to add "
     "the print format.",
     "Cette action requiert des privileges d'administrateur.\n\nVeuillez vous authentifier comme administrateur "
     "lorsque cela vous est demande, pour ajouter le format d'impression."},
    {"format_admin_denied",
     "Unable to launch with administrator privileges.\nPlease run the application as administrator and try again.",
     "Impossible de lancer avec les privileges d'administrateur.\n"
     "Veuillez lancer l'application en tant qu'administrateur et reessayer."},

    {"hdr_id", "ID", "ID"},
    {"hdr_serial", "Serial No.", "N\u00b0 de Serie"},
    {"hdr_date", "Date", "Date"},
    {"hdr_due_date", "Due Date", "Date d'echeance"},
    {"hdr_payee", "Payee", "Beneficiaire"},
    {"hdr_amount", "Amount", "Montant"},
    {"hdr_currency", "Currency", "Devise"},
    {"hdr_bank", "Bank", "Banque"},
    {"hdr_drawer", "Drawer", "Tireur"},
    {"hdr_status", "Status", "Etat"},
    {"hdr_invoice_number", "Invoice No", "N\u00b0 de facture"},
    {"hdr_invoice_date", "Invoice Date", "Date de facture"},
    {"hdr_year", "Year", "Annee"},
    {"hdr_month", "Month", "Mois"},
    {"hdr_total", "Total", "Total"},

    {"layout_choose", "Select form layout", "Selectionner la mise en page du formulaire"},
    {"layout_chosen", "Layout: {path}", "Mise en page : {path}"},
    {"layout_drawer_saved_as", "Layout of the drawer {drawer}: {path}", "Mise en page du tireur {drawer} : {path}"},
    {"layout_status_missing", "Layout not found: {path} - using default positions",
     "Mise en page introuvable : {path} - positions par defaut"},
    {"layout_status_bad", "Layout invalid: {path}", "Mise en page invalide : {path}"},
    {"layout_field_missing_glyphs", "{field}: no installed font has the characters {chars}; they cannot be printed",
     "{field} : aucune police installee n'a les caracteres {chars} ; ils ne peuvent pas etre imprimes"},
    {"layout_field_cut", "{field}: the text is too long for its box even at 5 pt and is cut",
     "{field} : le texte est trop long pour sa case meme en 5 pt et il est coupe"},
    {"layout_field_cells_full", "{field}: {chars} characters for {cells} cells; none is put in",
     "{field} : {chars} caracteres pour {cells} cases ; aucun n'y est mis"},
    {"layout_field_id", "Record number", "Numero d'enregistrement"},
    {"layout_field_serial", "Serial number", "Numero de serie"},
    {"layout_field_date", "Issue date", "Date d'emission"},
    {"layout_field_due_date", "Due date", "Date d'echeance"},
    {"layout_field_payee_name", "Payee name", "Nom du beneficiaire"},
    {"layout_field_payee_address", "Payee address", "Adresse du beneficiaire"},
    {"layout_field_amount", "Amount", "Montant"},
    {"layout_field_currency", "Currency", "Devise"},
    {"layout_field_bank_name", "Bank", "Banque"},
    {"layout_field_bank_address", "Bank address", "Adresse de la banque"},
    {"layout_field_account_number", "Account number", "Numero de compte"},
    {"layout_field_drawer_name", "Drawer name", "Nom du tireur"},
    {"layout_field_drawer_address", "Drawer address", "Adresse du tireur"},
    {"layout_field_location", "Place of issue", "Lieu d'emission"},
    {"layout_field_purpose", "Purpose", "Objet"},
    {"layout_field_status", "Status", "Statut"},
    {"layout_field_invoice_date", "Invoice date", "Date de facture"},
    {"layout_field_invoice_number", "Invoice number", "Numero de facture"},
    {"layout_field_observation", "Observation", "Observation"},
    {"layout_field_amount_words", "Amount in words", "Montant en lettres"},
    {"layout_field_second", "{name} (2nd)", "{name} (2e)"},
    {"print_bill_incomplete", "The bill cannot print every value as the register holds it:",
     "La traite ne peut pas imprimer toutes les valeurs telles que le registre les contient :"},

    {"menu_file", "File", "Fichier"},
    {"menu_manage_payees", "Manage Payees", "Gerer les Beneficiaires"},
    {"menu_manage_drawers", "Manage Drawers", "Gerer les Tireurs"},
    {"menu_help", "Help", "Aide"},
    {"menu_help_contents", "Help Contents", "Aide (contenu)"},
    {"menu_new", "New Bill of Exchange", "Nouvelle Traite"},
    {"menu_edit", "Edit Selected", "Modifier la Selection"},
    {"menu_delete", "Delete Selected", "Supprimer la Selection"},
    {"menu_print", "Print Selected", "Imprimer la Selection"},
    {"menu_export", "Export All to CSV", "Tout Exporter en CSV"},
    {"menu_export_xlsx", "Export to Spreadsheet", "Exporter vers un Tableur"},
    {"menu_exit", "Exit", "Quitter"},
    {"menu_about", "About", "A propos"},
    {"menu_settings", "Settings", "Parametres"},
    {"menu_language", "Language", "Langue"},
    {"lang_en", "English", "English"},
    {"lang_fr", "Fran\u00e7ais", "Fran\u00e7ais"},
    {"help_title", "Velmora Help", "Aide de Velmora"},
    {"tip_preview", "Show or hide the preview of the selected draft", "Afficher ou masquer l'apercu de la traite selectionnee"},
    {"tip_refresh", "Read the list and the totals again", "Relire la liste et les totaux"},
    {"tip_load_layout", "Choose the form layout file", "Choisir le fichier de mise en page du formulaire"},
    {"btn_edit_layout", "Edit Layout", "Modifier la mise en page"},
    {"menu_edit_layout", "Edit Layout", "Modifier la mise en page"},
    {"tip_edit_layout", "Place the fields of the bill over the scan of the form",
     "Placer les champs de la traite sur le scan du formulaire"},
    {"editor_title", "Layout Editor - {path}", "Editeur de mise en page - {path}"},
    {"editor_fields", "Fields", "Champs"},
    {"editor_x", "X (mm):", "X (mm) :"},
    {"editor_y", "Y (mm):", "Y (mm) :"},
    {"editor_size", "Size (pt):", "Taille (pt) :"},
    {"editor_bold", "Bold", "Gras"},
    {"editor_max_width", "Max width (mm):", "Largeur max. (mm) :"},
    {"editor_no_limit", "none", "aucune"},
    {"editor_position", "Position: {x} mm, {y} mm", "Position : {x} mm, {y} mm"},
    {"editor_cells", "Character cells", "Cases de caracteres"},
    {"editor_cells_count", "Cells:", "Cases :"},
    {"editor_cells_pitch", "Pitch (mm):", "Pas (mm) :"},
    {"editor_cells_groups", "Groups:", "Groupes :"},
    {"editor_cells_groups_hint", "e.g. 2 3 13 2", "p. ex. 2 3 13 2"},
    {"editor_cells_gap", "Group gap (mm):", "Ecart entre groupes (mm) :"},
    {"editor_cells_align", "Alignment:", "Alignement :"},
    {"editor_cells_left", "Left", "A gauche"},
    {"editor_cells_right", "Right", "A droite"},
    {"editor_cells_skip", "Leave out:", "Ne pas placer :"},
    {"editor_sheet", "Sheet (mm):", "Feuille (mm) :"},
    {"editor_add", "Add", "Ajouter"},
    {"editor_remove", "Remove Field", "Retirer le champ"},
    {"editor_background", "Background Scan...", "Scan de fond..."},
    {"editor_choose_scan", "Select the scan of the blank form", "Selectionner le scan du formulaire vierge"},
    {"editor_scan_unreadable", "The scan cannot be shown: {reason}", "Le scan ne peut pas etre affiche : {reason}"},
    {"editor_undo", "Undo", "Annuler"},
    {"editor_redo", "Redo", "Retablir"},
    {"editor_zoom_fit", "Fit", "Ajuster"},
    {"editor_zoom_actual", "Actual Size", "Taille reelle"},
    {"editor_save", "Save", "Enregistrer"},
    {"editor_save_as", "Save As...", "Enregistrer sous..."},
    {"editor_close", "Close", "Fermer"},
    {"editor_save_as_title", "Save form layout", "Enregistrer la mise en page du formulaire"},
    {"editor_confirm_close", "The layout has unsaved changes. Close without saving them?",
     "La mise en page a des modifications non enregistrees. Fermer sans les enregistrer ?"},
    {"editor_saved", "Layout saved: {path}", "Mise en page enregistree : {path}"},
    {"editor_close_changes", "The layout has unsaved changes. Save them before closing?",
     "La mise en page a des modifications non enregistrees. Les enregistrer avant de fermer ?"},
    {"editor_file_changed",
     "{path} was changed by another window or program since it was opened here. Overwrite it with this layout?",
     "{path} a ete modifie par une autre fenetre ou un autre programme depuis son ouverture ici. "
     "L'ecraser avec cette mise en page ?"},
    {"editor_save_no_field", "The layout was not saved: it places none of the bill's fields. Add a field first.",
     "La mise en page n'a pas ete enregistree : elle ne place aucun champ de la traite. Ajoutez d'abord un champ."},
    {"editor_save_too_large",
     "The layout was not saved: its {fields} fields would take {size_kb} KB, more than the {limit_kb} KB the "
     "program reads in a layout file.",
     "La mise en page n'a pas ete enregistree : ses {fields} champs occuperaient {size_kb} Ko, plus que les "
     "{limit_kb} Ko que le programme lit dans un fichier de mise en page."},
    {"editor_save_unreadable", "The layout was not saved: the program could not read it back ({reason}).",
     "La mise en page n'a pas ete enregistree : le programme ne pourrait pas la relire ({reason})."},
    {"drawer_layout_label", "Layout file:", "Fichier de mise en page :"},
    {"drawer_layout_in_use", "(the layout in use)", "(la mise en page en service)"},
    {"preview_layout_used", "Preview with the layout {path}", "Apercu avec la mise en page {path}"},
    {"about_licence", "Licence: AGPL-3.0-or-later", "Licence : AGPL-3.0-or-later"},
    {"about_source", "Source: {url}", "Source : {url}"},
    {"about_data_dir", "Data folder: {path}", "Dossier des donnees : {path}"},

    {"paper_label", "Paper size:", "Format papier :"},
    {"paper_default", "Printer default", "Defaut imprimante"},

    {"payee_title", "Manage Payees", "Gerer les Beneficiaires"},
    {"payee_new_title", "New Payee", "Nouveau Beneficiaire"},
    {"payee_edit_title", "Edit Payee", "Modifier le Beneficiaire"},
    {"payee_hdr_id", "ID", "ID"},
    {"payee_hdr_name", "Payee Name", "Nom du Beneficiaire"},
    {"payee_hdr_address", "Address", "Adresse"},
    {"payee_warn_select", "Please select a payee.", "Veuillez selectionner un beneficiaire."},
    {"payee_confirm_delete", "Delete selected payee?\nThis will fail if drafts reference it.",
     "Supprimer le beneficiaire selectionne ?\nCela echouera si des traites le referencent."},
    {"payee_delete_refused",
     "This payee cannot be deleted: {n} draft(s) refer to it.\nDelete those drafts or give them another payee first.",
     "Ce beneficiaire ne peut pas etre supprime : {n} traite(s) le referencent.\n"
     "Supprimez ces traites ou donnez-leur d'abord un autre beneficiaire."},
    {"payee_confirm_same_name", "A payee named \"{name}\" already exists.\nSave another one with the same name?",
     "Un beneficiaire nomme \"{name}\" existe deja.\nEn enregistrer un autre du meme nom ?"},
    {"payee_status_total", "Total payees: {n}", "Total des beneficiaires : {n}"},

    {"preview_title", "Draft Preview", "Apercu de la Traite"},
    {"preview_image_too_large", "The background image {path} is too large to show: {w} x {h} pixels.",
     "L'image de fond {path} est trop grande pour etre affichee : {w} x {h} pixels."},

    {"print_choose_title", "Print", "Imprimer"},
    {"print_choose_prompt", "Select printer:", "Selectionnez l'imprimante :"},
    {"print_no_printers", "No printers found.", "Aucune imprimante trouvee."},
    {"print_failed", "Printing failed.\n{err}", "Echec de l'impression.\n{err}"},
    {"print_success_size", "Printed successfully on {printer} ({w:.0f} x {h:.0f} mm).",
     "Impression reussie sur {printer} ({w:.0f} x {h:.0f} mm)."},
    {"print_fallback_done",
     "Printed on {printer} (175 x {min_h:.0f} mm), content at the top.\n\n"
     "Note: this printer cannot feed the 175 x 115 mm form, so the height was extended to the printer's minimum.",
     "Impression reussie sur {printer} (175 x {min_h:.0f} mm), contenu en haut de la traite.\n\n"
     "Remarque : cette imprimante ne peut pas alimenter le format 175 x 115 mm, "
     "la hauteur a ete etendue au minimum de l'imprimante."},
    {"print_fallback_failed",
     "This printer cannot feed the 175 x 115 mm form. The fallback size 175 x {min_h:.0f} mm was also rejected ({err}).",
     "Cette imprimante ne peut pas alimenter le format 175 x 115 mm. "
     "Le format de secours 175 x {min_h:.0f} mm a aussi ete rejete ({err})."},
    {"print_fallback_unsupported",
     "This printer cannot feed the 175 x 115 mm form and does not support custom paper sizes.",
     "Cette imprimante ne peut pas alimenter le format 175 x 115 mm et ne prend pas en charge les formats "
     "personnalises."},
    {"print_error_with_code", "{cause} ({code})", "{cause} ({code})"},
    {"print_err_access_denied", "access denied", "acces refuse"},
    {"print_err_job_cancelled", "the job was cancelled", "le travail a ete annule"},
    {"print_err_job_aborted", "the print server aborted the job", "le serveur d'impression a interrompu le travail"},
    {"print_err_not_supported", "the printer does not support it", "l'imprimante ne le permet pas"},
    {"print_err_invalid_parameter", "the printer refused the job's settings",
     "l'imprimante a refuse les reglages du travail"},
    {"print_err_server_unreachable", "the print server cannot be reached", "le serveur d'impression est injoignable"},
    {"print_err_no_printer", "the printer was not found", "l'imprimante est introuvable"},
    {"print_err_printer_deleted", "the printer's queue was removed", "la file de l'imprimante a ete supprimee"},
    {"print_err_not_accepting", "the queue is not accepting jobs", "la file n'accepte pas de travaux"},
    {"print_err_busy", "the printer is busy", "l'imprimante est occupee"},
    {"print_err_temp_file", "a temporary file could not be written", "un fichier temporaire n'a pas pu etre ecrit"},
    {"print_sheet_unwritable", "The page for the printer cannot be written (PDF error {code}).",
     "La page pour l'imprimante ne peut pas etre ecrite (erreur PDF {code})."},
    {"print_sheet_no_memory", "The page for the printer cannot be written (out of memory).",
     "La page pour l'imprimante ne peut pas etre ecrite (memoire insuffisante)."},
    {"print_paper_name_too_long",
     "The paper name \"{name}\" is longer than the 32 characters a printer driver accepts; choose another paper.",
     "Le nom de papier \"{name}\" depasse les 32 caracteres qu'un pilote d'imprimante accepte ; choisissez un "
     "autre papier."},
    {"print_pending_paused",
     "Sent to {printer}; the printer has not printed it yet: it is paused.\n"
     "The bill prints once its queue is resumed; do not print it again unless you cancel that job.",
     "Envoyee a {printer} ; l'imprimante ne l'a pas encore imprimee : elle est en pause.\n"
     "La traite s'imprimera a la reprise de sa file ; ne l'imprimez pas de nouveau sans annuler ce travail."},
    {"print_pending_stopped",
     "Sent to {printer}; the printer has not printed it yet: it is stopped.\n"
     "The bill prints once the printer is back; do not print it again unless you cancel that job.",
     "Envoyee a {printer} ; l'imprimante ne l'a pas encore imprimee : elle est arretee.\n"
     "La traite s'imprimera au retour de l'imprimante ; ne l'imprimez pas de nouveau sans annuler ce travail."},
    {"print_pending_gone",
     "Sent to {printer}; the printer has not printed it yet: it is gone.\n"
     "Check whether the bill came out before printing it again.",
     "Envoyee a {printer} ; l'imprimante ne l'a pas encore imprimee : elle a disparu.\n"
     "Verifiez si la traite est sortie avant de l'imprimer de nouveau."},
    {"print_pending_waiting",
     "Sent to {printer}; the printer has not printed it yet: it is still waiting in the queue.\n"
     "Check whether the bill came out before printing it again.",
     "Envoyee a {printer} ; l'imprimante ne l'a pas encore imprimee : elle attend encore dans la file.\n"
     "Verifiez si la traite est sortie avant de l'imprimer de nouveau."},
    {"print_refused_layout", "This bill cannot be printed: its layout {path} is invalid.\n{reason}",
     "Cette traite ne peut pas etre imprimee : sa mise en page {path} est invalide.\n{reason}"},
    {"print_refused_layout_missing", "This bill cannot be printed: its drawer's layout {path} is not there.",
     "Cette traite ne peut pas etre imprimee : la mise en page de son tireur {path} est introuvable."},
    {"print_refused_no_value",
     "This bill cannot be printed: its layout places none of the draft's values, so the sheet would come out blank.",
     "Cette traite ne peut pas etre imprimee : sa mise en page ne place aucune valeur de la traite, la feuille "
     "sortirait vierge."},
    {"print_refused_amount", "This bill cannot be printed: its amount ({amount}) is not a finite number.",
     "Cette traite ne peut pas etre imprimee : son montant ({amount}) n'est pas un nombre fini."},
    {"print_about_draft", "Draft {serial} - {payee} - {amount}", "Traite {serial} - {payee} - {amount}"},

    {"search_label", "  Search:", "  Recherche :"},
    {"search_placeholder", "Payee, drawer, bank, serial, invoice...", "Beneficiaire, tireur, banque, numero, facture..."},
    {"search_tip", "Filter the list (Ctrl+F); Escape clears it", "Filtrer la liste (Ctrl+F) ; Echap l'efface"},
    {"status_search_total", "Showing {n} of {m} drafts", "{n} traites affichees sur {m}"},

    {"status_ready", "Ready", "Pret"},
    {"status_total", "Total drafts: {n}", "Total des traites : {n}"},
    {"status_unfinished_removed", "Removed {n} unfinished file(s) left by an interrupted backup or restore.",
     "{n} fichier(s) inacheve(s) laisse(s) par une sauvegarde ou une restauration interrompue supprime(s)."},
    {"status_amount_invalid", "invalid amount", "montant invalide"},
    {"status_amounts_left_out", "{n} drafts left out of the sums: their amount is not a number",
     "{n} traites laissees hors des sommes : leur montant n'est pas un nombre"},
    {"status_active", "Active", "En cours"},
    {"status_cancelled", "Cancelled", "Annul\u00e9e"},
    {"status_paid", "Paid", "Pay\u00e9e"},
    {"status_expired", "Expired", "Expir\u00e9e"},

    // Pictographs: page, spiral calendar + variation selector 16, bust,
    // pie, bar chart; the same in both languages.
    {"tab_drafts", "\U0001F4C4 Drafts", "\U0001F4C4 Traites"},
    {"tab_monthly", "\U0001F5D3\uFE0F Monthly Totals", "\U0001F5D3\uFE0F Totaux Mensuels"},
    {"tab_payee_monthly", "\U0001F464 Monthly by Payee", "\U0001F464 Mensuel par Beneficiaire"},
    {"tab_status_monthly", "\U0001F967 Monthly by Payee & Status", "\U0001F967 Mensuel par Beneficiaire & Etat"},
    {"tab_charts", "\U0001F4CA Charts", "\U0001F4CA Graphiques"},

    {"validation_title", "Validation", "Validation"},
    {"validation_payee_required", "Please select a payee.", "Veuillez selectionner un beneficiaire."},
    {"validation_drawer_required", "Please select a drawer.", "Veuillez selectionner un tireur."},
    {"validation_amount", "Amount must be a valid number.", "Le montant doit etre un nombre valide."},
    {"validation_date_required", "Date is required.", "La date est obligatoire."},
    {"validation_due_date_required", "Due date is required.", "La date d'echeance est obligatoire."},
    {"validation_date_invalid", "The date is not a valid date: type it as dd/mm/yyyy, for example 15/02/2027.",
     "La date n'est pas une date valide : saisissez-la sous la forme jj/mm/aaaa, par exemple 15/02/2027."},
    {"validation_due_date_invalid", "The due date is not a valid date: type it as dd/mm/yyyy, for example 15/02/2027.",
     "La date d'echeance n'est pas une date valide : saisissez-la sous la forme jj/mm/aaaa, par exemple 15/02/2027."},
    {"validation_invoice_date_invalid",
     "The invoice date is not a valid date: type it as dd/mm/yyyy, for example 15/02/2027.",
     "La date de facture n'est pas une date valide : saisissez-la sous la forme jj/mm/aaaa, par exemple 15/02/2027."},
    {"validation_payee_name", "Payee name is required.", "Le nom du beneficiaire est obligatoire."},
    {"validation_drawer_name", "Drawer name is required.", "Le nom du tireur est obligatoire."},
    {"validation_account", "Account number must be exactly 20 characters.",
     "Le numero de compte doit contenir exactement 20 caracteres."},
    {"validation_account_long", "The account number has more than 20 characters once spaces and dashes are removed.",
     "Le numero de compte a plus de 20 caracteres une fois les espaces et les tirets retires."},
    {"validation_too_long", "{field}: at most {n} characters. The entry was not changed.",
     "{field} : {n} caracteres au plus. La saisie n'a pas ete modifiee."},

    {"warn_no_selection", "No Selection", "Aucune Selection"},
    {"warn_select_edit", "Please select a draft to edit.", "Veuillez selectionner une traite a modifier."},
    {"warn_select_delete", "Please select a draft to delete.", "Veuillez selectionner une traite a supprimer."},
    {"warn_select_print", "Please select a draft to print.", "Veuillez selectionner une traite a imprimer."},

    // The due-dates tab (alarm clock pictograph), the duplicate warning,
    // backup and restore.
    {"tab_due_dates", "\u23F0 Due Dates", "\u23F0 Echeances"},
    {"due_overdue", "Overdue", "En retard"},
    {"due_this_week", "Due this week", "A payer cette semaine"},
    {"due_next_30_days", "Due in the next 30 days", "A payer dans les 30 jours"},
    {"due_later", "Later", "Plus tard"},
    {"due_unreadable", "Due date not readable", "Date d'echeance illisible"},
    {"due_group_line", "{group}: {n} draft(s), total {total}", "{group} : {n} traite(s), total {total}"},
    {"due_fold_tip", "Click, Space, Left or Right folds or unfolds the group",
     "Clic, Espace, Gauche ou Droite replie ou deplie le groupe"},
    {"hdr_days_left", "Days Left", "Jours Restants"},
    {"btn_mark_paid", "Mark as Paid", "Marquer Payee"},
    {"warn_select_mark_paid", "Please select a draft to mark as paid.",
     "Veuillez selectionner une traite a marquer payee."},
    {"confirm_mark_paid", "Mark draft {serial} of {amount} as paid?", "Marquer la traite {serial} de {amount} payee ?"},
    {"warn_duplicate_title", "Possible Duplicate", "Doublon Possible"},
    {"warn_duplicate_invoice",
     "Draft {serial} of {date} has the same payee and invoice number.\nSave this draft anyway?",
     "La traite {serial} du {date} a le meme beneficiaire et le meme numero de facture.\n"
     "Enregistrer quand meme cette traite ?"},
    {"warn_duplicate_amount",
     "Draft {serial} of {date} has the same payee, amount and due date.\nSave this draft anyway?",
     "La traite {serial} du {date} a le meme beneficiaire, le meme montant et la meme date d'echeance.\n"
     "Enregistrer quand meme cette traite ?"},
    {"menu_calibration_page", "Print Calibration Page...", "Imprimer la Page d'Etalonnage..."},
    {"menu_calibrate", "Calibrate Printer...", "Etalonner l'Imprimante..."},
    {"calib_page_instructions",
     "With a ruler, measure the centre of each cross in mm from the sheet's left and top edges, then enter them "
     "in File > Calibrate Printer.",
     "A la regle, mesurez le centre de chaque croix en mm depuis les bords gauche et haut de la feuille, puis "
     "saisissez-les dans Fichier > Etalonner l'Imprimante."},
    {"calib_title", "Calibrate Printer", "Etalonner l'Imprimante"},
    {"calib_printer", "Printer:", "Imprimante :"},
    {"calib_cross", "Cross {n}, printed at X {x:.0f} mm, Y {y:.0f} mm, landed at:",
     "Croix {n}, imprimee a X {x:.0f} mm, Y {y:.0f} mm, arrivee a :"},
    {"calib_x", "X from the left edge (mm):", "X depuis le bord gauche (mm) :"},
    {"calib_y", "Y from the top edge (mm):", "Y depuis le bord haut (mm) :"},
    {"calib_current", "Current: {values}", "Actuel : {values}"},
    {"calib_new", "New: {values}", "Nouveau : {values}"},
    {"calib_values", "shift X {x} mm, Y {y} mm; size X {sx} %, Y {sy} %",
     "decalage X {x} mm, Y {y} mm ; taille X {sx} %, Y {sy} %"},
    {"calib_none", "Current: not calibrated", "Actuel : non etalonnee"},
    {"calib_enter_numbers", "Enter each position as a number of millimetres, such as 21.5.",
     "Saisissez chaque position en millimetres, par exemple 21,5."},
    {"calib_bad_position",
     "Each position is a distance in millimetres from the sheet's left or top edge, between 0 and 1000.",
     "Chaque position est une distance en millimetres depuis le bord gauche ou haut de la feuille, entre 0 et 1000."},
    {"calib_reversed",
     "On the {axis} axis the second cross landed before the first. Enter first the cross near the top left corner.",
     "Sur l'axe {axis}, la deuxieme croix est arrivee avant la premiere. Saisissez d'abord la croix proche du coin "
     "en haut a gauche."},
    {"calib_swapped",
     "These positions only make sense with X and Y swapped. X is measured from the left edge, Y from the top edge.",
     "Ces positions n'ont de sens qu'en echangeant X et Y. X se mesure depuis le bord gauche, Y depuis le bord haut."},
    {"calib_out_of_range",
     "On the {axis} axis the crosses would need a shift of {offset} mm and a size of {scale} %, more than a "
     "printer misprints. Measure the crosses again from the sheet's edges.",
     "Sur l'axe {axis}, les croix demanderaient un decalage de {offset} mm et une taille de {scale} %, plus qu'une "
     "imprimante ne se trompe. Mesurez de nouveau les croix depuis les bords de la feuille."},
    {"btn_remove_calibration", "Remove Calibration", "Supprimer l'Etalonnage"},
    {"btn_close", "Close", "Fermer"},
    {"calib_saved", "Calibration saved for {printer}.", "Etalonnage enregistre pour {printer}."},
    {"calib_removed", "Calibration removed for {printer}.", "Etalonnage supprime pour {printer}."},
    {"calib_confirm_remove", "Remove the calibration of {printer}?\nIts bills are then printed without correction.",
     "Supprimer l'etalonnage de {printer} ?\nSes traites seront alors imprimees sans correction."},
    {"print_outside_title", "Values outside the printable area", "Valeurs hors de la zone imprimable"},
    {"print_outside_ask",
     "{printer} cannot print all of this bill:\n{fields}\nThese values would be cut off or missing. Print anyway?",
     "{printer} ne peut pas imprimer toute cette traite :\n{fields}\nCes valeurs seraient coupees ou absentes. "
     "Imprimer quand meme ?"},
    {"print_field_unprintable", "{field}: {mm} mm into the margin the printer cannot print",
     "{field} : {mm} mm dans la marge que l'imprimante ne peut pas imprimer"},
    {"print_field_off_sheet", "{field}: {mm} mm beyond the printable area, off the sheet",
     "{field} : {mm} mm hors de la zone imprimable, hors de la feuille"},
    {"print_in_progress", "Printing on {printer}...", "Impression en cours sur {printer}..."},
    {"print_busy", "A bill is being printed. Wait until it is done before printing again.",
     "Une traite est en cours d'impression. Attendez la fin avant d'imprimer a nouveau."},
    {"history_state_sent", "Sent, outcome unknown", "Envoyee, resultat inconnu"},
    {"history_state_printed", "Printed", "Imprimee"},
    {"history_state_failed", "Failed", "Echec"},
    {"history_state_spoiled", "Spoiled", "Gachee"},
    {"history_state_good", "Good", "Bonne"},
    {"history_err_bad_state", "A sheet cannot be recorded in that state.",
     "Une feuille ne peut pas etre enregistree dans cet etat."},
    {"history_err_not_printed", "Only a printed sheet can be marked good or spoiled.",
     "Seule une feuille imprimee peut etre marquee bonne ou gachee."},
    {"history_title", "Print History - {draft}", "Historique d'Impression - {draft}"},
    {"history_all_title", "Print History - All Sheets", "Historique d'Impression - Toutes les Feuilles"},
    {"history_none", "No sheet of this draft has been sent to a printer.",
     "Aucune feuille de cette traite n'a ete envoyee a une imprimante."},
    {"history_all_none", "No sheet has been sent to a printer yet.",
     "Aucune feuille n'a encore ete envoyee a une imprimante."},
    {"history_col_time", "Sent", "Envoyee le"},
    {"history_col_serial", "Serial", "Numero"},
    {"history_col_printer", "Printer", "Imprimante"},
    {"history_col_paper", "Paper", "Papier"},
    {"history_col_state", "State", "Etat"},
    {"history_col_reason", "Reason", "Cause"},
    {"history_paper_default", "printer's default", "papier par defaut"},
    {"history_paper_text", "{name} ({w} x {h} mm)", "{name} ({w} x {h} mm)"},
    {"history_btn_good", "Mark Good", "Marquer Bonne"},
    {"history_btn_spoiled", "Mark Spoiled", "Marquer Gachee"},
    {"history_btn_export", "Export CSV...", "Exporter en CSV..."},
    {"history_btn_draft", "History...", "Historique..."},
    {"history_menu_draft", "History of Prints...", "Historique d'Impression..."},
    {"history_menu_all", "Whole History of Prints...", "Historique Complet d'Impression..."},
    {"history_hdr_good", "Good Print", "Bonne Impression"},
    {"history_list_good", "Yes", "Oui"},
    {"history_guard_title", "Already Printed", "Deja Imprimee"},
    {"history_guard_ask",
     "Draft {serial} was already printed on {when} on {printer}, and that sheet was confirmed good.\n"
     "Printing it again makes a second bill. Print it again?",
     "La traite {serial} a deja ete imprimee le {when} sur {printer}, et cette feuille a ete confirmee bonne.\n"
     "L'imprimer a nouveau cree une seconde traite. L'imprimer a nouveau ?"},
    {"history_export_done", "Exported {n} sheets to:\n{path}", "{n} feuilles exportees vers :\n{path}"},
    {"history_select", "Select a draft to see its print history.",
     "Selectionnez une traite pour voir son historique d'impression."},
    {"run_about", "{n} bills, from {first} to {last}", "{n} traites, de {first} a {last}"},
    {"run_refused", "These bills cannot be printed; deselect them to print the others:\n{list}",
     "Ces traites ne peuvent pas etre imprimees ; deselectionnez-les pour imprimer les autres :\n{list}"},
    {"run_refused_line", "{serial}: {reason}", "{serial} : {reason}"},
    {"run_mixed_sheets",
     "These bills use layouts of different sheet sizes, which one paper cannot take. Print each size on its own.",
     "Ces traites utilisent des mises en page de formats differents, qu'un seul papier ne peut pas recevoir. "
     "Imprimez chaque format a part."},
    {"run_guard_line", "{serial}: {when} on {printer}", "{serial} : le {when} sur {printer}"},
    {"run_guard_ask",
     "These bills were already printed, on sheets confirmed good:\n{list}\n"
     "Printing them again makes second bills. Print the whole run again?",
     "Ces traites ont deja ete imprimees, sur des feuilles confirmees bonnes :\n{list}\n"
     "Les imprimer a nouveau cree des secondes traites. Imprimer de nouveau toute la serie ?"},
    {"run_outside_ask",
     "{printer} cannot print all of these bills:\n{list}\nThese values would be cut off or missing. Print anyway?",
     "{printer} ne peut pas imprimer toutes ces traites :\n{list}\nCes valeurs seraient coupees ou absentes. "
     "Imprimer quand meme ?"},
    {"run_progress", "Bill {i} of {n} on {printer}: {serial}", "Traite {i} sur {n} sur {printer} : {serial}"},
    {"run_cancelling", "Stopping after the sheet being printed...", "Arret apres la feuille en cours d'impression..."},
    {"run_error_title", "Printing paused", "Impression en pause"},
    {"run_error_ask",
     "Bill {serial} ({i} of {n}) did not print:\n{err}\n\n"
     "Retry prints it again, Skip goes on with the next bill, Stop prints no more.",
     "La traite {serial} ({i} sur {n}) n'a pas ete imprimee :\n{err}\n\n"
     "Reessayer l'imprime de nouveau, Passer continue avec la traite suivante, Arreter n'imprime plus rien."},
    {"run_outcome_title", "Print Outcome", "Resultat de l'Impression"},
    {"run_outcome_summary",
     "{printed} of {n} bills printed on {printer}. Tick the sheets that came out spoiled (jammed, askew, torn) and "
     "press Reprint to print exactly those again.",
     "{printed} traites sur {n} imprimees sur {printer}. Cochez les feuilles abimees (coincees, de travers, "
     "dechirees) et appuyez sur Reimprimer pour imprimer exactement celles-la de nouveau."},
    {"run_outcome_fallback",
     "This printer cannot feed the 175 x 115 mm form: the bills went on 175 x {min_h:.0f} mm, content at the top.",
     "Cette imprimante ne peut pas alimenter le format 175 x 115 mm : les traites sont sorties en 175 x {min_h:.0f} "
     "mm, contenu en haut."},
    {"run_outcome_cancelled", "The run was cancelled: the bills after it were not printed.",
     "L'impression a ete annulee : les traites suivantes n'ont pas ete imprimees."},
    {"run_col_bill", "Bill (tick: print again)", "Traite (cochee : a reimprimer)"},
    {"run_col_outcome", "Outcome", "Resultat"},
    {"run_printed", "Printed", "Imprimee"},
    {"run_pending", "Sent; the printer has not printed it yet", "Envoyee ; l'imprimante ne l'a pas encore imprimee"},
    {"run_failed", "Failed: {err}", "Echec : {err}"},
    {"run_not_printed", "Not printed", "Non imprimee"},
    {"run_all_good", "All Good", "Tout est Bon"},
    {"run_reprint", "Reprint", "Reimprimer"},
    {"menu_backup", "Back Up Register...", "Sauvegarder le Registre..."},
    {"menu_restore", "Restore Register...", "Restaurer le Registre..."},
    {"backup_title", "Back Up Register", "Sauvegarde du Registre"},
    {"backup_done", "The register was backed up and checked:\n{path}",
     "Le registre a ete sauvegarde et verifie :\n{path}"},
    {"restore_title", "Restore Register", "Restauration du Registre"},
    {"confirm_restore",
     "Replace the register with the one in\n{path}?\nThe current register is kept beside it as a dated copy.",
     "Remplacer le registre par celui de\n{path} ?\nLe registre actuel est conserve a cote sous forme de copie datee."},
    {"restore_done", "The register was restored from\n{path}\nThe previous register is kept as\n{kept}",
     "Le registre a ete restaure depuis\n{path}\nL'ancien registre est conserve sous\n{kept}"},
    {"backup_filter", "Register files (*.db)", "Fichiers de registre (*.db)"},
    {"err_backup_failed", "The register could not be backed up to\n{path}\n({reason})",
     "Le registre n'a pas pu etre sauvegarde vers\n{path}\n({reason})"},
    {"err_restore_refused",
     "{path} is not a sound register of this program; the current register is unchanged.\n({reason})",
     "{path} n'est pas un registre valide de ce programme ; le registre actuel est inchange.\n({reason})"},
    {"err_restore_failed", "The register could not be replaced; the current register is unchanged.\n({reason})",
     "Le registre n'a pas pu etre remplace ; le registre actuel est inchange.\n({reason})"},
    {"err_register_no_file", "There is no file {path}.", "Il n'y a pas de fichier {path}."},
    {"err_register_not_regular", "{path} is not an ordinary file.", "{path} n'est pas un fichier ordinaire."},
    {"err_register_damaged", "The file is damaged ({n} problem(s) found):\n{lines}",
     "Le fichier est endommage ({n} probleme(s) trouve(s)) :\n{lines}"},
    {"err_register_no_table", "The register has no table {table}.", "Le registre n'a pas de table {table}."},
    {"err_register_not_table", "{table} is not an ordinary table of the register.",
     "{table} n'est pas une table ordinaire du registre."},
    {"err_register_table_shape", "The table {table} does not have the register's columns and types (column {column}).",
     "La table {table} n'a pas les colonnes et les types du registre (colonne {column})."},
    {"err_register_foreign_objects",
     "The register holds triggers or views this program did not make: {names}. Move the file elsewhere, start "
     "the program and restore it with File > Restore Register, which takes over its data only.",
     "Le registre contient des declencheurs ou des vues que ce programme n'a pas crees : {names}. Deplacez le "
     "fichier ailleurs, demarrez le programme et restaurez-le avec Fichier > Restaurer le Registre, qui n'en reprend "
     "que les donnees."},
    {"err_backup_onto_register", "{path} is the register itself; choose another file for the backup.",
     "{path} est le registre lui-meme ; choisissez un autre fichier pour la sauvegarde."},
    {"err_copy_exists", "{path} exists already.", "{path} existe deja."},
    {"restore_left_out", "Triggers and views of that file were left out: {names}",
     "Les declencheurs et les vues de ce fichier ont ete laisses de cote : {names}"},

    // The register on a PostgreSQL server: connection and statement failures.
    {"err_pg_connect", "The register server {server} could not be reached or refused the connection.\n({reason})",
     "Le serveur du registre {server} est injoignable ou a refuse la connexion.\n({reason})"},
    {"err_pg_conninfo", "The connection string of the register server is not valid.\n({reason})",
     "La chaine de connexion au serveur du registre n'est pas valide.\n({reason})"},
    {"err_pg_lost", "The connection to the register server {server} was lost.\n({reason})",
     "La connexion au serveur du registre {server} a ete perdue.\n({reason})"},
    {"err_pg_transaction_failed", "A step of this change failed; nothing of it was saved.",
     "Une etape de cette modification a echoue ; rien n'en a ete enregistre."},
    // Search index: the start's progress while an earlier register is indexed.
    {"migrate_progress_title", "Updating the register", "Mise a jour du registre"},
    {"migrate_progress_text", "Preparing the register for search. This is done once.",
     "Preparation du registre pour la recherche. Cela n'est fait qu'une fois."},
    // The draft list filled in the background: its first screen shown, the count to come.
    {"status_counting", "Counting drafts...", "Comptage des traites..."},
    // Reports read off the GUI thread: a tab's loading line, the export's progress.
    {"report_loading", "Loading...", "Chargement..."},
    {"export_progress", "Exporting drafts: {done} of {n}", "Export des traites : {done} sur {n}"},
    {"export_starting", "Exporting drafts...", "Export des traites..."},
    // The register on a PostgreSQL server: its schema, and a register file moved onto it.
    {"err_pg_schema_encoding",
     "The register server's database keeps its texts as {encoding}, not UTF-8: it could not keep every text of "
     "a register. Create the database with ENCODING 'UTF8'.",
     "La base du serveur du registre garde ses textes en {encoding} et non en UTF-8 : elle ne pourrait pas garder "
     "tous les textes d'un registre. Creez la base avec ENCODING 'UTF8'."},
    {"err_pg_schema_later",
     "The register on the server is at step {step} of its schema; this program knows steps up to {known}. Use a "
     "later version of the program.",
     "Le registre du serveur est a l'etape {step} de son schema ; ce programme connait les etapes jusqu'a {known}. "
     "Utilisez une version plus recente du programme."},
    {"err_pg_schema_foreign",
     "The server's database holds tables that are not the register's: {names}. Give the register a database (or "
     "a schema) of its own.",
     "La base du serveur contient des tables qui ne sont pas celles du registre : {names}. Donnez au registre une "
     "base (ou un schema) a lui."},
    {"err_pg_move_source", "{path} cannot be moved to the server: it is not a sound register.\n({reason})",
     "{path} ne peut pas etre transfere sur le serveur : ce n'est pas un registre sain.\n({reason})"},
    {"err_pg_move_not_empty",
     "The register on the server is not empty (the table {table} holds rows): a register is moved only into an "
     "empty one.",
     "Le registre du serveur n'est pas vide (la table {table} contient des lignes) : un registre n'est transfere "
     "que dans un registre vide."},
    {"err_pg_move_value",
     "The row {id} of the table {table} holds in {column} a value the server's column cannot keep as it is.",
     "La ligne {id} de la table {table} contient dans {column} une valeur que la colonne du serveur ne peut pas "
     "garder telle quelle."},
    {"err_pg_move_mismatch",
     "The copy on the server does not agree with the register file (table {table}); nothing was kept on the "
     "server.",
     "La copie sur le serveur ne concorde pas avec le fichier du registre (table {table}) ; rien n'a ete garde sur "
     "le serveur."},
    {"err_pg_move_failed", "The register could not be moved to the server; nothing was kept on it.\n({reason})",
     "Le registre n'a pas pu etre transfere sur le serveur ; rien n'y a ete garde.\n({reason})"},
    // A server register backed up as a SQLite register file.
    {"err_pg_backup_no_table", "The register server {server} has no table {table}.",
     "Le serveur du registre {server} n'a pas de table {table}."},
    {"err_pg_backup_no_column", "The table {table} on the register server {server} has no column {column}.",
     "La table {table} du serveur du registre {server} n'a pas de colonne {column}."},
    {"err_pg_backup_mismatch", "The copy does not hold the same rows and amounts as the server; it was not kept.",
     "La copie ne contient pas les memes lignes et montants que le serveur ; elle n'a pas ete conservee."},
    // Two clerks editing one row of a server register: the later save is refused, never silently lost.
    {"edit_conflict_title", "Changed by someone else", "Modifie par quelqu'un d'autre"},
    {"draft_conflict_changed",
     "Someone else saved this draft after you opened it. Your changes were not saved, so as not to overwrite theirs.",
     "Quelqu'un d'autre a enregistre cette traite apres que vous l'avez ouverte. Vos modifications n'ont pas ete "
     "enregistrees, pour ne pas ecraser les siennes."},
    {"draft_conflict_deleted",
     "Someone else deleted this draft after you opened it. Your changes were not saved; your entries stay here.",
     "Quelqu'un d'autre a supprime cette traite apres que vous l'avez ouverte. Vos modifications n'ont pas ete "
     "enregistrees ; vos saisies restent ici."},
    {"payee_conflict_changed",
     "Someone else saved this payee after you opened it. Your changes were not saved, so as not to overwrite theirs.",
     "Quelqu'un d'autre a enregistre ce beneficiaire apres que vous l'avez ouvert. Vos modifications n'ont pas ete "
     "enregistrees, pour ne pas ecraser les siennes."},
    {"payee_conflict_deleted",
     "Someone else deleted this payee after you opened it. Your changes were not saved; your entries stay here.",
     "Quelqu'un d'autre a supprime ce beneficiaire apres que vous l'avez ouvert. Vos modifications n'ont pas ete "
     "enregistrees ; vos saisies restent ici."},
    {"drawer_conflict_changed",
     "Someone else saved this drawer after you opened it. Your changes were not saved, so as not to overwrite theirs.",
     "Quelqu'un d'autre a enregistre ce tireur apres que vous l'avez ouvert. Vos modifications n'ont pas ete "
     "enregistrees, pour ne pas ecraser les siennes."},
    {"drawer_conflict_deleted",
     "Someone else deleted this drawer after you opened it. Your changes were not saved; your entries stay here.",
     "Quelqu'un d'autre a supprime ce tireur apres que vous l'avez ouvert. Vos modifications n'ont pas ete "
     "enregistrees ; vos saisies restent ici."},
    {"edit_conflict_reload",
     "Load the version saved now? What you typed here is replaced by it; you can then make your changes again.\n"
     "No keeps your entries here.",
     "Charger la version enregistree maintenant ? Ce que vous avez saisi ici est remplace ; vous pourrez ensuite "
     "refaire vos modifications.\nNon garde vos saisies ici."},
    // The register on a server: the command line, the password asked at
    // start, the window's title, moving a register file there, backing it up
    // and restoring it.
    {"cli_help_register",
     "The register on a PostgreSQL server (the settings member \"register\" names it otherwise):\n"
     "  --register URL           open the register of the database URL (postgresql://...)\n"
     "  --move-register-to URL   copy the register file into the empty database URL, then use it\n"
     "A URL never holds the password: libpq's password file (~/.pgpass), a service file or\n"
     "PGPASSWORD give it, or the program asks for it at start.",
     "Le registre sur un serveur PostgreSQL (sinon nomme par le reglage \"register\") :\n"
     "  --register URL           ouvrir le registre de la base URL (postgresql://...)\n"
     "  --move-register-to URL   copier le fichier du registre dans la base vide URL, puis l'utiliser\n"
     "Une URL ne contient jamais le mot de passe : le fichier de mots de passe de libpq (~/.pgpass),\n"
     "un fichier de service ou PGPASSWORD le donnent, ou le programme le demande au demarrage."},
    {"cli_not_register_url", "{option} takes the address of a database on a server: postgresql://...",
     "{option} attend l'adresse d'une base sur un serveur : postgresql://..."},
    {"cli_url_password",
     "the address given to {option} holds a password; keep it in ~/.pgpass, a service file or PGPASSWORD, or "
     "type it when the program asks",
     "l'adresse donnee a {option} contient un mot de passe ; gardez-le dans ~/.pgpass, un fichier de service ou "
     "PGPASSWORD, ou tapez-le quand le programme le demande"},
    {"cli_register_and_move", "--register and --move-register-to cannot be used together",
     "--register et --move-register-to ne peuvent pas etre utilises ensemble"},
    {"err_settings_url_password",
     "The settings file {path} names the register server with a password in its address. The program never "
     "keeps a password there: remove it from the member \"register\" and keep it in ~/.pgpass, a service file "
     "or PGPASSWORD, or type it when the program asks.",
     "Le fichier de reglages {path} nomme le serveur du registre avec un mot de passe dans son adresse. Le "
     "programme n'y garde jamais de mot de passe : retirez-le du reglage \"register\" et gardez-le dans "
     "~/.pgpass, un fichier de service ou PGPASSWORD, ou tapez-le quand le programme le demande."},
    {"pg_password_title", "Register Server Password", "Mot de passe du serveur du registre"},
    {"pg_password_ask",
     "The register server asks for a password to open\n{register}\nIt is kept in memory only, until the "
     "program ends.",
     "Le serveur du registre demande un mot de passe pour ouvrir\n{register}\nIl n'est garde qu'en memoire, "
     "jusqu'a la fin du programme."},
    {"pg_password_refused", "The server refused that password.", "Le serveur a refuse ce mot de passe."},
    {"title_server_register", "{database} on {server}", "{database} sur {server}"},
    {"menu_move_register", "Move Register to Server...", "Transferer le Registre sur un Serveur..."},
    {"move_title", "Move Register to Server", "Transfert du Registre sur un Serveur"},
    {"move_ask_url",
     "The address of an empty database on the server (postgresql://user@host/database), without a password:",
     "L'adresse d'une base vide sur le serveur (postgresql://utilisateur@hote/base), sans mot de passe :"},
    {"move_not_url", "That is not the address of a database on a server; it begins with postgresql://.",
     "Ce n'est pas l'adresse d'une base sur un serveur ; elle commence par postgresql://."},
    {"move_url_password",
     "That address holds a password, which would be kept in the settings file. Give the address without it; "
     "keep the password in ~/.pgpass or a service file, or type it when the program asks.",
     "Cette adresse contient un mot de passe, qui serait garde dans le fichier de reglages. Donnez l'adresse "
     "sans lui ; gardez le mot de passe dans ~/.pgpass ou un fichier de service, ou tapez-le quand le programme "
     "le demande."},
    {"confirm_move",
     "Copy the register\n{path}\ninto the database\n{register}\nand work on the server from now on? The file "
     "stays as it is and is no longer used.",
     "Copier le registre\n{path}\ndans la base\n{register}\net travailler desormais sur le serveur ? Le fichier "
     "reste tel quel et n'est plus utilise."},
    {"move_progress", "Copying the register to {register}...", "Copie du registre vers {register}..."},
    {"move_done",
     "The register is now on the server:\n{register}\n{drafts} drafts, {payees} payees and {drawers} drawers "
     "were copied and checked. The file\n{path}\nstays as it was and is no longer used.",
     "Le registre est maintenant sur le serveur :\n{register}\n{drafts} traites, {payees} beneficiaires et "
     "{drawers} tireurs ont ete copies et verifies. Le fichier\n{path}\nreste tel quel et n'est plus utilise."},
    {"move_already_on_server", "The register is already on a server:\n{register}",
     "Le registre est deja sur un serveur :\n{register}"},
    {"backup_server_progress", "Backing up the register on {register}...",
     "Sauvegarde du registre de {register}..."},
    {"confirm_restore_server", "Put the register in\n{path}\ninto the empty register on the server\n{register}?",
     "Placer le registre de\n{path}\ndans le registre vide du serveur\n{register} ?"},
    {"confirm_restore_server_replace",
     "The register on the server\n{register}\nholds {n} drafts, which every clerk shares. Replace all of it with "
     "the register in\n{path}?\nWhat the server holds now is lost; back it up first if it may be needed.",
     "Le registre du serveur\n{register}\ncontient {n} traites, que partagent tous les employes. Le remplacer "
     "entierement par le registre de\n{path} ?\nCe que contient le serveur sera perdu ; sauvegardez-le d'abord "
     "s'il peut servir."},
    {"restore_server_progress", "Restoring the register on {register}...",
     "Restauration du registre sur {register}..."},
    {"restore_server_done", "The register on the server\n{register}\nwas restored from\n{path}",
     "Le registre du serveur\n{register}\na ete restaure depuis\n{path}"},
    {"err_pg_restore_source",
     "{path} cannot be restored to the server: it is not a sound register. The server is unchanged.\n({reason})",
     "{path} ne peut pas etre restaure sur le serveur : ce n'est pas un registre sain. Le serveur est "
     "inchange.\n({reason})"},
    {"err_pg_restore_failed", "The register on the server could not be restored; it is unchanged.\n({reason})",
     "Le registre du serveur n'a pas pu etre restaure ; il est inchange.\n({reason})"},
};

// Turns the rows of ENTRIES into one catalogue per language, the form the lookups need: choosing a
// language becomes choosing one map, after which a key is found without knowing the language. It
// reads only ENTRIES, a compile-time constant, so it does not depend on the order in which other
// static objects are initialised.
std::map<std::string, Catalogue, std::less<>> build_catalogue()
{
    // The transparent comparator std::less<> lets find take a string_view or a literal as it is,
    // without a temporary std::string for each lookup by language name.
    std::map<std::string, Catalogue, std::less<>> out;
    // Each row feeds both catalogues, so the two hold the same set of keys. Switching language can
    // thus change the wording of a key but not whether it is found. A third language needs a
    // column in Entry and a line in this loop; set_language then finds it by its name without a
    // change.
    for (const auto& e : ENTRIES) {
        // The first row creates the "en" catalogue through operator[], and later rows find it
        // again. emplace does not replace what is there: were a key listed twice in ENTRIES, the
        // earlier row would be used and the later one ignored without a word, so a text is changed
        // in its own row and not by adding another further down.
        out["en"].emplace(e.key, e.en);
        // Filled in the same step as "en", with the same rule for a repeated key, so that both
        // languages would keep the texts of the same row. The name "fr" is relied on elsewhere:
        // current_entry looks it up without checking the result.
        out["fr"].emplace(e.key, e.fr);
    }
    // As ENTRIES is not empty, the map returned here holds both "en" and "fr". The fallbacks in
    // current_entry and set_language dereference what they find under those names and count on
    // this.
    return out;
}

// Fixed point with no decimals, correctly rounded from the binary value with
// ties to even (2.5 -> 2, 3.5 -> 4).
std::string fixed0(double v)
{
    // Infinity and NaN have no digits to round. They go to round_trip_text, which plain uses as
    // well, so such a value reads the same whether its placeholder asks for ".0f" or for nothing.
    if (!std::isfinite(v))
        return round_trip_text(v);
    // Large enough for any finite double: the greatest, about 1.8e308, has 309 digits before the
    // point, and a minus sign makes 310. With no decimals asked for, nothing can be longer, which
    // is why the error code of to_chars below is not looked at. Asking for decimals would need
    // this size worked out again.
    char buf[400];
    // to_chars takes no notice of the C or C++ locale, so the digits come without thousands
    // separators whatever the system's settings. A width of 296.7 gives "297", and 296.5, exactly
    // half way, gives the even "296". A small negative value keeps its sign: -0.4 gives "-0".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 0);
    // to_chars writes no terminating zero, so the text is taken from the start of the buffer up to
    // the end pointer it returned. Building the string from buf alone would run on into bytes that
    // were not set.
    return std::string(buf, end);
}

// Writes a value as it is shown when its placeholder names no format, or one that does not apply
// to it. The two number types are tried first and a text is what remains. A type added to TArg
// needs its own branch here, because the last line accepts a std::string only.
std::string plain(const TArg& value)
{
    // Whole numbers are written as bare decimal digits, with a minus sign when negative and no
    // grouping: 1250000 becomes "1250000" in both languages.
    if (auto* i = std::get_if<std::int64_t>(&value))
        return std::to_string(*i);
    // No language and no number of decimals reaches this call. A value that must show two
    // decimals, or a decimal comma in French, has to be passed by the caller as a text it has
    // already formatted.
    if (auto* d = std::get_if<double>(&value))
        return round_trip_text(*d);
    // Throws std::bad_variant_access if the value is none of the three types handled here. A text
    // is returned unchanged, with nothing escaped or trimmed.
    return std::get<std::string>(value);
}

// Applies the part of a placeholder after its colon. The format is compared as a whole and not
// parsed, so ".0f" is the one form with an effect: a translator who writes {x:.2f} gets the value
// as plain shows it, neither rounded to two decimals nor reported. Supporting another format means
// another comparison here.
std::string formatted(const TArg& value, std::string_view number_format)
{
    // This is the only format the table uses, for sizes in millimetres such as {w:.0f} x {h:.0f},
    // where the caller passes the exact measure and the text decides on the rounding. A
    // placeholder without a colon arrives with an empty format and goes straight to plain.
    if (number_format == ".0f") {
        // get_if gives a null pointer when the value is not a double, and the code then falls
        // through to the plain form. A caller may thus pass the height as the integer 115 or as a
        // ready text for {h:.0f}, and it is shown unrounded with no exception.
        if (auto* d = std::get_if<double>(&value))
            return fixed0(*d);
    }
    // Integers and texts have nothing to round; unknown formats show plainly.
    return plain(value);
}

// Replaces the placeholders of a text in one pass from left to right, copying what stands between
// them. The values are a range of pointers so that both overloads of t, one with an
// initializer_list and one with a vector, can share it. There is no way to escape a brace: a pair
// of braces is kept as written only if no value bears the name inside. Values that the text does
// not mention are ignored.
std::string fill_placeholders(std::string_view text, const TNamed* first, const TNamed* last)
{
    // Built apart from text, which is a view into the catalogue or of the caller's key and must
    // not change. The values go only into this string and are not searched again, so a payee named
    // "{amount}" is shown with its braces and does not draw in another value.
    std::string out;
    // Only a first estimate that saves most of the regrowth; values longer than their placeholders
    // make the string grow as usual.
    out.reserve(text.size());
    // The first byte of text not yet copied. After each round everything before it is in out,
    // either as written or replaced, and this is what makes the final append of the rest correct
    // wherever the loop stops.
    std::size_t pos = 0;
    // Works on bytes and cuts only at braces. In UTF-8 the byte of a brace does not occur inside a
    // longer character, so accented letters and pictographs are not split. The condition ends the
    // loop when a placeholder closes the text, as in "Build {n}".
    while (pos < text.size()) {
        // Traced with "{n} of {m}" and the values 3 and 12: the first round finds open 0 and close
        // 2 and sets pos to 3; the second finds open 7 and close 9, copies " of " and sets pos to
        // 10, the length of the text. The result is "3 of 12".
        auto open = text.find('{', pos);
        // Leaves the loop without copying, because the append after it takes over everything from
        // pos. A text with no placeholder at all thus comes back whole from that one append.
        if (open == std::string_view::npos)
            break;
        // Searched from after the opening brace, so a closing brace standing earlier in the text
        // is ordinary text: in "a } {n}" open is 4 and close is 6. Braces do not nest. In "{{n}"
        // the name read is "{n", which matches no value named "n", and the four characters stay.
        auto close = text.find('}', open + 1);
        // An opening brace that is not closed is no placeholder. As pos has not moved yet, the
        // final append copies that brace and all that follows it.
        if (close == std::string_view::npos)
            break;
        // The wording between the previous placeholder and this one. It is empty when two
        // placeholders touch or when the text begins with one, and appending an empty view changes
        // nothing.
        out.append(text.substr(pos, open - pos));
        // What stands between the braces, without them: for "{w:.0f}" open is 0 and close is 6, so
        // five characters are taken from position 1, "w:.0f". For "{}" it is empty, which is
        // looked up like any other name.
        std::string_view inner = text.substr(open + 1, close - open - 1);
        // The first colon separates the name from the format, so a name cannot contain a colon,
        // while anything after it, a second colon included, belongs to the format. "w:.0f" has its
        // colon at 1, which gives the name "w" and the format ".0f".
        auto colon = inner.find(':');
        // With no colon the position is npos, and substr then takes the whole of inner as the
        // name, so this line needs no case of its own, unlike the next one.
        std::string_view name = inner.substr(0, colon);
        // The missing colon must be tested here: npos + 1 wraps round to 0, and substr(0) would
        // hand the whole name over as a format. A name alone gets an empty format instead.
        std::string_view fmt = colon == std::string_view::npos ? std::string_view{} : inner.substr(colon + 1);
        // Points into the caller's range of values, which outlives this call, so the value is not
        // copied before it is formatted. Null means that no value has this name.
        const TArg* found = nullptr;
        // A plain search through the few values of one message. It does not stop at the first
        // match, so when a name is given twice the last value is used. Names have to agree
        // exactly: "{N}" or "{ n }" is not filled by a value named "n".
        for (const TNamed* it = first; it != last; ++it)
            if (it->first == name)
                found = &it->second;
        // A placeholder with no value given stays as written.
        if (found)
            out += formatted(*found, fmt);
        else
            out.append(text.substr(open, close - open + 1));
        // Moves past the closing brace in both cases, filled or left as written. This guarantees
        // that the loop ends, and it keeps a placeholder without a value from being met again.
        pos = close + 1;
    }
    // Copies the rest after the last placeholder, from an unclosed brace on, or the whole text
    // when it has no placeholder. When the loop ended because pos reached the end, substr(pos)
    // with pos equal to the size is allowed and gives an empty view.
    out.append(text.substr(pos));
    return out;
}

}  // namespace

// Built once, before main starts, by a dynamic initialiser. Code that runs during the static
// initialisation of another source file must therefore not call t, language, set_language or
// status_in_language, as the map may not be built yet. Being const, it keeps its elements where
// they are until the program ends, and current_language, the reference from language and the views
// from catalogue_text all rest on that.
const std::map<std::string, Catalogue, std::less<>> TRANSLATIONS = build_catalogue();

namespace {

using CatalogueEntry = std::map<std::string, Catalogue, std::less<>>::value_type;

// One pointer into the immutable TRANSLATIONS: a worker thread reads it while
// the window switches language, without a lock. Null until the first switch.
std::atomic<const CatalogueEntry*> current_language{nullptr};

// Gives the language's name and its catalogue together, as one element of TRANSLATIONS. Everything
// that depends on the language passes through here, so the choice made before any switch is stated
// once. The result refers to the map's own element: CatalogueEntry is exactly the map's
// value_type, and with a pair that differed, if only in the const of its key, a converted
// temporary would be referred to instead.
const CatalogueEntry& current_entry()
{
    // Loads the pointer once and uses that one value, so name and catalogue belong together even
    // if another thread switches meanwhile. Acquire pairs with the release in set_language:
    // whatever the switching thread wrote before the switch is visible to a thread that sees the
    // new pointer.
    if (const CatalogueEntry* entry = current_language.load(std::memory_order_acquire))
        return *entry;
    // Reached while current_language is still null, that is before the first set_language. The end
    // iterator is not checked for, since build_catalogue creates "fr" from the first row on;
    // renaming that catalogue there without changing this line would dereference the end. An
    // unknown language name does not lead here, as set_language stores the English entry for it.
    return *TRANSLATIONS.find("fr");
}

// The text for a key in the current language, before any value is filled in. It returns a view and
// copies nothing. For a known key the view points into TRANSLATIONS and stays valid until the
// program ends; for an unknown one it is the caller's own key and lives only as long as that does.
// A caller that keeps the result must know which case it has, or copy it as t does.
std::string_view catalogue_text(std::string_view key)
{
    // The catalogue is chosen once for this lookup. If the window switches language right after,
    // the search goes on in the old catalogue, which is still there, and gives an old but complete
    // text.
    const Catalogue& texts = current_entry().second;
    // The key is compared exactly, with no search in the other language when it is missing; none
    // is needed, since both catalogues are filled from the same rows.
    auto it = texts.find(key);
    // An unknown key comes back as its own text, so the user sees "btn_sav" where a label belongs
    // and the program goes on. Wrapping the stored text in a string_view here also gives both
    // branches the same type, without which a temporary std::string could come into play and the
    // returned view would point into it.
    return it == texts.end() ? key : std::string_view(it->second);
}

}  // namespace

// Switches the language for all threads at once. Texts already handed out by t are copies and keep
// their old wording, so labels on screen have to be asked for again after this call. The name is
// only compared and not kept, so the caller's text may go away afterwards.
void set_language(std::string_view lang)
{
    // The name has to be exactly "en" or "fr", in lower case. A locale name such as "fr_FR", or
    // "FR", is not found and falls to the next step.
    auto entry = TRANSLATIONS.find(lang);
    // An unknown or empty name selects English, although the language before the first switch is
    // French: set_language("de") gives English texts, and language() then answers "en", not "de".
    // The second find is not checked because build_catalogue creates "en" in any case.
    if (entry == TRANSLATIONS.end())
        entry = TRANSLATIONS.find("en");
    // Stores the address of the map's element, not the iterator, which is a local of this call.
    // The element stays in place, so the pointer needs no owner and is never freed. It is set in
    // one atomic step, so a reader sees either the old language or the new one, and release makes
    // the switch visible in order with what this thread did before it.
    current_language.store(&*entry, std::memory_order_release);
}

// The name of the language in use, "fr" before the first switch. The reference is to a key inside
// TRANSLATIONS, so it stays valid, but it does not follow a later switch: after set_language("en")
// a reference taken before still reads "fr", and has to be asked for again.
const std::string& language() { return current_entry().first; }

// The usual way to a text: looks the key up in the current language and fills in the values
// written at the call. The result is a string of its own, untouched by later switches. Each call
// reads the language anew, so two calls with a switch between them on another thread can give two
// languages; a message that must be in one language is best kept under one key.
std::string t(std::string_view key, std::initializer_list<TNamed> values)
{
    // Without values the text is copied as it stands and braces are not looked at, so
    // t("about_build") gives "Build {n}" with its placeholder in place. The outcome is the same as
    // filling in nothing; only the search is spared.
    if (values.size() == 0)
        return std::string(catalogue_text(key));
    // An unknown key is filled in like a text, because catalogue_text returns the key itself. The
    // view it returns is used up within this expression, while the caller's key is still alive, so
    // it cannot be left dangling.
    return fill_placeholders(catalogue_text(key), values.begin(), values.end());
}

// The same for values gathered at run time, when their number or names are not known where the
// call is written. Both overloads have to keep the same rules, which is why each only tests for
// emptiness and leaves the rest to catalogue_text and fill_placeholders.
std::string t(std::string_view key, const std::vector<TNamed>& values)
{
    // As in the other overload, no values means that the placeholders stay visible. A caller whose
    // list can turn out empty gets the raw text with its braces, not one with the placeholders
    // removed.
    if (values.empty())
        return std::string(catalogue_text(key));
    // fill_placeholders takes plain pointers, and a vector's elements lie side by side, so data()
    // and data() plus the size mark out the same kind of range that begin() and end() of an
    // initializer_list do.
    return fill_placeholders(catalogue_text(key), values.data(), values.data() + values.size());
}

// Shows a stored status in the current language whichever language it was stored in: it finds the
// status key whose text, in either catalogue, equals the stored one, and returns that key's
// current text. If status_paid is among STATUS_KEYS, a stored "Paid" becomes the accented French
// word in a French window, and that word becomes "Paid" in an English one. The view returned is
// the caller's own text when nothing matches, so stored has to outlive it.
std::string_view status_in_language(std::string_view stored)
{
    // Goes key by key and, for each, through both languages, so a text shared by two statuses
    // would count as the earlier one in STATUS_KEYS. The comparison is exact: "paid" in lower
    // case, or the French word without its accent, matches nothing. Each of these keys needs a row
    // in ENTRIES, since at() throws std::out_of_range for a missing one. Changing a status text in
    // ENTRIES also ends the recognition of rows stored with the old wording.
    for (const char* key : STATUS_KEYS)
        for (const auto& [lang, texts] : TRANSLATIONS)
            if (texts.at(key) == stored)
                return catalogue_text(key);
    // A status that is no catalogue text in either language is shown as it was stored, so nothing
    // the register holds is hidden or replaced by a guess. An empty status comes back empty in the
    // same way, as long as no status text is empty.
    return stored;
}

}  // namespace bank_draft
