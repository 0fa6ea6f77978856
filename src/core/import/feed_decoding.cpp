#include "core/import/feed_decoding.hpp"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/text.hpp"

namespace velmora::import {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// One step of a conversion: decodes what it can of `in` into `out` and returns how many
// bytes it took. A sequence cut off by the end of `in` is left for the next call unless
// `at_end`; then it becomes U+FFFD. `offset` is the raw feed offset of `in[0]`.
class Decoder {
public:
    virtual ~Decoder() = default;
    virtual std::size_t decode(const unsigned char* in, std::size_t n, bool at_end, std::uint64_t offset,
                               std::string& out, DecodeIssues& issues) = 0;
};

void replace(std::string& out, DecodeIssues& issues, std::uint64_t offset) {
    out.append(kReplacement);
    issues.add(offset);
}

// How many bytes an invalid sequence at `p` spans (as browsers skip it); 0 when the bytes
// at hand do not tell yet.
std::size_t invalid_length(InvalidUnit unit, const unsigned char* p, std::size_t left) {
    switch (unit) {
        case InvalidUnit::Byte:
            return 1;
        case InvalidUnit::Pair:
            return std::min<std::size_t>(2, left);
        case InvalidUnit::Quad:
            return std::min<std::size_t>(4, left);
        case InvalidUnit::MultiByte:
        case InvalidUnit::ShiftJis: {
            const unsigned char lead = p[0];
            bool leads = lead >= 0x81 && lead <= 0xFE;
            if (unit == InvalidUnit::ShiftJis)
                leads = leads && !(lead >= 0xA0 && lead <= 0xDF) && lead <= 0xFC;
            if (!leads) return 1;
            if (left < 2) return 0;
            // An ASCII byte after a bad lead is read again on its own.
            return p[1] < 0x80 ? 1 : 2;
        }
    }
    return 1;
}

class IconvDecoder : public Decoder {
public:
    IconvDecoder(iconv_t converter, InvalidUnit unit) : converter_(converter), unit_(unit) {}
    ~IconvDecoder() override { iconv_close(converter_); }

    std::size_t decode(const unsigned char* in, std::size_t n, bool at_end, std::uint64_t offset,
                       std::string& out, DecodeIssues& issues) override {
        std::size_t at = 0;
        while (at < n) {
            const std::size_t old = out.size();
            out.resize(old + 4 * (n - at) + 16);
            char* source = const_cast<char*>(reinterpret_cast<const char*>(in + at));
            std::size_t source_left = n - at;
            char* target = out.data() + old;
            std::size_t target_left = out.size() - old;
            const std::size_t result = iconv(converter_, &source, &source_left, &target, &target_left);
            const int error = errno;
            out.resize(static_cast<std::size_t>(target - out.data()));
            at = n - source_left;
            if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
            if (error == EINVAL) {  // a sequence cut off by the end of the input
                if (!at_end) return at;
                replace(out, issues, offset + at);
                return n;
            }
            std::size_t length = invalid_length(unit_, in + at, n - at);
            if (length == 0) {
                if (!at_end) return at;
                length = n - at;
            }
            replace(out, issues, offset + at);
            at += length;
        }
        return at;
    }

private:
    iconv_t converter_;
    InvalidUnit unit_;
};

// Big5 as browsers decode it: the CP950 table, and the HKSCS table where CP950 has no
// character or only a private-use one. glibc has each table but not their union, so the
// union is built once from both converters.
class Big5Table {
public:
    static constexpr std::size_t kTrails = 157;
    static constexpr std::size_t kSize = (0xFE - 0x81 + 1) * kTrails;

    static const Big5Table& get() {
        static const Big5Table table;
        return table;
    }
    // The pointer of a lead and trail byte, or `kSize` when the trail byte cannot follow.
    static std::size_t pointer(unsigned char lead, unsigned char trail) {
        const std::size_t row = static_cast<std::size_t>(lead - 0x81) * kTrails;
        if (trail >= 0x40 && trail <= 0x7E) return row + (trail - 0x40);
        if (trail >= 0xA1 && trail <= 0xFE) return row + (trail - 0x62);
        return kSize;
    }
    char32_t first(std::size_t pointer) const { return first_[pointer]; }
    char32_t second(std::size_t pointer) const { return second_[pointer]; }

private:
    Big5Table() : first_(kSize, 0), second_(kSize, 0) {
        const iconv_t cp950 = iconv_open("UTF-32LE", "CP950");
        const iconv_t hkscs = iconv_open("UTF-32LE", "BIG5-HKSCS");
        const iconv_t none = reinterpret_cast<iconv_t>(-1);
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                const std::size_t at =
                    pointer(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
                if (at == kSize) continue;
                const unsigned char pair[2] = {static_cast<unsigned char>(lead),
                                               static_cast<unsigned char>(trail)};
                char32_t got[2] = {0, 0};
                if (cp950 != none) convert(cp950, pair, got);
                const bool private_use = got[0] >= 0xE000 && got[0] <= 0xF8FF;
                if ((got[0] == 0 || private_use) && hkscs != none) {
                    char32_t other[2] = {0, 0};
                    convert(hkscs, pair, other);
                    if (other[0] != 0) std::copy(other, other + 2, got);
                }
                first_[at] = got[0];
                second_[at] = got[1];
            }
        }
        if (cp950 != none) iconv_close(cp950);
        if (hkscs != none) iconv_close(hkscs);
    }

