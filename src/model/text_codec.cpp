#include "model/text_codec.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <iconv.h>

namespace {

constexpr char REPLACEMENT_UTF8[] = "\xEF\xBF\xBD";  // U+FFFD

// One conversion descriptor per thread and direction: iconv_t carries shift state and must
// not be used by two threads at once.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

Converter& ToCp932() {
    thread_local Converter converter("CP932", "UTF-8");
    return converter;
}

Converter& FromCp932() {
    thread_local Converter converter("UTF-8", "CP932");
    return converter;
}

bool IsAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

// Conversion result of one iconv call sequence.
enum class RUN_RESULT { DONE, BAD_SEQUENCE, INCOMPLETE, FAILED };

// Converts as much of *in as it can, appending to *out. Leaves *in at the first byte it
// could not convert.
RUN_RESULT ConvertRun(iconv_t cd, const char** in, size_t* in_left, std::string* out) {
    char buffer[1024];
    while (*in_left > 0) {
        char* src = const_cast<char*>(*in);
        char* dst = buffer;
        size_t dst_left = sizeof buffer;
        const size_t rc = iconv(cd, &src, in_left, &dst, &dst_left);
        const int err = errno;
        *in = src;
        out->append(buffer, static_cast<size_t>(dst - buffer));
        if (rc != static_cast<size_t>(-1)) continue;
        if (err == E2BIG) continue;
        if (err == EILSEQ) return RUN_RESULT::BAD_SEQUENCE;
        if (err == EINVAL) return RUN_RESULT::INCOMPLETE;
        return RUN_RESULT::FAILED;
    }
    return RUN_RESULT::DONE;
}

// Decodes code page 932 with every undecodable byte replaced by U+FFFD. Without a converter
// only ASCII survives.
std::string DecodeCp932(const std::string& stored) {
    std::string out;
    out.reserve(stored.size() * 2);
    Converter& conv = FromCp932();
    if (!conv.ok()) {
        for (unsigned char c : stored) {
            if (c < 0x80) {
                out.push_back(static_cast<char>(c));
            } else {
                out += REPLACEMENT_UTF8;
            }
        }
        return out;
    }
    iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
    const char* in = stored.data();
    size_t in_left = stored.size();
    while (in_left > 0) {
        const RUN_RESULT result = ConvertRun(conv.get(), &in, &in_left, &out);
        if (result == RUN_RESULT::DONE) break;
        out += REPLACEMENT_UTF8;
        if (result != RUN_RESULT::BAD_SEQUENCE) break;  // a cut-off last character, or worse
        // Skip only the lead byte: the byte after it may be a character of its own.
        ++in;
        --in_left;
        iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

}  // namespace

bool IsValidUtf8(const std::string& bytes) {
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra = 0;
        uint32_t code = 0;
        uint32_t min_code = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1Fu;
            min_code = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0Fu;
            min_code = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07u;
            min_code = 0x10000;
        } else {
            return false;  // a stray continuation byte, C0/C1, or F5..FF
        }
        if (n - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto t = static_cast<unsigned char>(bytes[i + k]);
            if ((t & 0xC0u) != 0x80u) return false;
            code = (code << 6) | (t & 0x3Fu);
        }
        if (code < min_code || code > 0x10FFFF) return false;
        if (code >= 0xD800 && code <= 0xDFFF) return false;
        i += extra + 1;
    }
    return true;
}

std::string EncodeStoredText(const std::string& utf8) {
    if (IsAscii(utf8) || !IsValidUtf8(utf8)) return utf8;
    Converter& conv = ToCp932();
    if (!conv.ok()) return utf8;
    iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
    std::string cp932;
    cp932.reserve(utf8.size());
    const char* in = utf8.data();
    size_t in_left = utf8.size();
    if (ConvertRun(conv.get(), &in, &in_left, &cp932) != RUN_RESULT::DONE) return utf8;
    // Bytes that also read as UTF-8 would be taken for UTF-8 when read back, and a few
    // characters (the wave dash, for one) map to a code that decodes as another character;
    // both would change the text, so such texts stay UTF-8.
    if (IsValidUtf8(cp932)) return utf8;
    if (DecodeCp932(cp932) != utf8) return utf8;
    return cp932;
}

std::string DecodeStoredText(const std::string& stored) {
    if (IsValidUtf8(stored)) return stored;
    return DecodeCp932(stored);
}
