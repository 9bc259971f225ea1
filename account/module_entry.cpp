// The module's one exported symbol: makes the Account factory.
#include "account_plugin.h"

#include <utilities.h>

QZ_PDE_ENTRY qz::platform::PDEPlugIn *QZCreatePDEPlugIn() {
    try {
        qz::controlkit::SelectAppPlugIn(qz::controlkit::PlugInKind::Account);
        return new qz::account::PrintAccountPDEPlugIn();
    } catch (...) {
        return nullptr;
    }
}
