// The publish job: the ready product's send through its marketplace's adapter (a create,
// or an update of what the marketplace holds; for a partly taken product both in one job)
// and its record per variant, with the first check of its batches.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "core/jobs/batch_checks.hpp"
#include "core/jobs/job_handlers.hpp"
#include "core/jobs/job_table.hpp"
#include "core/jobs/marketplace_handlers.hpp"
#include "core/jobs/marketplace_lookup.hpp"
#include "core/jobs/publish_sync.hpp"
#include "core/jobs/sync_records.hpp"
#include "core/jobs/variant_outcomes.hpp"
#include "core/marketplaces/account_key_state.hpp"
#include "core/marketplaces/listing_codes.hpp"
#include "core/marketplaces/live_operations.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "core/marketplaces/product_payload_builder.hpp"
#include "core/products/content_fingerprint.hpp"
#include "core/readiness/readiness.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"
#include "records/requests/job_payloads.hpp"

namespace velmora::jobs {

namespace {

// A blank batch id is no batch: there would be nothing to ask about.
std::optional<std::string> batch_id_of(const std::optional<std::string>& answered) {
    if (!answered) return std::nullopt;
    const std::string_view trimmed = text::trim(*answered);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

// The marketplace's id of the product's listing, when an earlier live send got one (a
// local preview's id names nothing on the marketplace).
std::optional<std::string> stored_listing_id(db::Connection& connection, std::int64_t product_id,
                                             std::int64_t marketplace_id) {
    db::Statement stmt = connection.prepare(R"sql(
        SELECT external_product_id FROM product_marketplace_syncs WHERE product_id = ? AND marketplace_id = ?
        AND last_publish_status <> 'local_only'
    )sql");
    stmt.bind_all(product_id, marketplace_id);
    if (!stmt.step() || stmt.is_null(0)) return std::nullopt;
    std::string id(text::trim(stmt.column_text(0)));
    for (std::string_view local : {"generic-local-", "pz-local-", "ty-local-"})
        if (id.starts_with(local)) return std::nullopt;
    if (id.empty()) return std::nullopt;
    return id;
}

// The marketplace holds the product for certain: a send of it was taken (the last, or an
// earlier one whose content it accepted), it was matched to a listing, or a price/stock
// update of it was. (A send whose outcome is not known may never have arrived, and goes
// again as a create.)
bool listing_confirmed(db::Connection& connection, std::int64_t product_id, std::int64_t marketplace_id) {
    return connection.query_int64(R"sql(
        SELECT COUNT(*) FROM product_marketplace_syncs WHERE product_id = ? AND marketplace_id = ?
        AND (last_publish_status IN ('success', 'partial', 'matched', 'manual_matched', 'imported')
        OR last_price_stock_status = 'success' OR marketplace_approved_at IS NOT NULL
        OR accepted_content_hash IS NOT NULL)
    )sql",
                                  product_id, marketplace_id) > 0;
}

// The variants of a product sent before go under the barcodes their listing was made
// with: the barcode of an approved listing cannot change. Answers the note that tells the
// seller of a barcode changed here.
std::string use_listed_barcodes(db::Connection& connection, marketplace::MarketplaceProductPayload& product,
                                std::int64_t marketplace_id) {
    const auto known = marketplace::load_listing_codes(connection, product.product_id, marketplace_id);
    std::vector<std::string> changed;
    for (marketplace::MarketplaceVariantPayload& variant : product.variants) {
        const auto found = known.find(variant.variant_id);
        if (found == known.end() || found->second.barcode.empty() || found->second.barcode == variant.barcode)
            continue;
        changed.push_back(fmt::format("{} (Trendyol'daki: {})", variant.barcode, found->second.barcode));
        variant.barcode = found->second.barcode;
    }
    if (changed.empty()) return std::string();
    return fmt::format(" Barkod değişikliği pazaryerine gönderilmedi, listelenen barkod kullanıldı: {}.",
                       fmt::join(changed, ", "));
}

// How a live send's answer is recorded before any batch check.
struct SendJudgement {
    std::string_view status;
    std::string message;
    bool per_variant = false;  // the answer's verdict decides each variant's row
};

SendJudgement judge_publish_send(const marketplace::MarketplaceSubmitResult& answer,
                                 const std::optional<std::string>& batch_id, bool batch_asked) {
    // An answer that could not be read, or none: taken, but nothing tells whether it is listed.
    if (answer.unconfirmed)
        return {kSyncUnconfirmed, fmt::format("{} {}", answer.message, kUnconfirmedAdvice)};
    // A refusal in the answer's own words stands at once, also where a batch could be asked.
    const bool refused_now = answer.verdict && answer.verdict->is_completed && !answer.verdict->is_success;
    if (batch_id && batch_asked && !refused_now) return {kSyncPending, answer.message};
    if (answer.verdict) {
        const marketplace::MarketplaceBatchResult& verdict = *answer.verdict;
        if (!verdict.is_completed)
            return {kSyncUnconfirmed, fmt::format("{} {}", answer.message, kUnjudgedAdvice)};
        if (!verdict.is_success || !verdict.items.empty())
            return {kSyncSuccess, verdict.is_success ? answer.message : verdict.message, true};
    }
    return {kSyncSuccess, answer.message};
}

// What one publish job sends: the ready product's payload for the account that sends it;
// for a product the marketplace took in part, its refused variants, with its accepted ones
// beside them as an update where the marketplace updates what it holds.
struct PublishSend {
    std::int64_t product_id = 0;
    std::int64_t marketplace_id = 0;
    marketplace::Account account;
    const marketplace::MarketplaceAdapter* adapter = nullptr;
    marketplace::MarketplaceProductPayload product;
    bool live = false;
    std::vector<std::int64_t> accepted;  // the accepted variants of a partly taken product
    bool refused_only = false;
    bool listed_before = false;
    std::optional<std::string> listing_id;  // set: the send is an update of this listing
    std::string code_note;
    std::vector<marketplace::SentVariantCodes> sent_codes;
    //! The accepted variants of a partly taken product, sent in the same job as an update of
    //! what the marketplace holds, beside the create of the refused ones.
    std::optional<marketplace::MarketplaceProductPayload> accepted_update;
    std::vector<marketplace::SentVariantCodes> update_codes;
    std::string update_listing_id;
    //! The fingerprint of the product's content as it goes out.
    std::optional<std::string> content_hash;
};

// One request of a send and the variants it went out with.
struct SentPart {
    const std::vector<marketplace::SentVariantCodes>* codes;
    const marketplace::MarketplaceSubmitResult* answer;
};

// The answers of a send: the create or update of `product`, and the update of the accepted
// variants where one went with it.
struct PublishAnswers {
    marketplace::MarketplaceSubmitResult main;
    std::optional<marketplace::MarketplaceSubmitResult> update;
};

// The readiness gate, the sending account and the payload.
PublishSend prepare_publish_send(const AppState& state, const ActiveCatalogLink& link, const JobRow& job) {
    const auto payload = read_job_payload<PublishProductJobPayload>(job, "Publish job payload bulunamadi.");
    PublishSend send{.product_id = payload.product_id, .marketplace_id = payload.marketplace_id};
    {
        db::Connection connection = link.pool.acquire();
        readiness::ensure_product_ready(connection, send.product_id, send.marketplace_id);
    }
    // Refused before anything is sent: a send that cannot be recorded would be lost.
    ensure_sync_rows_owned(link);
    // Without an account that can send nothing is sent, and a preview would pass for a publish.
    send.account = load_sending_account(link, send.marketplace_id, "ürün gönderimi");
    send.adapter = &marketplace::adapter_for_code(send.account.code);
    send.product =
        marketplace::build_marketplace_product_payload(state, link, send.product_id, send.marketplace_id);
    send.live = marketplace::sends_products_live(send.account);
    db::Connection catalog = resolve_catalog_database(state, link).acquire();
    send.content_hash = products::current_content_fingerprint(catalog, send.product_id);
    return send;
}

// A product the marketplace took in part goes again with the variants it refused or never
// got as a create (a create of an accepted variant would be refused as a duplicate, and an
// update of a barcode it does not hold can never list it), whatever the last send's status;
// where the marketplace updates what it holds, its other variants go in the same job as an
// update, so they carry the product's content too.
void split_partly_taken(const ActiveCatalogLink& link, PublishSend& send) {
    const auto statuses = sent_variant_statuses(link, send.product_id, send.marketplace_id);
    if (std::none_of(statuses.begin(), statuses.end(),
                     [](const auto& entry) { return entry.second == kVariantAccepted; }))
        return;
    for (const marketplace::MarketplaceVariantPayload& variant : send.product.variants) {
        const auto found = statuses.find(variant.variant_id);
        if (found != statuses.end() && found->second != kVariantRefused)
            send.accepted.push_back(variant.variant_id);
    }
    const auto is_accepted = [&send](const marketplace::MarketplaceVariantPayload& variant) {
        return std::find(send.accepted.begin(), send.accepted.end(), variant.variant_id) !=
               send.accepted.end();
    };
    if (send.accepted.empty() ||
        std::all_of(send.product.variants.begin(), send.product.variants.end(), is_accepted)) {
        send.accepted.clear();
        return;
    }
    if (send.live && send.adapter->updates_sent_products()) {
        send.accepted_update = send.product;
        std::erase_if(send.accepted_update->variants, std::not_fn(is_accepted));
    }
    std::erase_if(send.product.variants, is_accepted);
    send.refused_only = true;
}

// The codes this send goes out with become the listing's, unless an earlier send or a
// match made the listing already: its codes stand, whatever the variants' are now.
std::vector<marketplace::SentVariantCodes> sent_codes_of(
    const marketplace::MarketplaceProductPayload& product) {
    std::vector<marketplace::SentVariantCodes> codes;
    for (const marketplace::MarketplaceVariantPayload& variant : product.variants)
        codes.push_back({variant.variant_id, variant.barcode, variant.sku});
    return codes;
}

// Whether the send is an update of a listing the marketplace holds, and under which codes.
void resolve_listing(const ActiveCatalogLink& link, PublishSend& send) {
    if (!send.live) return;
    db::Connection connection = link.pool.acquire();
    send.listed_before = marketplace::product_listed(connection, send.product_id, send.marketplace_id);
    if (send.listed_before)
        send.listing_id = stored_listing_id(connection, send.product_id, send.marketplace_id);
    // A marketplace that knows the product by its codes is sent an update of it, never
    // a second create (the refused variants of a partly taken create go as a create);
    // its variants go under the barcodes their listing has.
    if (send.listed_before && !send.refused_only && send.adapter->updates_sent_products() &&
        listing_confirmed(connection, send.product_id, send.marketplace_id)) {
        if (!send.listing_id) send.listing_id = std::string();
        send.code_note = use_listed_barcodes(connection, send.product, send.marketplace_id);
    }
    // The accepted variants are updated where they are listed; the refused ones are created.
    if (send.accepted_update) {
        send.update_listing_id = send.listing_id.value_or(std::string());
        send.listing_id.reset();
        send.code_note = use_listed_barcodes(connection, *send.accepted_update, send.marketplace_id);
        send.update_codes = sent_codes_of(*send.accepted_update);
    }
}

// The send itself, marked before it leaves so that a process that ends during it leaves a
// record of the send; an outcome that cannot be known is recorded and ends the job.
PublishAnswers submit_publish_send(const ActiveCatalogLink& link, PublishSend& send) {
    const std::string& code = send.account.code;
    if (send.live) {
        record_publish_sync(link, code, kSyncSending, kSendingMessage, send.product_id, send.marketplace_id,
                            std::nullopt, std::nullopt, std::nullopt, BatchColumns::Replace);
        link.pool.execute(
            "UPDATE product_marketplace_syncs SET sent_content_hash = ?, approval_wait_since = NULL, "
            "approval_unanswered_at = NULL, approval_not_listed_at = NULL WHERE product_id = ? AND "
            "marketplace_id = ?",
            send.content_hash, send.product_id, send.marketplace_id);
    }
    try {
        PublishAnswers answers;
        if (send.accepted_update) {
            answers.update = marketplace::watch_account_key(
                link.pool, send.account.account_id, marketplace::kKeyRoadPublish, [&] {
                    return send.adapter->update_product(send.account, send.update_listing_id,
                                                        std::move(*send.accepted_update));
                });
        }
        // A listing the marketplace gave an id is sent to as an update, never created again.
        answers.main = marketplace::watch_account_key(
            link.pool, send.account.account_id, marketplace::kKeyRoadPublish, [&] {
                return send.listing_id
                           ? send.adapter->update_product(send.account, *send.listing_id,
                                                          std::move(send.product))
                           : send.adapter->publish_products(send.account, std::move(send.product));
            });
        return answers;
    } catch (const marketplace::SendOutcomeUnknown& unknown) {
        const std::string text = fmt::format("{} {}", unknown.what(), kUnknownOutcomeAdvice);
        record_publish_sync(link, code, kSyncUnknown, text, send.product_id, send.marketplace_id,
                            std::nullopt, std::nullopt, std::nullopt, BatchColumns::Replace);
        throw JobOutcomeUnknown(text);
    }
}

// Nothing left this computer: no listing id, no batch, and no word of success.
std::string record_local_send(const ActiveCatalogLink& link, const PublishSend& send,
                              const marketplace::MarketplaceSubmitResult& answer) {
    record_publish_sync(link, answer.marketplace_code, kSyncLocalOnly,
                        fmt::format("Yerel mod: ürün pazaryerine iletilmedi. {}", answer.message),
                        send.product_id, send.marketplace_id, std::nullopt, std::nullopt, std::nullopt,
                        BatchColumns::Replace);
    return fmt::format("Ürün #{} {} için yerel modda hazırlandı; pazaryerine iletilmedi. {}", send.product_id,
                       answer.marketplace_code, answer.message);
}

// One part's verdict: its status, batch and message, its variants' rows written.
struct PartRecord {
    std::string_view status;
    std::optional<std::string> batch_id;
    bool followed = false;
    std::string message;
};

PartRecord record_sent_part(const ActiveCatalogLink& link, const PublishSend& send, const SentPart& part) {
    const marketplace::MarketplaceSubmitResult& answer = *part.answer;
    PartRecord out{.batch_id = batch_id_of(answer.batch_request_id)};
    // A batch is followed only where the marketplace answers batch queries; elsewhere the
    // send's own answer is all there will be, and it is judged now.
    const bool batch_asked = send.adapter->batch_query(send.account) != marketplace::BatchQuery::Unsupported;
    const SendJudgement judged = judge_publish_send(answer, out.batch_id, batch_asked);
    out.followed = out.batch_id && judged.status == kSyncPending;
    // A fresh send replaces an earlier send's batch, so no check of that batch overwrites it.
    record_sent_variants(link, send.product_id, send.marketplace_id, *part.codes,
                         judged.per_variant ? kSyncPending : judged.status, out.batch_id);
    out.status = judged.status;
    if (judged.per_variant)
        out.status =
            apply_send_outcomes(link, send.product_id, send.marketplace_id, *part.codes, *answer.verdict);
    out.message = judged.message;
    if (out.status == kSyncUnconfirmed && judged.per_variant)
        out.message = fmt::format("{} {}", out.message, kUnjudgedAdvice);
    return out;
}

// The product's status over its parts: any still waiting keeps it waiting; parts that
// differ in their verdict leave it taken in part.
std::string_view combined_status(const std::vector<PartRecord>& parts) {
    std::string_view status = parts.front().status;
    for (const PartRecord& part : parts) {
        if (part.status == kSyncPending) return kSyncPending;
        if (part.status == kSyncUnconfirmed)
            status = kSyncUnconfirmed;
        else if (part.status != status && status != kSyncUnconfirmed)
            status = kSyncPartial;
    }
    return status;
}

// A live send's record: the listing codes, each variant's row, the product's row and the
// first check of its batches (two parts are followed as one, "{update};{create}").
// Answers the product's status and the recorded message.
std::pair<std::string_view, std::string> record_live_send(const ActiveCatalogLink& link,
                                                          const PublishSend& send,
                                                          const PublishAnswers& answers) {
    std::vector<SentPart> sent;
    if (answers.update) sent.push_back({&send.update_codes, &*answers.update});
    sent.push_back({&send.sent_codes, &answers.main});
    {
        std::vector<marketplace::SentVariantCodes> all = send.update_codes;
        all.insert(all.end(), send.sent_codes.begin(), send.sent_codes.end());
        db::Connection connection = link.pool.acquire();
        marketplace::record_sent_listing_codes(connection, send.marketplace_id, send.product_id, all,
                                               !send.listed_before, clock::now_rfc3339());
    }
    std::vector<PartRecord> parts;
    for (const SentPart& part : sent) parts.push_back(record_sent_part(link, send, part));
    std::optional<std::string> batch_id;
    std::vector<std::string> messages;
    bool follow = false;
    for (const PartRecord& part : parts) {
        if (part.batch_id) batch_id = batch_id ? *batch_id + ";" + *part.batch_id : *part.batch_id;
        follow = follow || part.followed;
        messages.push_back(part.message);
    }
    const std::optional<std::string> batch_status =
        !batch_id ? std::nullopt : std::optional<std::string>(follow ? kBatchSubmitted : kBatchUnsupported);
    const std::string_view status = combined_status(parts);
    const std::string message = fmt::format("{}", fmt::join(messages, " ")) + send.code_note;
    record_publish_sync(link, answers.main.marketplace_code, status, message, send.product_id,
                        send.marketplace_id, answers.main.external_product_id, batch_id, batch_status,
                        BatchColumns::Replace);
    if (follow)
        enqueue_batch_check_job(link.pool, kBatchPublish, *batch_id, send.product_id, send.marketplace_id, 1);
    return {status, message};
}

// What the message says of a partly taken product sent again: its refused variants only,
// or the update of its accepted ones beside the create of the refused.
std::string sent_variants_text(const PublishSend& send) {
    if (send.accepted.empty()) return std::string();
    if (send.update_codes.empty())
        return fmt::format(" (yalnız kabul edilmeyen {} varyant)", send.sent_codes.size());
    return fmt::format(
        " (kabul edilen {} varyant güncellendi, kabul edilmeyen {} varyant yeniden oluşturuldu)",
        send.update_codes.size(), send.sent_codes.size());
}

// The job's message of a live send.
std::string live_send_text(const PublishSend& send, const marketplace::MarketplaceSubmitResult& answer,
                           std::string_view status, const std::string& message) {
    const std::string variants = sent_variants_text(send);
    const std::string external = answer.external_product_id
                                     ? fmt::format(" Harici ürün id: {}.", *answer.external_product_id)
                                     : std::string();
    if (status == kSyncFailed || status == kSyncPartial)
        return fmt::format("Ürün #{} {} tarafından {}{}. {}{}", send.product_id, answer.marketplace_code,
                           status == kSyncFailed ? "reddedildi" : "kısmen kabul edildi", variants, message,
                           external);
    return fmt::format("Ürün #{} {} adapterına teslim edildi{}. {}{}", send.product_id,
                       answer.marketplace_code, variants, message, external);
}

}  // namespace

std::string handle_publish_product_job(const AppState& state, const ActiveCatalogLink& link,
                                       const JobRow& job) {
    PublishSend send = prepare_publish_send(state, link, job);
    split_partly_taken(link, send);
    resolve_listing(link, send);
    send.sent_codes = sent_codes_of(send.product);
    const PublishAnswers answers = submit_publish_send(link, send);
    if (!send.live) return record_local_send(link, send, answers.main);
    const auto [status, message] = record_live_send(link, send, answers);
    return live_send_text(send, answers.main, status, message);
}

}  // namespace velmora::jobs
