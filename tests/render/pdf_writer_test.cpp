/*
 * Makes the PDF writer fail in two ways, once in English and once in French each, and compares the
 * whole message with the expected sentence after putting the file's path into it.
 */
#include "render/pdf_writer.h"
#include "errors.h"
#include "support/scoped_language.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace bank_draft {
namespace {

// What the writer refuses, in the user's language, naming the file.
TEST(PdfWriterErrors, AreToldInTheLanguageInUse)
{
    testing::TempAppDir dir;
    const std::string missing = dir.file("no_such_folder/bill.pdf");
    // This file is never created: the bytes are passed in directly, and the path serves only to
    // name the image in the message.
    const std::string scan = dir.file("scan.png");
    struct Case {
        const char* what;
        std::string path;
        std::function<void(PdfWriter&)> act;
        const char* en;
        const char* fr;
    };
    const Case cases[] = {
        {"a file that cannot be opened", missing, [&](PdfWriter& w) { w.save(missing); },
         "The bill PDF cannot be written: the file {} cannot be opened.",
         "Le PDF de la traite ne peut pas etre ecrit : le fichier {} ne peut pas etre ouvert."},
        {"a background that is no image", scan,
         [&](PdfWriter& w) { w.draw_image_data("\x89PNG not quite", scan, 0, 0, 10, 10); },
         "The background image {} cannot be read as an image.",
         "L'image de fond {} ne peut pas etre lue comme une image."},
    };
    for (const Case& c : cases) {
        for (const auto& [lang, text] : {std::pair{"en", c.en}, std::pair{"fr", c.fr}}) {
            SCOPED_TRACE(std::string(c.what) + " " + lang);
            ScopedLanguage use(lang);
            PdfWriter writer(100, 100);
            std::string expected = text;
            // Only the first {} is filled in. A sentence without one would make replace throw
            // std::out_of_range, so each text in the table needs it.
            expected.replace(expected.find("{}"), 2, c.path);
            try {
                c.act(writer);
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                // expected is a std::string, so this compares the characters and not two pointers.
                EXPECT_EQ(e.what(), expected);
            }
        }
    }
}

}  // namespace
}  // namespace bank_draft
