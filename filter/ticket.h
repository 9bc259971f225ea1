// The XML print job ticket that follows the PJL header.
#pragma once

#include "options.h"

// Writes the whole ticket, from "<?xml" to "</PwgPrintJobTicket>". 1/0.
[[nodiscard]] int OutputPrintTicketCommand(char **argv, PrintOptionsRecord &options);
