#include "translations.h"

#include "number_text.h"
#include "settings.h"
#include "status_text.h"

#include <charconv>
#include <cmath>

namespace bank_draft {
namespace {

struct Entry {
    const char* key;
    const char* en;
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
    {"btn_load_layout", "Load Layout", "Charger la mise en page"},
    {"btn_ok", "OK", "OK"},

    {"chart_monthly", "Monthly Totals", "Totaux Mensuels"},
    {"chart_payee", "By Payee", "Par Beneficiaire"},
    {"chart_yearly", "Yearly Totals", "Totaux Annuels"},
    {"chart_monthly_status", "Monthly by Status", "Mensuel par Etat"},
    {"chart_status_pie", "Status Distribution", "Repartition par Etat"},
    {"chart_no_data", "No data", "Aucune donnee"},
    {"chart_currency", "Currency:", "Devise :"},

    {"confirm_title", "Confirm", "Confirmation"},
    {"confirm_delete", "Delete selected draft?", "Supprimer la traite selectionnee ?"},

    {"dlg_new_title", "New Bill of Exchange", "Nouvelle Traite"},
    {"dlg_edit_title", "Edit Bill of Exchange", "Modifier la Traite"},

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

    {"err_title", "Error", "Erreur"},
    {"err_help_not_found", "Help file not found.\nPlease ensure help.html is in the application folder.",
     "Fichier d'aide introuvable.\nVeuillez vous assurer que help.html est dans le dossier de l'application."},
    {"err_not_found", "Draft not found.", "Traite introuvable."},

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
    {"layout_status_missing", "Layout not found: {path} - using default positions",
     "Mise en page introuvable : {path} - positions par defaut"},
    {"layout_status_bad", "Layout invalid: {path}", "Mise en page invalide : {path}"},
    {"layout_field_missing_glyphs", "{field}: no installed font has the characters {chars}; they cannot be printed",
     "{field} : aucune police installee n'a les caracteres {chars} ; ils ne peuvent pas etre imprimes"},
    {"layout_field_cut", "{field}: the text is too long for its box even at 5 pt and is cut",
     "{field} : le texte est trop long pour sa case meme en 5 pt et il est coupe"},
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
    {"drawer_layout_label", "Layout file:", "Fichier de mise en page :"},
    {"drawer_layout_in_use", "(the layout in use)", "(la mise en page en service)"},
    {"preview_layout_used", "Preview with the layout {path}", "Apercu avec la mise en page {path}"},
    {"about_licence", "Licence: AGPL-3.0-or-later", "Licence : AGPL-3.0-or-later"},
    {"about_source", "Source: {url}", "Source : {url}"},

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

    {"search_label", "  Search:", "  Recherche :"},
    {"search_placeholder", "Payee, drawer, bank, serial, invoice...", "Beneficiaire, tireur, banque, numero, facture..."},
    {"search_tip", "Filter the list (Ctrl+F); Escape clears it", "Filtrer la liste (Ctrl+F) ; Echap l'efface"},
    {"status_search_total", "Showing {n} of {m} drafts", "{n} traites affichees sur {m}"},