    // Up to two code points of one pair; none when the converter refuses it.
    static void convert(iconv_t converter, const unsigned char (&pair)[2], char32_t (&got)[2]) {
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        char buffer[16];
        char* source = const_cast<char*>(reinterpret_cast<const char*>(pair));
        std::size_t source_left = 2;
        char* target = buffer;
        std::size_t target_left = sizeof buffer;
        if (iconv(converter, &source, &source_left, &target, &target_left) == static_cast<std::size_t>(-1))
            return;
        // A converter that holds a character back to combine it hands it out here.
        iconv(converter, nullptr, nullptr, &target, &target_left);
        const std::size_t count = static_cast<std::size_t>(target - buffer) / 4;
        if (count == 0 || count > 2) return;
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t code;
            std::memcpy(&code, buffer + 4 * i, 4);
            got[i] = static_cast<char32_t>(code);
        }
    }

    std::vector<char32_t> first_;
    std::vector<char32_t> second_;
};

class Big5Decoder : public Decoder {
public:
    Big5Decoder() : table_(Big5Table::get()) {}

    std::size_t decode(const unsigned char* in, std::size_t n, bool at_end, std::uint64_t offset,
                       std::string& out, DecodeIssues& issues) override {
        std::size_t at = 0;
        while (at < n) {
            const unsigned char lead = in[at];
            if (lead < 0x80) {
                std::size_t run = at + 1;
                while (run < n && in[run] < 0x80) ++run;
                out.append(reinterpret_cast<const char*>(in + at), run - at);
                at = run;
                continue;
            }
            if (lead == 0x80 || lead == 0xFF) {
                replace(out, issues, offset + at);
                ++at;
                continue;
            }
            if (at + 1 == n) {
                if (!at_end) return at;
                replace(out, issues, offset + at);
                return n;
            }
            const unsigned char trail = in[at + 1];
            const std::size_t pointer = Big5Table::pointer(lead, trail);
            const char32_t first = pointer < Big5Table::kSize ? table_.first(pointer) : 0;
            if (first != 0) {
                text::append_utf8(out, first);
                if (const char32_t second = table_.second(pointer)) text::append_utf8(out, second);
                at += 2;
                continue;
            }
            replace(out, issues, offset + at);
            at += trail < 0x80 ? 1 : 2;
        }
        return at;
    }

private:
    const Big5Table& table_;
};

// Reads raw bytes, hands them to a decoder and serves its UTF-8 output in any read size.
class DecodingSource : public ByteSource {
public:
    DecodingSource(std::unique_ptr<Decoder> decoder, std::unique_ptr<ByteSource> inner)
        : decoder_(std::move(decoder)), inner_(std::move(inner)), input_(kInputSize) {}

    std::size_t read(char* out, std::size_t max) override {
        if (max == 0) return 0;
        while (output_begin_ == output_.size()) {
            if (!produce()) return 0;
        }
        const std::size_t take = std::min(max, output_.size() - output_begin_);
        std::memcpy(out, output_.data() + output_begin_, take);
        output_begin_ += take;
        return take;
    }

    const DecodeIssues* decode_issues() const override { return &issues_; }

private:
    static constexpr std::size_t kInputSize = 1 << 16;

    // Converts the next stretch of input; false once everything was converted.
    bool produce() {
        output_.clear();
        output_begin_ = 0;
        if (finished_) return false;
        if (!inner_done_ && end_ - begin_ < kInputSize / 2) {
            std::memmove(input_.data(), input_.data() + begin_, end_ - begin_);
            offset_ += begin_;
            end_ -= begin_;
            begin_ = 0;
            while (!inner_done_ && end_ < input_.size()) {
                const std::size_t got =
                    inner_->read(reinterpret_cast<char*>(input_.data()) + end_, input_.size() - end_);
                if (got == 0) inner_done_ = true;
                end_ += got;
                if (end_ - begin_ >= kInputSize / 2) break;
            }
        }
        const std::size_t used = decoder_->decode(input_.data() + begin_, end_ - begin_, inner_done_,
                                                  offset_ + begin_, output_, issues_);
        begin_ += used;
        if (inner_done_ && begin_ == end_) finished_ = true;
        return !output_.empty() || !finished_;
    }

    std::unique_ptr<Decoder> decoder_;
    std::unique_ptr<ByteSource> inner_;
    std::vector<unsigned char> input_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t offset_ = 0;  // raw offset of input_[0]
    bool inner_done_ = false;
    bool finished_ = false;
    std::string output_;
    std::size_t output_begin_ = 0;
    DecodeIssues issues_;
};

}  // namespace

std::unique_ptr<ByteSource> decoding_source(const FeedEncodingPlan& plan,
                                            std::unique_ptr<ByteSource>& inner) {
    if (plan.big5) return std::make_unique<DecodingSource>(std::make_unique<Big5Decoder>(), std::move(inner));
    const iconv_t converter = iconv_open("UTF-8", plan.name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return std::make_unique<DecodingSource>(std::make_unique<IconvDecoder>(converter, plan.unit),
                                            std::move(inner));
}

}  // namespace velmora::import
