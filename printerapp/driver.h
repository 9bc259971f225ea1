// Turning a model into PAPPL driver data and printer attributes.
#pragma once

#include "model.h"

#include <pappl/pappl.h>

namespace qzapp {

// The pappl_pr_driver_cb_t of the application.
bool DriverCallback(pappl_system_t *system, const char *driverName, const char *deviceUri,
                    const char *deviceId, pappl_pr_driver_data_t *data, ipp_t **attrs,
                    void *context);

// Fills `data` and the attributes PAPPL does not make (`attrs` may start null).
void FillDriverData(const Model &model, pappl_pr_driver_data_t &data, ipp_t *&attrs);

} // namespace qzapp
