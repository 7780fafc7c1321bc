// The URL and UTF-8 helpers that read texts from replies and pages.
#include <cstdlib>
#include <cstring>

#include "Common/FixedText.h"
#include "Common/UtilFunc.h"
#include "FuzzTarget.h"
#include "Http/HttpRequestHeaders.h"
#include "zephra/base/io/ZPPlainFileName.h"

MIVET_FUZZ_TARGET(text_helpers) {
    const std::string text = fuzzing::text(data, size);
    // Helpers given c stop at the first NUL, while those given text receive the whole string,
    // bytes after a NUL included.
    const char* c = text.c_str();
    UtilFunc::strlen_utf8(c);
    UtilFunc::strcount_utf8(c);
    UtilFunc::Replace_LineBreak(c);
    std::string decoded, encoded;
    UtilFunc::url_decode(c, decoded);
    UtilFunc::decodeURLString(text);
    UtilFunc::url_encode(c, encoded);
    // Encoding then decoding gives back the text up to its first NUL.
    std::string back;
    UtilFunc::url_decode(encoded.c_str(), back);
    if (back != std::string(c)) std::abort();
    UtilFunc::getQueryParam(text, "id=", 3, "&");
    std::vector<std::string> pieces;
    UtilFunc::splitString(&pieces, text, ",");
    for (std::size_t limit : {std::size_t(0), std::size_t(1), std::size_t(127), size}) {
        // The cut may pass neither bound: for "ab", a NUL and "cd", size is 5 but strlen is 2, so
        // limit 5 must give at most 2 and limit 1 at most 1.
        std::size_t n = FixedText::cutLength(c, std::strlen(c), limit);
        if (n > limit || n > std::strlen(c)) std::abort();
    }
    char fixed[32];
    // The copy is not compared with anything; a text of 32 bytes or more cannot fit whole with its
    // terminator.
    FixedText::copy(fixed, c);
    HttpRequestHeaders::originOf(c);
    HttpRequestHeaders::isSafeHeaderValue(c);
    zephraBase::IO::PlainFileName::isPlain(c);
    return 0;
}
