#include "ppd_encoding.h"

#include "ppd_attr.h"
#include "ppd_private.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

const char *iconvName(PPDTextEncoding encoding) {
    switch (encoding) {
    case PPDTextEncoding::ISOLatin1:
        return "ISO-8859-1";
    case PPDTextEncoding::WindowsANSI:
        return "CP1252";
    case PPDTextEncoding::ShiftJIS:
        return "SHIFT_JISX0213";
    case PPDTextEncoding::UTF8:
        return "UTF-8";
    case PPDTextEncoding::MacRoman:
        break;
    }
    return "MACINTOSH";
}

// Whole-text conversion; none on any invalid or unconvertible sequence.
std::optional<std::string> convert(std::string_view in, const char *to, const char *from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(in.size() * 4 + 16, '\0');
    char *src = const_cast<char *>(in.data());
    std::size_t srcLeft = in.size();
    char *dst = out.data();
    std::size_t dstLeft = out.size();
    bool ok = true;
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1))
            continue;
        if (errno != E2BIG) {
            ok = false;
            break;
        }
        const std::size_t used = out.size() - dstLeft;
        out.resize(out.size() * 2);
        dst = out.data() + used;
        dstLeft = out.size() - used;
    }
    // Flush any shift state (none of ours keep one, but iconv asks for it).
    if (ok && iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1))
        ok = false;
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.resize(out.size() - dstLeft);
    return out;
}

} // namespace

PPDTextEncoding EncodingFromLanguageEncoding(const char *value) {
    if (value == nullptr)
        return PPDTextEncoding::MacRoman;
    if (std::strcmp(value, "ISOLatin1") == 0)
        return PPDTextEncoding::ISOLatin1;
    if (std::strcmp(value, "WindowsANSI") == 0)
        return PPDTextEncoding::WindowsANSI;
    if (std::strcmp(value, "JIS83-RKSJ") == 0)
        return PPDTextEncoding::ShiftJIS;
    if (std::strcmp(value, "UTF-8") == 0 || std::strcmp(value, "UTF8") == 0)
        return PPDTextEncoding::UTF8;
    return PPDTextEncoding::MacRoman;
}

void GetCFStringEncodingFromPPD(ppd_file_t *ppd, PPDTextEncoding &encoding) {
    // libcups overwrites ppd->lang_encoding with "UTF-8" once it has converted the texts, so the
    // declared value is read from the attribute list, which keeps the line as written.
    const char *value = nullptr;
    if (ppd != nullptr)
        for (int i = 0; i < ppd->num_attrs; ++i)
            if (std::strcmp(ppd->attrs[i]->name, "LanguageEncoding") == 0) {
                value = ppd->attrs[i]->value;
                break;
            }
    encoding = EncodingFromLanguageEncoding(value);
}

std::optional<std::string> DecodePPDText(std::string_view bytes, PPDTextEncoding encoding) {
    return convert(bytes, "UTF-8", iconvName(encoding));
}

std::optional<std::string> EncodePPDText(std::string_view utf8, PPDTextEncoding encoding) {
    return convert(utf8, iconvName(encoding), "UTF-8");
}

namespace qz::ppd_detail {

std::optional<std::string> translatedText(const char *text) {
    // libcups has already turned option and choice texts from the declared LanguageEncoding into
    // UTF-8 (and reports "UTF-8" for the handle); decoding them again would garble them.
    if (text == nullptr)
        return std::nullopt;
    return DecodePPDText(text, PPDTextEncoding::UTF8);
}

} // namespace qz::ppd_detail
