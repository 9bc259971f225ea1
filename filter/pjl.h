// The PJL job header with its job-attribute commands, and the PJL trailer.
#pragma once

#include "options.h"

#include <cstdio>

// Who owns the job on the device, as the accounting settings decide it.
struct JobOwnerInfo {
    FixedText<253> ownerUser;        // JOAU
    FixedText<2048> ownerPassword;   // JOEP, device form
    FixedText<33> accountId;         // DAID
    FixedText<65> domain;            // JOAD
    FixedText<73> storageId;         // ACID
    FixedText<2048> storagePassword; // ACEP, device form
};

// Writes the header: universal exit, job start, attributes, render mode, PDF language. 1/0.
[[nodiscard]] int OutputXPJLCommand(char **argv, PrintOptionsRecord &options, FILE *out = stdout);

// Writes the universal exit, the job information comments and the end of job.
void OutputXPJLTrailer(char **argv, PrintOptionsRecord &options, FILE *out = stdout);

// Writes the job-attribute lines: client, owner, document, account, storage, pages per sheet.
void PutJACommand(char **argv, const PrintOptionsRecord &options, FILE *out = stdout);

// Picks the owner, account and storage values from the accounting group; all six start empty.
void GetJobOwnerInfo(const PrintOptionsRecord &options, JobOwnerInfo &owner);

// The local host name, cut to 32 characters on UTF-8 printers; empty when unknown.
void getHostName(FixedText<97> &name, const PrintOptionsRecord &options);
