// The built bundle through the print dialog host: which panes the factory offers for a PPD, in
// which order and of which kind.
#include "account_fixture.h"

namespace qz::account::test {
namespace {

using FactoryThroughHost = AccountEnvironment;

TEST_F(FactoryThroughHost, SamplePPDOffersAccountingThenPrintType) {
    auto dialog = OpenDialog(kSamplePPDs / "qz-account-c40.ppd");
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->panels().size(), 2u);
    EXPECT_EQ(dialog->panels()[0]->panelKind(), "com.tamsolin.qd.pdf15.qz.pde.AccountKind");
    EXPECT_EQ(dialog->panels()[1]->panelKind(), "com.tamsolin.qd.pdf15.qz.pde.PrintTypeKind");
}

} // namespace
} // namespace qz::account::test
