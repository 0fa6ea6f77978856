#include "core/jobs/marketplace_handlers.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/jobs/approval_reads.hpp"
#include "core/jobs/batch_checks.hpp"
#include "core/jobs/job_handlers.hpp"
#include "core/jobs/job_table.hpp"
#include "core/jobs/marketplace_lookup.hpp"
#include "core/jobs/price_stock_handler.hpp"
#include "core/jobs/publish_sync.hpp"
#include "core/jobs/sync_records.hpp"
#include "core/jobs/variant_outcomes.hpp"
#include "core/marketplaces/account_key_state.hpp"
#include "core/marketplaces/live_operations.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"
#include "records/requests/job_payloads.hpp"

namespace velmora::jobs {

namespace {

// After Trendyol took a product, its approval is Trendyol's word, read at once; a product
// still without a word is read again by the account's approval reads.
std::string note_trendyol_approval(const ActiveCatalogLink& link, const marketplace::Account& account,
                                   std::int64_t product_id, std::int64_t marketplace_id) {
    const ApprovalRead read = read_trendyol_approval_of(link, account, product_id, marketplace_id);
    if (read.word != ApprovalWord::approved && read.word != ApprovalWord::rejected)
        queue_trendyol_approval_reads(link.pool, marketplace_id, clock::now() + kApprovalFirstDayInterval);
    return read.note;
}

// The send's content fingerprint back to the one last accepted, so a send taken in part
// without its content leaves the product's content differing from what is listed.
void keep_accepted_content(const ActiveCatalogLink& link, std::int64_t product_id,
                           std::int64_t marketplace_id, const std::string& batch_id) {
    ensure_sync_rows_owned(link);
    link.pool.execute(R"sql(
        UPDATE product_marketplace_syncs SET sent_content_hash = accepted_content_hash
        WHERE product_id = ?1 AND marketplace_id = ?2 AND last_publish_batch_id = ?3
    )sql",
                      product_id, marketplace_id, batch_id);
}

// One batch of a send and its answer: a send of two parts ("{update};{create}") is checked
// batch by batch and closed when both are.
struct BatchPart {
    std::string batch_id;
    marketplace::MarketplaceBatchResult answer;
};

std::vector<BatchPart> check_batch_parts(const ActiveCatalogLink& link, const marketplace::Account& account,
                                         const marketplace::MarketplaceAdapter& adapter,
                                         const std::string& batch_request_id) {
    std::vector<BatchPart> parts;
    std::size_t from = 0;
    while (from <= batch_request_id.size()) {
        const std::size_t end = std::min(batch_request_id.find(';', from), batch_request_id.size());
        std::string part = batch_request_id.substr(from, end - from);
        from = end + 1;
        marketplace::MarketplaceBatchResult answer =
            marketplace::watch_account_key(link.pool, account.account_id, marketplace::kKeyRoadBatchCheck,
                                           [&] { return adapter.check_batch_result(account, part); });
        parts.push_back({std::move(part), std::move(answer)});
    }
    return parts;
}

// The parts as one answer: done when all are, taken when all took it; a single part as it came.
marketplace::MarketplaceBatchResult merged_batch_result(const std::vector<BatchPart>& parts,
                                                        const std::string& batch_request_id) {
    if (parts.size() == 1) return parts.front().answer;
    marketplace::MarketplaceBatchResult out = parts.back().answer;
    out.batch_request_id = batch_request_id;
    out.items.clear();
    std::vector<std::string> messages;
    for (const BatchPart& part : parts) {
        out.is_success = out.is_success && part.answer.is_success;
        out.taken_in_part = out.taken_in_part || part.answer.taken_in_part;
        out.content_refused = out.content_refused || part.answer.content_refused;
        out.items.insert(out.items.end(), part.answer.items.begin(), part.answer.items.end());
        messages.push_back(part.answer.message);
    }
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        if (!part->answer.is_completed) {
            out.is_completed = false;
            out.status = part->answer.status;
        }
    out.message = fmt::format("{}", fmt::join(messages, " / "));
    return out;
}

// Each part's outcome in the rows of its variants; the product's status follows from all.
std::string_view apply_part_outcomes(const ActiveCatalogLink& link, std::int64_t product_id,
                                     std::int64_t marketplace_id, const std::vector<BatchPart>& parts) {
    std::string_view status;
    for (const BatchPart& part : parts)
        status = apply_variant_outcomes(link, product_id, marketplace_id, part.batch_id, part.answer);
    return status;
}

}  // namespace

