/*
 * Sends the same text, block or character to two streams and returns the named stream's result
 * alone, so callers do not learn how the job copy's write went.
 */
#include "output.h"

FILE *gJobFilefp = nullptr;

int Utlfputs(const char *text, FILE *stream) {
    if (gJobFilefp != nullptr)
        std::fputs(text, gJobFilefp);
    return std::fputs(text, stream);
}

std::size_t Utlfwrite(const void *bytes, std::size_t size, std::size_t count, FILE *stream) {
    if (gJobFilefp != nullptr)
        std::fwrite(bytes, size, count, gJobFilefp);
    return std::fwrite(bytes, size, count, stream);
}

int Utlfputc(int c, FILE *stream) {
    if (gJobFilefp != nullptr)
        std::fputc(c, gJobFilefp);
    return std::fputc(c, stream);
}
