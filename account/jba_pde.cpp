#include "jba_pde.h"

namespace qz::account {

JBAPDE::JBAPDE(platform::PDEPlugInCallback *callback) : AccountPane(JBAProductInfo()) {
    initWithCallback(callback);
}

ui::View *JBAPDE::panelView() {
    return LoadPaneNib() ? PaneView() : nullptr;
}

std::string JBAPDE::panelName() {
    return PaneTitle("Job Authentication Title");
}

} // namespace qz::account
