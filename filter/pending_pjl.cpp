// Placeholder until the PJL header and trailer are built: writes nothing.
#include "pjl.h"

int OutputXPJLCommand(char **, PrintOptionsRecord &) { return 1; }
void OutputXPJLTrailer(char **, PrintOptionsRecord &) {}
