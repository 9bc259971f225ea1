// The demonstration pane's whole life on the headless toolkit (the Qt backend's tests run the
// same life on both backends).
#include "demo_pane_life.h"

namespace qz::controlkit {
namespace {

class DemoPaneLife : public ::testing::Test {
  protected:
    void SetUp() override { env_.SetUp(); }
    void TearDown() override { env_.TearDown(); }
    DemoEnvironment env_;
};

TEST_F(DemoPaneLife, WholePanelLife) {
    HeadlessDriver driver;
    RunWholePanelLife(env_, driver);
}

} // namespace
} // namespace qz::controlkit
