/*
 * Checks a marketplace order's line total against the payable amount the order itself states, and
 * words the difference for the seller. stored_payable_check reads the order and its lines from the
 * database, counts open and closed lines, and hands the figures to payable_disagreement, which
 * decides and uses money_text for its reason. Comparisons are made in whole kuruş, so binary
 * fractions of a double cannot tip a result.
 */
#include "core/orders/order_payable.hpp"

#include <fmt/format.h>

#include <cstdlib>

#include "core/marketplaces/order_amounts.hpp"
#include "core/orders/order_status.hpp"

namespace velmora::orders {

using marketplace::Kurus;
using marketplace::to_kurus;

std::string money_text(double amount, std::string_view currency) {
    // The sign is taken from the kuruş value and printed separately, as an amount such as -0,50
    // has a whole part of 0 that could not carry it.
    const Kurus kurus = to_kurus(amount);
    const Kurus whole = std::llabs(kurus) / 100;
    const std::string digits = std::to_string(whole);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Puts a dot wherever a multiple of three digits remains: 1249 becomes 1.249, and 249 gets
        // none.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
        grouped += digits[i];
    }
    return fmt::format("{}{},{:02} {}", kurus < 0 ? "-" : "", grouped, std::llabs(kurus) % 100,
                       currency == "TRY" ? std::string_view("TL") : currency);
}

std::optional<PayableDisagreement> payable_disagreement(double lines_payable, std::optional<double> stated,
                                                        std::int64_t open_lines, std::string_view currency,
                                                        double closed_net, std::int64_t closed) {
    if (!stated) return std::nullopt;
    const Kurus lines = to_kurus(lines_payable);
    const Kurus said = to_kurus(*stated);
    const Kurus difference = std::llabs(lines - said);
    const bool below_zero = said < 0;
    // Tested before the tolerance, or a stated -0,01 against lines of 0,00 would pass as a one
    // kuruş difference.
    if (below_zero) {
        // Nothing below zero is invoiced.
    } else if (difference <= std::max<std::int64_t>(1, open_lines)) {
        // Allows one kuruş per open line, and at least one when no line is open: with three lines,
        // 300,00 against 299,97 agrees and 299,96 goes on to the next test.
        return std::nullopt;
    } else if (closed > 0 && std::llabs(lines + to_kurus(closed_net) - said) <= open_lines + closed) {
        // The stated total may still include closed lines: 200,00 open plus 100,00 closed matches
        // a stated 300,00. Closed lines widen the tolerance as well.
        return std::nullopt;
    }
    const std::string why =
        below_zero ? std::string("ödenecek tutar sıfırın altında")
                   : fmt::format("fark {}", money_text(marketplace::from_kurus(difference), currency));
    return PayableDisagreement{
        .lines_payable = marketplace::from_kurus(lines),
        .stated_payable = marketplace::from_kurus(said),
        .reason = fmt::format("kalemlerin net toplamı {}, siparişin bildirdiği ödenecek tutar {} ({})",
                              money_text(lines_payable, currency), money_text(*stated, currency), why)};
}

StoredPayableCheck stored_payable_check(db::Connection& connection, std::int64_t order_id) {
    std::int64_t open_lines = 0;
    std::int64_t closed_lines = 0;
    Kurus closed_net = 0;
    {
        db::Statement lines = connection.prepare(
            R"sql(SELECT quantity, line_status, line_total FROM marketplace_order_items WHERE order_id = ?)sql");
        lines.bind_all(order_id);
        while (lines.step()) {
            // A line without a positive quantity counts as neither open nor closed, so it does not
            // widen the tolerance.
            if (lines.column_int64(0) <= 0) continue;
            if (!is_closed_line_status(lines.column_optional_text(1))) {
                ++open_lines;
                continue;
            }
            ++closed_lines;
            // Rounded line by line, so the sum is exact in kuruş.
            closed_net += to_kurus(lines.column_double(2));
        }
    }
    db::Statement order = connection.prepare(R"sql(
        SELECT gross_total - discount_total, stated_payable, payable_confirmed, currency
        FROM marketplace_orders WHERE id = ?
    )sql");
    order.bind_all(order_id);
    StoredPayableCheck check;
    // An unknown order id yields no disagreement and no confirmation, the same as an order without
    // a stated payable that nobody confirmed.
    if (!order.step()) return check;
    // NULL means nothing was stated and ends the check, while a stored 0 is compared like any
    // other amount.
    const std::optional<double> stated =
        order.is_null(1) ? std::nullopt : std::optional(order.column_double(1));
    check.disagreement =
        payable_disagreement(order.column_double(0), stated, open_lines, order.column_text(3),
                             marketplace::from_kurus(closed_net), closed_lines);
    const auto word = order.column_optional_text(2);
    // Either stored word counts, and a missing one matches neither. The disagreement stays filled
    // in after a confirmation, so callers need to look at both fields.
    check.confirmed = word == kPayableLinesConfirmed || word == kPayableStatedConfirmed;
    return check;
}

}  // namespace velmora::orders
