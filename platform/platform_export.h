// Symbols of the shared platform library that the host and plug-ins may use.
#pragma once

#ifdef QZ_PLATFORM_BUILD
#define QZ_PLATFORM_API __attribute__((visibility("default")))
#else
#define QZ_PLATFORM_API __attribute__((visibility("default")))
#endif
