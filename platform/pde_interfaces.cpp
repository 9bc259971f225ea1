#include "pde_interfaces.h"

// The interfaces' key functions live here, so their type information exists once, in the
// shared library, for the host and every module alike.
namespace qz::platform {

PDEPlugInCallback::~PDEPlugInCallback() = default;
PDEPanel::~PDEPanel() = default;
PDEPlugIn::~PDEPlugIn() = default;

} // namespace qz::platform