    {"status_ready", "Ready", "Pret"},
    {"status_total", "Total drafts: {n}", "Total des traites : {n}"},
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
    {"validation_payee_name", "Payee name is required.", "Le nom du beneficiaire est obligatoire."},
    {"validation_drawer_name", "Drawer name is required.", "Le nom du tireur est obligatoire."},
    {"validation_account", "Account number must be exactly 20 characters.",
     "Le numero de compte doit contenir exactement 20 caracteres."},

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
    {"calib_not_number", "Enter each position as a number of millimetres, with a point as decimal separator.",
     "Saisissez chaque position en millimetres, avec un point comme separateur decimal."},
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
    {"print_outside_title", "Values outside the printable area", "Valeurs hors de la zone imprimable"},
    {"print_outside_ask",
     "{printer} cannot print all of this bill:\n{fields}\nThese values would be cut off or missing. Print anyway?",
     "{printer} ne peut pas imprimer toute cette traite :\n{fields}\nCes valeurs seraient coupees ou absentes. "
     "Imprimer quand meme ?"},
    {"print_field_unprintable", "{field}: {mm} mm into the margin the printer cannot print",
     "{field} : {mm} mm dans la marge que l'imprimante ne peut pas imprimer"},
    {"print_field_off_sheet", "{field}: {mm} mm beyond the printable area, off the sheet",
     "{field} : {mm} mm hors de la zone imprimable, hors de la feuille"},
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
};

std::map<std::string, Catalogue, std::less<>> build_catalogue()
{
    std::map<std::string, Catalogue, std::less<>> out;
    for (const auto& e : ENTRIES) {
        out["en"].emplace(e.key, e.en);
        out["fr"].emplace(e.key, e.fr);
    }
    return out;
}

// Fixed point with no decimals, correctly rounded from the binary value with
// ties to even (2.5 -> 2, 3.5 -> 4).
std::string fixed0(double v)
{
    if (!std::isfinite(v))
        return round_trip_text(v);
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 0);
    return std::string(buf, end);
}

std::string plain(const TArg& value)
{
    if (auto* i = std::get_if<std::int64_t>(&value))
        return std::to_string(*i);
    if (auto* d = std::get_if<double>(&value))
        return round_trip_text(*d);
    return std::get<std::string>(value);
}

std::string formatted(const TArg& value, std::string_view number_format)
{
    if (number_format == ".0f") {
        if (auto* d = std::get_if<double>(&value))
            return fixed0(*d);
    }
    // Integers and texts have nothing to round; unknown formats show plainly.
    return plain(value);
}

std::string fill_placeholders(std::string_view text, const TNamed* first, const TNamed* last)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto open = text.find('{', pos);
        if (open == std::string_view::npos)
            break;
        auto close = text.find('}', open + 1);
        if (close == std::string_view::npos)
            break;
        out.append(text.substr(pos, open - pos));
        std::string_view inner = text.substr(open + 1, close - open - 1);
        auto colon = inner.find(':');
        std::string_view name = inner.substr(0, colon);
        std::string_view fmt = colon == std::string_view::npos ? std::string_view{} : inner.substr(colon + 1);
        const TArg* found = nullptr;
        for (const TNamed* it = first; it != last; ++it)
            if (it->first == name)
                found = &it->second;
        // A placeholder with no value given stays as written.
        if (found)
            out += formatted(*found, fmt);
        else
            out.append(text.substr(open, close - open + 1));
        pos = close + 1;
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace

const std::map<std::string, Catalogue, std::less<>> TRANSLATIONS = build_catalogue();

namespace {

std::string_view catalogue_text(std::string_view key)
{
    auto lang = TRANSLATIONS.find(LANG);
    if (lang == TRANSLATIONS.end())
        lang = TRANSLATIONS.find("en");
    auto it = lang->second.find(key);
    return it == lang->second.end() ? key : std::string_view(it->second);
}

}  // namespace

std::string t(std::string_view key, std::initializer_list<TNamed> values)
{
    if (values.size() == 0)
        return std::string(catalogue_text(key));
    return fill_placeholders(catalogue_text(key), values.begin(), values.end());
}

std::string t(std::string_view key, const std::vector<TNamed>& values)
{
    if (values.empty())
        return std::string(catalogue_text(key));
    return fill_placeholders(catalogue_text(key), values.data(), values.data() + values.size());
}

std::string_view status_in_language(std::string_view stored)
{
    for (const char* key : STATUS_KEYS)
        for (const auto& [lang, texts] : TRANSLATIONS)
            if (texts.at(key) == stored)
                return catalogue_text(key);
    return stored;
}

}  // namespace bank_draft
