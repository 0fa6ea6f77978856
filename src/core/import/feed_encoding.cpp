#include "core/import/feed_encoding.hpp"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/text.hpp"

namespace velmora::import {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::size_t kSniffSize = 1024;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    return out;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of the encoding pseudo-attribute of a leading XML declaration.
std::optional<std::string> declared_encoding(std::string_view head) {
    std::size_t pos = 0;
    while (pos < head.size() && is_space(head[pos])) ++pos;
    if (head.substr(pos, 5) != "<?xml") return std::nullopt;
    const std::size_t end = head.find("?>", pos);
    const std::string_view declaration =
        head.substr(pos + 5, end == std::string_view::npos ? head.npos : end - pos - 5);
    const std::size_t key = declaration.find("encoding");
    if (key == std::string_view::npos) return std::nullopt;
    std::size_t at = key + 8;
    while (at < declaration.size() && is_space(declaration[at])) ++at;
    if (at >= declaration.size() || declaration[at] != '=') return std::nullopt;
    ++at;
    while (at < declaration.size() && is_space(declaration[at])) ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return std::nullopt;
    const char quote = declaration[at];
    const std::size_t close = declaration.find(quote, at + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(declaration.substr(at + 1, close - at - 1));
}

bool is_utf8_name(const std::string& lower) { return lower == "utf-8" || lower == "utf8"; }

bool is_ascii_name(const std::string& lower) {
    return lower == "us-ascii" || lower == "ascii" || lower == "ansi_x3.4-1968";
}

bool is_wide_name(const std::string& lower) {
    return lower.starts_with("utf-16") || lower.starts_with("utf16") || lower.starts_with("utf-32") ||
           lower.starts_with("utf32") || lower.starts_with("ucs-2") || lower.starts_with("ucs2") ||
           lower.starts_with("ucs-4") || lower.starts_with("ucs4");
}

// A streaming iconv conversion to UTF-8; undecodable bytes become U+FFFD.
class IconvSource : public ByteSource {
public:
    IconvSource(iconv_t converter, std::unique_ptr<ByteSource> inner)
        : converter_(converter), inner_(std::move(inner)), input_(1 << 16) {}
    ~IconvSource() override { iconv_close(converter_); }

    std::size_t read(char* out, std::size_t max) override {
        if (max == 0) return 0;
        // Output left over from a request too small for one whole character.
        if (pending_begin_ < pending_.size()) {
            const std::size_t take = std::min(max, pending_.size() - pending_begin_);
            std::memcpy(out, pending_.data() + pending_begin_, take);
            pending_begin_ += take;
            return take;
        }
        if (max < kMinOutput) {
            pending_.resize(kMinOutput);
            pending_.resize(convert(pending_.data(), kMinOutput));
            pending_begin_ = 0;
            if (pending_.empty()) return 0;
            return read(out, max);
        }
        return convert(out, max);
    }

private:
    // Moves unread input to the front and reads more; false at the end of the input.
    bool refill() {
        if (inner_done_) return false;
        std::memmove(input_.data(), input_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
        const std::size_t got = inner_->read(input_.data() + end_, input_.size() - end_);
        if (got == 0) {
            inner_done_ = true;
            return false;
        }
        end_ += got;
        pending_incomplete_ = false;
        return true;
    }

    static constexpr std::size_t kMinOutput = 16;

    // Converts into `out` (at least `kMinOutput` bytes); 0 only at the end of the input.
    std::size_t convert(char* out, std::size_t max) {
        std::size_t written = 0;
        while (written + kReplacement.size() < max) {
            if (begin_ == end_ || pending_incomplete_) {
                if (!refill()) {
                    if (begin_ != end_) {  // a truncated sequence at the very end
                        std::memcpy(out + written, kReplacement.data(), kReplacement.size());
                        written += kReplacement.size();
                        begin_ = end_;
                    }
                    break;
                }
            }
            char* in = input_.data() + begin_;
            std::size_t in_left = end_ - begin_;
            char* target = out + written;
            std::size_t out_left = max - written;
            const std::size_t result = iconv(converter_, &in, &in_left, &target, &out_left);
            const int error = errno;
            written = static_cast<std::size_t>(target - out);
            begin_ = static_cast<std::size_t>(in - input_.data());
            if (result != static_cast<std::size_t>(-1)) continue;
            if (error == E2BIG) break;
            if (error == EINVAL) {
                pending_incomplete_ = true;
                continue;
            }
            // EILSEQ (or anything else): replace one byte and go on.
            if (max - written < kReplacement.size()) break;
            std::memcpy(out + written, kReplacement.data(), kReplacement.size());
            written += kReplacement.size();
            ++begin_;
        }
        return written;
    }

    iconv_t converter_;
    std::unique_ptr<ByteSource> inner_;
    std::string pending_;
    std::size_t pending_begin_ = 0;
    std::vector<char> input_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool inner_done_ = false;
    bool pending_incomplete_ = false;
};

// Replays bytes read ahead, then continues with the inner stream.
class PrefixedSource : public ByteSource {
public:
    PrefixedSource(std::string prefix, std::unique_ptr<ByteSource> inner)
        : prefix_(std::move(prefix)), inner_(std::move(inner)) {}
    std::size_t read(char* out, std::size_t max) override {
        if (pos_ < prefix_.size()) {
            const std::size_t take = std::min(max, prefix_.size() - pos_);
            std::memcpy(out, prefix_.data() + pos_, take);
            pos_ += take;
            return take;
        }
        return inner_->read(out, max);
    }

private:
    std::string prefix_;
    std::size_t pos_ = 0;
    std::unique_ptr<ByteSource> inner_;
};

}  // namespace

std::optional<std::string> feed_encoding_to_convert(std::string_view head) {
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) return "UTF-16";
    // A UTF-8 byte-order mark wins over any declaration: the text was written as UTF-8.
    if (head.starts_with(kUtf8Bom)) return std::nullopt;
    std::optional<std::string> declared = declared_encoding(head);
    if (!declared) return std::nullopt;
    const std::string lower = ascii_lower(*declared);
    if (lower.empty() || is_utf8_name(lower) || is_ascii_name(lower) || is_wide_name(lower))
        return std::nullopt;
    const iconv_t probe = iconv_open("UTF-8", declared->c_str());
    if (probe == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    iconv_close(probe);
    return declared;
}

std::unique_ptr<ByteSource> utf8_feed_source(std::unique_ptr<ByteSource> raw) {
    std::string head(kSniffSize, '\0');
    std::size_t filled = 0;
    while (filled < head.size()) {
        const std::size_t got = raw->read(head.data() + filled, head.size() - filled);
        if (got == 0) break;
        filled += got;
    }
    head.resize(filled);
    const std::optional<std::string> encoding = feed_encoding_to_convert(head);
    if (!encoding && head.starts_with(kUtf8Bom)) head.erase(0, kUtf8Bom.size());
    auto replay = std::make_unique<PrefixedSource>(std::move(head), std::move(raw));
    if (!encoding) return replay;
    const iconv_t converter = iconv_open("UTF-8", encoding->c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return replay;
    return std::make_unique<IconvSource>(converter, std::move(replay));
}

std::string decode_feed_bytes(std::string_view raw) {
    const std::optional<std::string> encoding = feed_encoding_to_convert(raw.substr(0, kSniffSize));
    if (!encoding) {
        if (raw.starts_with(kUtf8Bom)) raw.remove_prefix(kUtf8Bom.size());
        return text::lossy_utf8(raw);
    }
    const iconv_t converter = iconv_open("UTF-8", encoding->c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return text::lossy_utf8(raw);
    IconvSource source(converter, std::make_unique<MemorySource>(raw));
    std::string out;
    char chunk[1 << 16];
    for (;;) {
        const std::size_t got = source.read(chunk, sizeof chunk);
        if (got == 0) break;
        out.append(chunk, got);
    }
    // A converted UTF-16 text may start with the byte-order mark as U+FEFF.
    if (std::string_view(out).starts_with(kUtf8Bom)) out.erase(0, kUtf8Bom.size());
    return out;
}

}  // namespace velmora::import
