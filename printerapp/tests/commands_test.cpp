// Sub-commands of the program that answer by themselves, without the server.
#include "app_fixture.h"

#include <gtest/gtest.h>

using namespace qztest;

namespace {

// PAPPL prints the drivers from the list the system was given, after the system callback has
// returned: the list must outlive that callback.
TEST(Commands, DriversListsEveryModel) {
    RunningApp app;
    ASSERT_TRUE(app.up());
    const std::string out = app / "drivers.txt";
    // Its own spool folder: as root the default would be the system's.
    ASSERT_EQ(app.runClient({"drivers", "-o", "spool-directory=" + (app / "drivers-spool")}, out),
              0);
    const std::string listed = readFile(out);
    EXPECT_NE(listed.find("qz-office-c30 \"QZ Office C30 PDF\""), std::string::npos) << listed;
    EXPECT_NE(listed.find("qz-office-c75f \""), std::string::npos) << listed;
}

} // namespace
