/*
 * Checks the words given for an IPP status: a known one reads as its cause with the number in
 * brackets, an unknown one as the bare number. The words follow the current language, so each test
 * sets one for its own scope.
 */
#include "printing/cups/ipp_status_text.h"

#include "support/scoped_language.h"

#include <cups/ipp.h>
#include <gtest/gtest.h>

namespace bank_draft {
namespace {

// The scheduler's statuses a user meets, in words, the status after them.
TEST(IppFailure, NamesTheCauseThenTheStatus)
{
    ScopedLanguage en("en");
    struct Case {
        long status;
        const char* words;
    };
    // The numbers are the decimal form of the IPP codes, so 0x0401 reads 1025. Two statuses share
    // "access denied", and only the number tells them apart.
    for (const Case& c : {
             Case{IPP_STATUS_ERROR_FORBIDDEN, "access denied (1025)"},
             Case{IPP_STATUS_ERROR_NOT_AUTHORIZED, "access denied (1027)"},
             Case{IPP_STATUS_ERROR_NOT_POSSIBLE, "the printer does not support it (1028)"},
             Case{IPP_STATUS_ERROR_NOT_FOUND, "the printer was not found (1030)"},
             Case{IPP_STATUS_ERROR_GONE, "the printer's queue was removed (1031)"},
             Case{IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, "the print server cannot be reached (1282)"},
             Case{IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, "the queue is not accepting jobs (1286)"},
             Case{IPP_STATUS_ERROR_BUSY, "the printer is busy (1287)"},
             Case{IPP_STATUS_ERROR_JOB_CANCELED, "the job was cancelled (1288)"},
             Case{4242, "4242"},
         }) {
        const PrintFailure f = ipp_failure(c.status);
        EXPECT_EQ(f.code, c.status);
        EXPECT_EQ(f.words, c.words);
    }
}

TEST(IppFailure, SpeaksTheUsersLanguage)
{
    ScopedLanguage fr("fr");
    // Only the cause is translated; the number stays 1286.
    EXPECT_EQ(ipp_failure(IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS).words, "la file n'accepte pas de travaux (1286)");
}

}  // namespace
}  // namespace bank_draft
