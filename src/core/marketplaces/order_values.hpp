#pragma once
// The figures of an order answer read by one rule: a JSON number as it stands, a text by
// the one number reader of feeds ("100,00", "1.249,90", "20", "2.0"), a key by its
// folded spelling. A figure that is there but that no rule reads, or that the reader
// could only guess, is not understood: it throws, so the order is skipped with its
// reason, never read as a default.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/marketplaces/answer_keys.hpp"

namespace velmora::marketplace {

//! What a figure stands for: the rules of the number reader differ for a lone "." or ","
//! before three digits (a price or count: thousands, a guess; a rate: the decimal mark).
enum class FigureKind { money, rate, count };

//! The figure in `value`: none for no value, a blank text or a value of another kind
//! (true, an object). Throws "{label} okunamadı: {written}" for a text no rule reads
//! or reads only by a guess.
std::optional<double> read_order_figure(const Json* value, FigureKind kind, std::string_view label);

//! The figure of the first of `keys` that holds one (a blank text holds none).
std::optional<double> order_figure(const FoldedMembers& members, Keys keys, FigureKind kind,
                                   std::string_view label);

//! The first of `keys` whose value is a text that is not blank (taken as it came) or an
//! integer (its decimal digits).
std::optional<std::string> order_text(const FoldedMembers& members, Keys keys);

//! A line's quantity: a whole number in any written form (2, 2.0, "2", "2.0", "2,00");
//! none for none. Throws "Kalem adedi tam sayı değil: {written}" for a fraction, and
//! "Kalem adedi okunamadı: {written}" for a text no rule reads or one beyond `kMaxQuantity`.
std::optional<std::int64_t> read_order_quantity(const Json* value);

//! The largest quantity of one line that is read; beyond it unit × quantity in kuruş
//! could leave the range every sum is kept in.
inline constexpr std::int64_t kMaxQuantity = 1'000'000;

}  // namespace velmora::marketplace
