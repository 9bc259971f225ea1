// Symbols of the shared platform library that the host and plug-ins may use; everything else
// stays hidden.
#pragma once

#define QZ_PLATFORM_API __attribute__((visibility("default")))
