#pragma once
// The outcome of a product's last send per variant on a marketplace: which barcodes the
// marketplace accepted and which it refused, with its reasons. A batch that refused some
// variants and took the others leaves the product `partial`; sending it again creates the
// refused variants only, so an accepted variant is never created a second time (where the
// marketplace updates what it holds, the accepted ones go beside them as an update).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.hpp"
#include "core/marketplaces/listing_codes.hpp"
#include "core/marketplaces/marketplace_records.hpp"

namespace velmora::jobs {

//! Per-variant outcomes: the marketplace took the variant, or refused it.
inline constexpr std::string_view kVariantAccepted = "success";
inline constexpr std::string_view kVariantRefused = "failed";
//! The answer named other variants of the send and left this one out.
inline constexpr std::string_view kVariantUnconfirmed = "unconfirmed";
inline constexpr std::string_view kUnmentionedVariantMessage =
    "Pazaryeri cevabı bu varyanttan söz etmedi; sonucu doğrulanamadı.";

//! The status of each variant of the product's sends to the marketplace (accepted, refused,
//! pending…), by variant id; a variant never sent has none.
std::map<std::int64_t, std::string> sent_variant_statuses(const ActiveCatalogLink& link,
                                                          std::int64_t product_id,
                                                          std::int64_t marketplace_id);

//! Records the variants a live send went out with under the send's status and batch id;
//! the rows of variants not in this send stay as they were.
void record_sent_variants(const ActiveCatalogLink& link, std::int64_t product_id, std::int64_t marketplace_id,
                          const std::vector<marketplace::SentVariantCodes>& sent, std::string_view status,
                          const std::optional<std::string>& batch_id);

//! Writes a closed batch's outcome into the rows of the variants it answers for, by the
//! rule of `judge_variants`: an item names a variant by the barcode, else the stock code,
//! it went out with. The product's status follows from all its rows: `partial` when some
//! were refused and others not, `failed` when all were, else `unconfirmed` while any
//! variant is unconfirmed, else the batch's own verdict. Without rows for the batch (a
//! send recorded before the rows were kept) the batch's verdict stands.
std::string_view apply_variant_outcomes(const ActiveCatalogLink& link, std::int64_t product_id,
                                        std::int64_t marketplace_id, const std::string& batch_id,
                                        const marketplace::MarketplaceBatchResult& answer);

//! The same for a send judged by its own answer (no batch to ask): the rows of `sent`
//! (recorded by `record_sent_variants` before) take the answer's verdicts.
std::string_view apply_send_outcomes(const ActiveCatalogLink& link, std::int64_t product_id,
                                     std::int64_t marketplace_id,
                                     const std::vector<marketplace::SentVariantCodes>& sent,
                                     const marketplace::MarketplaceBatchResult& answer);

}  // namespace velmora::jobs
