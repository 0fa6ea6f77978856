#pragma once
// What an order still lacks before an invoice can be drafted, as the short texts the
// order detail lists and the drafting refusal joins.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::orders {

//! The texts that apply, in their fixed order: "alıcı adı", "fatura veya teslimat
//! adresi", "para birimi", "pozitif sipariş tutarı", "sipariş kalemi", "geçerli sipariş
//! kalemi". Texts are blank after trimming Unicode white space. Empty: ready to draft.
std::vector<std::string> order_invoice_readiness(const std::optional<std::string>& buyer_name,
                                                 const std::optional<std::string>& shipping_address,
                                                 const std::optional<std::string>& billing_address,
                                                 std::string_view currency, double gross_total,
                                                 std::int64_t item_count, std::int64_t invalid_item_count);

//! A line that cannot go on an invoice: a name blank after trimming Unicode white space,
//! a quantity below 1, or a unit price or line total not above 0.
bool is_invalid_order_line(std::string_view product_name, std::int64_t quantity, double unit_price,
                           double line_total);

}  // namespace velmora::orders
