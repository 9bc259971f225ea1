// The device form of a password: the stored form opened, scrambled with the device key and
// written in Base64, as the printer expects it in the job attributes.
#pragma once

#include "fixed_text.h"

#include <cups/cups.h>

// Reads the option `name`, opens its stored form and writes the device form into `dest`.
// 1 when `dest` received a device form; 0 otherwise, with `dest` empty.
int GetTicketPasswordStringConvertedToEncryption(const char *name, int num_options,
                                                 cups_option_t *options, qz::TextBuffer &dest);
