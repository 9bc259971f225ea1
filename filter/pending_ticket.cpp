// Placeholder until the job ticket is built: writes nothing.
#include "ticket.h"

int OutputPrintTicketCommand(char **, PrintOptionsRecord &) { return 1; }
