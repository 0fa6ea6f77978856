/*
 * Turns the figures and texts of an order answer into numbers and strings, and throws an `Error`
 * with a Turkish message where a value is there but cannot be read. `read_order_figure` is the
 * base: `order_figure` runs it over a list of keys, and `read_order_quantity` narrows its result
 * to a whole, bounded count. An empty optional means that no value was given, which keeps a
 * missing figure apart from a real 0.
 */
#include "core/marketplaces/order_values.hpp"

#include <fmt/format.h>

#include <cmath>

#include "core/import/feed_numbers.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

// A figure no order holds: past it the kuruş of a line could leave the int64 range.
constexpr double kFigureBound = 1e13;

import::NumberKind number_kind(FigureKind kind){
    switch (kind){case FigureKind::rate: return import::NumberKind::measure;
case FigureKind::count:
    return import::NumberKind::count;
case FigureKind::money:
    break;
}  // namespace
return import::NumberKind::price;
}  // namespace velmora::marketplace

// A text is shown without JSON quotes, since `not_understood` puts its own around it.
std::string written(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

[[noreturn]] void not_understood(std::string_view label, const Json& value) {
    throw Error(fmt::format("{} okunamadı: \"{}\"", label, written(value)));
}

}  // namespace

std::optional<double> read_order_figure(const Json* value, FigureKind kind, std::string_view label) {
    if (!value || value->is_null()) return std::nullopt;
    double figure = 0;
    if (value->is_number()) {
        figure = value->get<double>();
    } else if (value->is_string()) {
        std::string_view text = text::trim(value->get_ref<const std::string&>());
        if (text.empty()) return std::nullopt;
        // A rate may be written "%20" or "20 %".
        if (kind == FigureKind::rate) {
            if (text.front() == '%') text = text::trim(text.substr(1));
            // "20 %" loses its last character and then the space before it. The empty check
            // matters for a lone "%", which the line above has already reduced to nothing.
            if (!text.empty() && text.back() == '%') text = text::trim(text.substr(0, text.size() - 1));
        }
        const auto read = import::read_feed_number(text, number_kind(kind));
        if (!read || read->guessed_thousands) not_understood(label, *value);
        figure = read->value;
    } else {
        return std::nullopt;
    }
    // NaN compares false with any bound, so the finite check has to stand beside the size check.
    if (!std::isfinite(figure) || std::abs(figure) > kFigureBound) not_understood(label, *value);
    return figure;
}

std::optional<double> order_figure(const FoldedMembers& members, Keys keys, FigureKind kind,
                                   std::string_view label) {
    // A null, a blank text or a true/false lets the next key try; an unreadable figure throws at
    // once, and later keys are not looked at.
    for (const std::string_view key : keys)
        if (const auto figure = read_order_figure(members.find({key}), kind, label)) return figure;
    return std::nullopt;
}

std::optional<std::string> order_text(const FoldedMembers& members, Keys keys) {
    for (const std::string_view key : keys)
        if (const Json* found = members.find({key}))
            if (auto value = json_text_value(*found); value && !text::trim(*value).empty()) return value;
    return std::nullopt;
}

std::optional<std::int64_t> read_order_quantity(const Json* value) {
    const auto figure = read_order_figure(value, FigureKind::count, "Kalem adedi");
    if (!figure) return std::nullopt;
    if (std::trunc(*figure) != *figure)
        throw Error(fmt::format("Kalem adedi tam sayı değil: {}", written(*value)));
    // The bound is checked before the cast, so the cast cannot overflow: 1000000 passes, 1000001
    // throws. A negative whole number within the bound is returned as it is.
    if (std::abs(*figure) > static_cast<double>(kMaxQuantity)) not_understood("Kalem adedi", *value);
    return static_cast<std::int64_t>(*figure);
}

}  // namespace velmora::marketplace
