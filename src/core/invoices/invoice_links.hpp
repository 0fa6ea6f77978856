#pragma once
// The address of an invoice document that may go to a marketplace, where the buyer opens
// it: an absolute https URL of a public host name, at most 2,048 characters, without user
// or password, control characters or blanks inside, its port within 1–65535. Checked
// trimmed as a URL parser reads it (IDNA-mapped, numeric IPv4 forms normalised, the host
// judged by value), and sent in that parsed, normalised form.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"

namespace velmora::invoices {

inline constexpr std::size_t kInvoiceLinkLimit = 2048;

//! The parsed, normalised address; else throws Error "Fatura belge linki gönderilemez:
//! <why>." in Turkish, naming what is wrong.
std::string checked_invoice_link(std::string_view url);

//! Why the address cannot go (in Turkish); none when it can.
std::optional<std::string> invoice_link_fault(std::string_view url);

//! Keeps the address the seller gave for an issued invoice's document, trimmed as checked
//! (a blank one clears it), and answers it. Refuses, naming why, an address that cannot
//! go ("Fatura belge linki kaydedilmedi: …"), a missing invoice, one not issued and one
//! whose link was sent or is being sent.
std::optional<std::string> save_seller_document_link(const db::Pool& pool, std::int64_t invoice_id,
                                                     std::string_view url);

}  // namespace velmora::invoices
