// The seller's request to read Trendyol's word again on products that wait for it.

#include "commands/publication/publication.hpp"
#include "core/jobs/approval_reads.hpp"
#include "core/jobs/job_table.hpp"
#include "core/jobs/publish_sync.hpp"
#include "core/marketplaces/marketplace_accounts.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"

namespace velmora {

// Only queues the reads and answers the job's row. The checks run from the request itself to the
// database, so a job is queued only when some product waits for approval.
JobRow refresh_trendyol_approvals(const AppState& state, const RefreshTrendyolApprovalsRequest& request) {
    if (request.account_id < 1) throw Error("Onay durumlarını yenilemek için Trendyol hesabı seçilmeli.");
    // An absent list means every waiting product, an empty one is an error: a selection that came
    // out empty must not turn into a refresh of everything.
    if (request.product_ids && request.product_ids->empty())
        throw Error("Onay durumu yenilenecek ürün seçilmedi.");
    // 500 products pass, 501 are refused.
    if (request.product_ids && request.product_ids->size() > 500)
        throw Error("Bir seferde en fazla 500 ürünün onay durumu yenilenebilir.");
    const ActiveCatalogLink link = state.active_catalog_link();
    jobs::ensure_sync_rows_owned(link);
    MarketplaceAccountContext account;
    {
        db::Connection connection = link.pool.acquire();
        account = marketplace::load_marketplace_account(connection, request.account_id);
    }
    if (account.marketplace_code != "trendyol")
        throw Error("Onay durumları yalnız Trendyol hesaplarında yenilenir.");
    // Refused here, since a job with nothing to read would look like a successful refresh.
    if (jobs::count_waiting_approvals(link.pool, account.marketplace_id, request.product_ids) == 0)
        throw Error(request.product_ids ? "Seçilen ürünlerin hiçbiri Trendyol onayı beklemiyor."
                                        : "Trendyol onayı bekleyen ürün yok.");
    // The last argument is true only when no list was given, which marks the request as one for
    // all waiting products.
    const std::int64_t job = jobs::queue_trendyol_approval_reads(
        link.pool, account.marketplace_id, clock::now(), request.product_ids, !request.product_ids);
    return jobs::get_job(link.pool, job);
}

}  // namespace velmora
