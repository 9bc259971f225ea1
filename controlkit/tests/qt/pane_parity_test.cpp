// Parity of the backends: the demonstration pane's whole life, one test body, run on the
// headless toolkit and on Qt with real events.
#include "qt_driver.h"

#include <gtest/gtest-spi.h>

namespace qz::controlkit {
namespace {

enum class Backend { Headless, Qt };

void PrintTo(Backend backend, std::ostream *os) {
    *os << (backend == Backend::Qt ? "Qt" : "Headless");
}

class PaneParity : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override { env_.SetUp(); }
    void TearDown() override { env_.TearDown(); }

    std::unique_ptr<PaneDriver> MakeDriver() const {
        if (GetParam() == Backend::Qt)
            return std::make_unique<QtDriver>();
        return std::make_unique<HeadlessDriver>();
    }

    DemoEnvironment env_;
};

TEST_P(PaneParity, DemoPaneWholeLife) {
    auto driver = MakeDriver();
    RunWholePanelLife(env_, *driver);
}

INSTANTIATE_TEST_SUITE_P(Backends, PaneParity, ::testing::Values(Backend::Headless, Backend::Qt),
                         [](const auto &info) {
                             return std::string(info.param == Backend::Qt ? "Qt" : "Headless");
                         });

// A script that does not fit the windows shown ends the run with a failure, never hangs.
TEST(QtDriverWatchdog, AStepThatFindsNoWindowFailsTheTest) {
    QtDriver driver(300);
    auto window = driver.kit.make<ui::Window>({0, 0, 200, 100});
    int code = 0;
    EXPECT_NONFATAL_FAILURE(
        {
            driver.enqueueAlertAnswer(0); // no alert will come
            code = window->runModal();
        },
        "found no window for step \"alert answer 0\"");
    EXPECT_EQ(code, QtDriver::kDriverFailed);
    EXPECT_EQ(driver.pendingSteps(), 0u);
    EXPECT_FALSE(window->isRunningModal());
}

} // namespace
} // namespace qz::controlkit
