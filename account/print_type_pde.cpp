#include "print_type_pde.h"

namespace qz::account {

PrintTypePDE::PrintTypePDE(platform::PDEPlugInCallback *callback) : AccountPane(PTProductInfo()) {
    initWithCallback(callback);
}

ui::View *PrintTypePDE::panelView() {
    return LoadPaneNib() ? PaneView() : nullptr;
}

std::string PrintTypePDE::panelName() {
    return PaneTitle("PDE Title");
}

} // namespace qz::account
