// The pictures of the help pages, and of the previews for a look at them,
// made headless on the example form. Not tests: scripts/help-pictures.sh
// builds and runs this program; ctest never does.
#include "render/layout_document.h"
#include "render/widgets/draft_preview.h"
#include "render/widgets/layout_canvas.h"
#include "render/widgets/layout_editor.h"
#include "render/widgets/preview_app_fixture.h"
#include "settings.h"
#include "store/database.h"
#include "store/draft_view.h"
#include "support/scoped_language.h"
#include "widgets/qt_text.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bank_draft {
namespace {

using testing::PreviewAppTest;

// The folder the pictures go to: VELMORA_PICTURES, else the current one.
QString picture(const QString& name)
{
    const char* dir = std::getenv("VELMORA_PICTURES");
    return (dir ? QString::fromUtf8(dir) : QStringLiteral(".")) + QLatin1Char('/') + name;
}

void save(const QImage& image, const QString& name)
{
    ASSERT_FALSE(image.isNull()) << ss(name);
    EXPECT_TRUE(image.save(picture(name))) << ss(picture(name));
}

std::string example_layout() { return (std::filesystem::path(VELMORA_EXAMPLES_DIR) / "form_layout.json").string(); }

class PreviewPictures : public PreviewAppTest {
protected:
    void show_pane()
    {
        if (ui().preview()->isHidden())
            app->toggle_preview();
        QApplication::processEvents();
    }
};

// The main window with the preview pane, in both languages, then with names
// beyond windows-1252 drawn in the embedded Unicode face.
TEST_F(PreviewPictures, PreviewPane)
{
    root->resize(1200, 1000);
    show_pane();
    for (const char* lang : {"en", "fr"}) {
        ScopedLanguage use(lang);
        ui().preview()->show_draft(first_id);
        QApplication::processEvents();
        save(root->grab().toImage(), QStringLiteral("pane_%1.png").arg(QLatin1String(lang)));
    }
    {
        Connection conn(DB_PATH);
        conn.execute("UPDATE payees SET payee_name = ?", {std::string("\xC5\x81\xC3\xB3"
                                                                      "d\xC5\xBA Sp. z o.o.")});
        conn.execute("UPDATE drawers SET location = ?", {std::string("\xD8\xB5\xD9\x81\xD8\xA7\xD9\x82\xD8\xB3")});
    }
    ScopedLanguage use("en");
    ui().preview()->show_draft(first_id);
    QApplication::processEvents();
    save(root->grab().toImage(), QStringLiteral("pane_unicode.png"));
}

// The bill alone on the example form's scan.
TEST_F(PreviewPictures, SampleForm)
{
    LAYOUT_PATH = example_layout();
    LAYOUT_DIR = VELMORA_EXAMPLES_DIR;
    root->resize(1200, 1000);
    show_pane();
    for (const char* lang : {"en", "fr"}) {
        ScopedLanguage use(lang);
        ui().preview()->show_draft(first_id);
        ASSERT_TRUE(image_item());
        save(image_item()->image, QStringLiteral("sample_form_%1.png").arg(QLatin1String(lang)));
    }
}

// The draft dialog's preview window, in French.
TEST_F(PreviewPictures, DraftPreviewWindow)
{
    ScopedLanguage use("fr");
    DraftView record;
    record.set("date", std::string("15/01/2024"));
    record.set("due_date", std::string("15/04/2024"));
    record.set("payee_name", std::string("Societe Alpha"));
    record.set("amount", 1234.5);
    record.set("drawer_name", std::string("Beta SARL"));
    record.set("location", std::string("Sfax"));
    record.set("account_number", std::string("12345678901234567890"));
    bool taken = false;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<DraftPreview*>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        save(w->grab().toImage(), QStringLiteral("window_fr.png"));
        taken = true;
        w->close();
    });
    show_draft_preview(root.get(), record, ui().composer()->layout_of_drawer(std::nullopt), *ui().composer());
    EXPECT_TRUE(taken);
}

// The layout editor on the example form, a field selected and nudged: the
// pictures of the help's layout section.
TEST(HelpPictures, LayoutEditor)
{
    const std::string path = example_layout();
    for (const char* lang : {"en", "fr"}) {
        ScopedLanguage use(lang);
        LayoutEditor editor(LayoutDocument::from_file(path), qs(path), layout_sample_record());
        editor.show();
        QApplication::processEvents();
        editor.select(editor.document().find("payee_name"));
        QTest::keyClick(editor.canvas(), Qt::Key_Right);
        save(editor.grab().toImage(),
             std::string(lang) == "en" ? QStringLiteral("layout_editor.png") : QStringLiteral("layout_editor_fr.png"));
    }
}

// The account number in its 20 boxes on the example form, the row selected
// and the cells' values in the side panel, close enough to see the boxes.
TEST(HelpPictures, LayoutCells)
{
    const std::string path = example_layout();
    for (const char* lang : {"en", "fr"}) {
        ScopedLanguage use(lang);
        LayoutEditor editor(LayoutDocument::from_file(path), qs(path), layout_sample_record());
        editor.show();
        QApplication::processEvents();
        editor.select(editor.document().find("account_number"));
        // The whole row of 67.5 mm in view, centred.
        constexpr double ZOOM = 6.0;
        editor.canvas()->set_zoom(ZOOM);
        QApplication::processEvents();
        if (auto* scroll = editor.findChild<QScrollArea*>(QStringLiteral("layout_scroll")))
            scroll->ensureVisible(static_cast<int>(83 * ZOOM), static_cast<int>(40 * ZOOM), 210, 250);
        QApplication::processEvents();
        save(editor.grab().toImage(),
             std::string(lang) == "en" ? QStringLiteral("layout_cells.png") : QStringLiteral("layout_cells_fr.png"));
    }
}

}  // namespace
}  // namespace bank_draft
