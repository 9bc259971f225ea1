/*
 * Checks how a print session hands out its printer, keyed data and destination, and how a page
 * format gives its paper size. Each test fills the object through its setters or constructor, then
 * reads it back through the PM functions, which return a status and write the result to an out
 * parameter.
 */
#include "print_session.h"

#include <gtest/gtest.h>

namespace qz::platform {
namespace {

TEST(PrintSession, CurrentPrinterIsTheQueueName) {
    PrintSession session;
    const Printer *printer = nullptr;
    EXPECT_EQ(PMSessionGetCurrentPrinter(&session, &printer), kPMNoValue);
    EXPECT_EQ(printer, nullptr);
    EXPECT_EQ(PMPrinterGetID(nullptr), "");

    session.setCurrentPrinter("Office_Color");
    ASSERT_EQ(PMSessionGetCurrentPrinter(&session, &printer), kPMNoError);
    EXPECT_EQ(PMPrinterGetID(printer), "Office_Color");
    EXPECT_EQ(PMSessionGetCurrentPrinter(nullptr, &printer), kPMInvalidParameter);
}

TEST(PrintSession, DataUnderKeysIncludingThePPDReference) {
    PrintSession session;
    // A made-up address is enough because this test only compares the pointer and never follows
    // it.
    ppd_file_t *fakePPD = reinterpret_cast<ppd_file_t *>(0x1000);
    session.setData(kPMPPDReference, fakePPD);
    session.setData("count", std::int64_t{42});

    SessionData data;
    // Spelling the key out here also ties the constant used for storing to this exact text.
    ASSERT_EQ(PMSessionGetDataFromSession(&session, "kPMPPDReference", &data), kPMNoError);
    EXPECT_EQ(std::get<ppd_file_t *>(data), fakePPD);
    ASSERT_EQ(PMSessionGetDataFromSession(&session, "count", &data), kPMNoError);
    EXPECT_EQ(std::get<std::int64_t>(data), 42);
    EXPECT_EQ(PMSessionGetDataFromSession(&session, "absent", &data), kPMNoValue);
    EXPECT_EQ(PMSessionGetDataFromSession(nullptr, "count", &data), kPMInvalidParameter);
}

TEST(PrintSession, DestinationAndPaperRect) {
    PrintSession session;
    PrintSettings settings;
    PMDestinationType type = kPMDestinationInvalid;
    ASSERT_EQ(PMSessionGetDestinationType(&session, &settings, &type), kPMNoError);
    // The variable started as invalid, so the call itself must have written the printer default of
    // a fresh session.
    EXPECT_EQ(type, kPMDestinationPrinter);
    session.setDestinationType(kPMDestinationPreview);
    ASSERT_EQ(PMSessionGetDestinationType(&session, &settings, &type), kPMNoError);
    EXPECT_EQ(type, kPMDestinationPreview);
    EXPECT_EQ(PMSessionGetDestinationType(&session, nullptr, &type), kPMInvalidParameter);

    // The rectangle's order is top, left, bottom, right, so 841.89 is the height and 595.28 the
    // width.
    const PageFormat a4(PMRect{0, 0, 841.89, 595.28});
    PMRect paper;
    ASSERT_EQ(PMGetUnadjustedPaperRect(&a4, &paper), kPMNoError);
    EXPECT_DOUBLE_EQ(paper.bottom - paper.top, 841.89);
    EXPECT_DOUBLE_EQ(paper.right - paper.left, 595.28);
    EXPECT_EQ(PMGetUnadjustedPaperRect(nullptr, &paper), kPMInvalidParameter);
}

} // namespace
} // namespace qz::platform
