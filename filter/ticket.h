// The XML print job ticket that follows the PJL header: one writer per part of the tree.
#pragma once

#include "options.h"

#include <cstdio>
#include <string_view>

// Writes the whole ticket, from "<?xml" to "</PwgPrintJobTicket>". 1/0.
[[nodiscard]] int OutputPrintTicketCommand(char **argv, PrintOptionsRecord &options,
                                           FILE *out = stdout);

// Job name, requesting user and passcode of the print type.
void JTOutPutJobDescription(char **argv, const PrintOptionsRecord &options, FILE *out = stdout);
// Offset stacking, hold-until time, proof print.
void JTOutPutJobProcessing(const PrintOptionsRecord &options, FILE *out = stdout);
void JTOutPutColorMode(const PrintOptionsRecord &options, FILE *out = stdout);
void JTOutPutOutputMode(const PrintOptionsRecord &options, FILE *out = stdout);
void JTOutPutCollate(const PrintOptionsRecord &options, FILE *out = stdout);
// Sides with scaling, or the booklet layout.
void JTOutPutSides(const PrintOptionsRecord &options, FILE *out = stdout);
void JTOutPutCoverFrontAndCoverBack(const PrintOptionsRecord &options, FILE *out = stdout);
// Paper size, when the PPD asks for it.
void JTMedia(const PrintOptionsRecord &options, FILE *out = stdout);
void JTOutPutMediaLocation(const PrintOptionsRecord &options, FILE *out = stdout);
void JTOutPutMediaType(const PrintOptionsRecord &options, FILE *out = stdout);
void JTOutPutFinishing(const PrintOptionsRecord &options, FILE *out = stdout);

// XML-escapes `text` into `output`: the five markup characters as entities, CR and LF as
// character references, other control bytes dropped, and so is every byte that is not part of
// a whole UTF-8 character (the ticket is UTF-8). Stops at the first character that might
// not fit whole, so an entity is never cut.
void DecodeCupsReservedChar(std::string_view text, qz::TextBuffer &output);
