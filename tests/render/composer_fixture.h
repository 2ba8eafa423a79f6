#pragma once

#include "render/bill_composer.h"
#include "render/layout_choice.h"
#include "render/pdf_readback.h"
#include "settings.h"
#include "store/draft_view.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace bank_draft::testing {

// The program's layout as the settings name it, read now.
inline BillLayout layout_in_use() { return program_bill_layout({LAYOUT_PATH, LAYOUT_DIR}); }

// A fresh application directory, a private temporary folder (so that left
// temporary files can be counted) and a recorded once-only warning.
class ComposerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TMPDIR");
        if (old)
            old_tmpdir_ = old;
        tmp_ = dir.file("tmp");
        std::filesystem::create_directory(tmp_);
        setenv("TMPDIR", tmp_.c_str(), 1);
        apply_language("en");
    }
    void TearDown() override
    {
        if (old_tmpdir_)
            setenv("TMPDIR", old_tmpdir_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    // Composes and reads the page back; the file goes with the result. The
    // layout status found passes through the run's once-only warning.
    PdfContents compose_and_read(const DraftView& record, bool show_bg)
    {
        const BillLayout layout = layout_in_use();
        const TempFile pdf = compose_bill(record, layout, show_bg);
        if (auto text = warning.after_composition(layout.status, layout.path))
            shown.push_back(*text);
        return read_pdf(pdf.path());
    }

    // Files, not folders, anywhere in the temporary folder.
    int temp_files() const
    {
        int n = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(tmp_))
            n += e.is_regular_file();
        return n;
    }

    const std::string& tmp() const { return tmp_; }

    static DraftView full_record()
    {
        DraftView r;
        r.set("id", std::int64_t{4});
        r.set("serial", std::string("BD-20240115093005"));
        r.set("date", std::string("15/01/2024"));
        r.set("due_date", std::string("15/04/2024"));
        r.set("payee_name", std::string("Societe Alpha"));
        r.set("payee_address", std::string("12 rue de Carthage"));
        r.set("amount", 1234.5);
        r.set("currency", std::string("TND"));
        r.set("bank_name", std::string("Banque du Sud"));
        r.set("bank_address", std::string("Avenue Bourguiba"));
        r.set("account_number", std::string("12345678901234567890"));
        r.set("drawer_name", std::string("Beta SARL"));
        r.set("drawer_address", std::string("Zone industrielle"));
        r.set("location", std::string("Sfax"));
        r.set("purpose", std::string("Supplies"));
        r.set("status", std::string("Active"));
        r.set("created_at", std::string("15/01/2024 09:30:05"));
        r.set("updated_at", std::string("15/01/2024 09:30:05"));
        r.set("invoice_date", std::string("10/01/2024"));
        r.set("invoice_number", std::string("F-77"));
        r.set("observation", std::string("none"));
        return r;
    }

    TempAppDir dir;
    LayoutWarning warning;
    std::vector<std::string> shown;

private:
    std::string tmp_;
    std::optional<std::string> old_tmpdir_;
};

}  // namespace bank_draft::testing
