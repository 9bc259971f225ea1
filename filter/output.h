// The tee writers: every byte the pipeline writes goes first to the job copy, when one is
// open, then to the named stream.
#pragma once

#include <cstddef>
#include <cstdio>

// The open job copy, or nullptr.
extern FILE *gJobFilefp;

int Utlfputs(const char *text, FILE *stream);
std::size_t Utlfwrite(const void *bytes, std::size_t size, std::size_t count, FILE *stream);
int Utlfputc(int c, FILE *stream);
