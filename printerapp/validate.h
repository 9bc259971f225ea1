// The checks PAPPL does not make for this driver: finishing templates, output bins, media
// sources and types the model lacks, vendor values outside their `-supported`, encrypted
// passcodes, and timed holds (PAPPL 1.3.1 releases a job held until a time at the next event,
// so the attribute is refused rather than printed at the wrong time).
#pragma once

#include "model.h"

#include <cups/cups.h>
#include <functional>
#include <string>
#include <vector>

namespace qzapp {

using AttributeLookup = std::function<ipp_attribute_t *(const char *name)>;

// The attributes that `model` cannot honour, each once, in the order checked.
[[nodiscard]] std::vector<ipp_attribute_t *> UnsupportedAttributes(const Model &model,
                                                                   const AttributeLookup &find);

// Looks an attribute up in an IPP message (any group).
[[nodiscard]] AttributeLookup LookupIn(ipp_t *message);

} // namespace qzapp
