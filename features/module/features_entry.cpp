// The module's only exported symbol: makes the Features factory for the print dialog.
#include "print_features_pde.h"

#include <quick_xppd.h>
#include <utilities.h>

namespace {

// GetXPPD picks its cache section by the platform's system version.
std::uint32_t PlatformSystemVersion() {
    std::int32_t version = 0;
    if (qz::controlkit::Gestalt_ALT(qz::controlkit::kGestaltSystemVersion, &version) != 0)
        return 0x10F0;
    return std::uint32_t(version);
}

} // namespace

QZ_PDE_ENTRY qz::platform::PDEPlugIn *QZCreatePDEPlugIn() noexcept {
    try {
        qz::controlkit::SelectAppPlugIn(qz::controlkit::PlugInKind::Features);
        SetSystemVersionSource(&PlatformSystemVersion);
        return new qz::features::PrintFeaturesPDEPlugin();
    } catch (...) {
        return nullptr;
    }
}
