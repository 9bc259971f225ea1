/*
 * Defines the global options record and name buffers the filter shares.
 */
#include "options.h"

PrintOptionsRecord printoptions;

FixedText<253> StdJBAUserName;
FixedText<766> StdUserName;
FixedText<255> StdDocumentName;
FixedText<255> PTStdDocumentName;
FixedText<255> PTStdDocumentNameForUTF8;
