// Placeholder until the credential library opens stored passwords: fields stay empty.
#include "device_password.h"

int GetTicketPasswordStringConvertedToEncryption(const char *, int, cups_option_t *,
                                                 qz::TextBuffer &dest) {
    dest.clear();
    return 0;
}