std::string handle_check_marketplace_batch_job(const AppState& state, const ActiveCatalogLink& link,
                                               const JobRow& job) {
    const auto payload =
        read_job_payload<CheckMarketplaceBatchJobPayload>(job, "Batch kontrol job payload bulunamadi.");
    const marketplace::Account account = load_sending_account(link, payload.marketplace_id, "batch kontrolü");
    const marketplace::MarketplaceAdapter& adapter = marketplace::adapter_for_code(account.code);
    // A later send replaced the batch: its outcome would overwrite the newer state.
    if (!is_current_batch(link, payload.operation, payload.batch_request_id, payload.product_id,
                          payload.marketplace_id))
        return fmt::format("Batch {} artık ürünün güncel gönderimi değil; sonucu kaydedilmedi.",
                           payload.batch_request_id);

    switch (adapter.batch_query(account)) {
        case marketplace::BatchQuery::Local:
            throw Error(
                fmt::format("Yerel mod: batch {} pazaryerinden sorgulanamadı; hesap canlı moda alındığında "
                            "tekrar kontrol "
                            "edilebilir.",
                            payload.batch_request_id));
        case marketplace::BatchQuery::Unsupported: {
            // Nothing can be learnt about the batch: the send's own result stands.
            const marketplace::MarketplaceBatchResult answer =
                adapter.check_batch_result(account, payload.batch_request_id);
            note_batch_unanswered(link, payload.operation, payload.batch_request_id, answer.status,
                                  payload.product_id, payload.marketplace_id);
            return fmt::format("Batch {} sorgulanamadı: {}", payload.batch_request_id, answer.message);
        }
        case marketplace::BatchQuery::Live:
            break;
    }

    const std::vector<BatchPart> parts = check_batch_parts(link, account, adapter, payload.batch_request_id);
    const marketplace::MarketplaceBatchResult answer = merged_batch_result(parts, payload.batch_request_id);
    if (!answer.is_completed && payload.check_count < kMaxBatchChecks) {
        apply_batch_operation_result(link, answer.marketplace_code, payload.operation, kSyncPending,
                                     answer.message, answer.batch_request_id, answer.status,
                                     payload.product_id, payload.marketplace_id);
        enqueue_batch_check_job(link.pool, payload.operation, payload.batch_request_id, payload.product_id,
                                payload.marketplace_id, payload.check_count + 1);
        return fmt::format("Batch {} henüz tamamlanmadı: {}. Tekrar kontrol planlandı ({}/{}).",
                           answer.batch_request_id, answer.message, payload.check_count + 1, kMaxBatchChecks);
    }

    // A product's outcome is that of its variants: some taken and some refused is `partial`.
    const std::string_view status =
        payload.operation == kBatchPublish
            ? apply_part_outcomes(link, payload.product_id, payload.marketplace_id, parts)
            : close_price_stock_batch(state, link, job.id, payload.product_id, payload.marketplace_id,
                                      answer);
    // A refused content is not what the marketplace holds: the accepted fingerprint stays.
    if (payload.operation == kBatchPublish && answer.is_completed && answer.content_refused)
        keep_accepted_content(link, payload.product_id, payload.marketplace_id, payload.batch_request_id);
    apply_batch_operation_result(link, answer.marketplace_code, payload.operation, status, answer.message,
                                 answer.batch_request_id, answer.status, payload.product_id,
                                 payload.marketplace_id);
    // Refused prices and stock are no completed work: the check says so, as the send would have.
    if (payload.operation == kBatchPriceStock && status == kSyncFailed && answer.is_completed)
        throw JobRefused(fmt::format("Batch {}: pazaryeri fiyat/stok güncellemesini reddetti. {}",
                                     answer.batch_request_id, answer.message));
    const bool taken = status == kSyncSuccess || status == kSyncPartial;
    const std::string approval =
        answer.is_completed && taken && payload.operation == kBatchPublish && account.code == "trendyol"
            ? note_trendyol_approval(link, account, payload.product_id, payload.marketplace_id)
            : std::string();
    if (answer.is_completed)
        return fmt::format("Batch {} tamamlandı: status={} message={}{}", answer.batch_request_id,
                           answer.status, answer.message, approval);
    return fmt::format("Batch {} maksimum kontrol sayısına ulaştı: status={} message={}",
                       answer.batch_request_id, answer.status, answer.message);
}

}  // namespace velmora::jobs
