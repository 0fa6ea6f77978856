#pragma once
// The publish side of a product's marketplace sync row, and the guard that keeps sync
// rows out of a profile whose products live in another profile's database.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_state.hpp"

namespace velmora::jobs {

// Publish statuses of a sync row: the marketplace took the product (`success`), will
// answer through a batch (`pending`), refused it (`failed`), or the account is not live
// and nothing left this computer (`local_only`: the payload was prepared locally only).
// While a live send is under way the row is `sending`; a send that may or may not have
// reached the marketplace (a time-out, a broken connection, a process ended mid-send)
// leaves it `unknown`, and nothing sends the product again until the user asks for it.
// A send the marketplace took (a 2xx) with an answer that could not be read is
// `unconfirmed`: accepted, never sent again by itself, but not counted as published. A
// batch that took some variants and refused others leaves the product `partial`.
inline constexpr std::string_view kSyncSuccess = "success";
inline constexpr std::string_view kSyncPending = "pending";
inline constexpr std::string_view kSyncFailed = "failed";
inline constexpr std::string_view kSyncLocalOnly = "local_only";
inline constexpr std::string_view kSyncSending = "sending";
inline constexpr std::string_view kSyncUnknown = "unknown";
inline constexpr std::string_view kSyncUnconfirmed = "unconfirmed";
inline constexpr std::string_view kSyncPartial = "partial";

//! Message of a sync row while its send is under way.
inline constexpr std::string_view kSendingMessage = "Ürün pazaryerine gönderiliyor.";
//! What follows the send's own text on a publish whose outcome is unknown.
inline constexpr std::string_view kUnknownOutcomeAdvice =
    "Gönderimin sonucu bilinmiyor; ürün kendiliğinden yeniden gönderilmez. Pazaryerinde kontrol edin, "
    "gerekiyorsa job'u tekrar deneyerek yeniden gönderin.";

//! What follows the send's own text on a send whose answer could not be read (cut off, or
//! not understood, and naming no batch): the unread answer is why its outcome stays open.
inline constexpr std::string_view kUnconfirmedAdvice =
    "Gönderildi, sonucu doğrulanamadı: pazaryeri cevabı okunamadığı için sonuç kontrol edilemeyecek. "
    "Gönderim kendiliğinden yinelenmez; pazaryerinde kontrol edin, gerekiyorsa yeniden gönderin.";

//! Batch status stored with a batch id the send answered.
inline constexpr std::string_view kBatchSubmitted = "submitted";
//! Batch status stored with a batch id of a marketplace that answers no batch queries:
//! the send was judged by its own answer, and the batch is not open.
inline constexpr std::string_view kBatchUnsupported = "unsupported";

//! What follows the send's own text where its answer left its outcome open and the
//! marketplace's batches cannot be asked for.
inline constexpr std::string_view kUnjudgedAdvice =
    "Pazaryeri cevabı gönderimin sonucunu bildirmedi ve bu pazaryerinde batch sonucu sorgulanamıyor; "
    "pazaryerinde kontrol edin, gerekiyorsa yeniden gönderin.";

//! Refuses a profile on the main catalogue: its sync rows would point at products of its
//! own database, which are not the catalogue's products.
void ensure_sync_rows_owned(const ActiveCatalogLink& link);

//! How a record treats the stored batch of the side.
enum class BatchColumns {
    KeepWhenAbsent,  // a batch outcome: a missing id or status keeps the stored one
    Replace,         // a fresh send: its batch, or none, replaces an earlier send's
};

//! Upserts the publish side of the product's sync row on `link`'s profile, stamped once:
//! status, message and publish time always; the external id only when given (else kept);
//! the batch id and status as `batch_columns` says; the batch check time now with a batch
//! id, else NULL.
void record_publish_sync(const ActiveCatalogLink& link, std::string_view marketplace_code,
                         std::string_view status, std::string_view message, std::int64_t product_id,
                         std::int64_t marketplace_id, const std::optional<std::string>& external_product_id,
                         const std::optional<std::string>& batch_id,
                         const std::optional<std::string>& batch_status,
                         BatchColumns batch_columns = BatchColumns::KeepWhenAbsent);

}  // namespace velmora::jobs
