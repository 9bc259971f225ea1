// Parity of the backends: the demonstration pane's whole life, one test body, run on the
// headless toolkit and on Qt with real events.
#include "qt_driver.h"

namespace qz::controlkit {
namespace {

enum class Backend { Headless, Qt };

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

} // namespace
} // namespace qz::controlkit
