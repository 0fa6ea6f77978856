/*
 * Works out which copy of a repeated order is stored, why an account's read ended early, and the
 * Turkish message that closes an import. Nothing here touches the database or keeps state between
 * calls: each function works from its arguments alone. finish_import_result belongs at the end of
 * the run, because it reads the counts and the account and order lists already gathered in the
 * result and turns them into one text or an exception. The small helpers above it only shape the
 * names that go into that text.
 */
#include "core/orders/order_import_summary.hpp"

#include <fmt/format.h>

#include <unordered_map>

#include "platform/clock.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::orders {

namespace {

// Caps the names, not the count, for skipped and kept orders alike: with 7 skipped orders the
// message says 7, names the first five and ends with ", …".
constexpr std::size_t kSkippedNamed = 5;

// "Marketplace id, …" of the first few orders named.
template <typename Order>
std::string named_orders(const std::vector<Order>& orders) {
    std::string named;
    for (std::size_t i = 0; i < orders.size() && i < kSkippedNamed; ++i) {
        if (i > 0) named += ", ";
        const auto& order = orders[i];
        // Trimming only decides whether the id is blank; an id that has text is printed untrimmed,
        // as it was received.
        named += fmt::format("{} {}", order.marketplace_name,
                             text::trim(order.marketplace_order_id).empty() ? std::string("(id yok)")
                                                                            : order.marketplace_order_id);
    }
    if (orders.size() > kSkippedNamed) named += ", …";
    return named;
}

// Starts with a space because it is appended to a finished sentence, and expects a list that is
// not empty, which its caller checks.
std::string skipped_summary(const std::vector<SkippedMarketplaceOrder>& skipped) {
    return fmt::format(" Okunamayan, kalemsiz veya id'siz {} sipariş atlandı: {}.", skipped.size(),
                       named_orders(skipped));
}

// Names every account without a cap and leaves out reasons; account_notes is the variant that
// prints them.
template <typename Note>
std::string account_names(const std::vector<Note>& notes) {
    std::string text;
    for (const auto& note : notes) {
        if (!text.empty()) text += ", ";
        text += fmt::format("{} - {}", note.marketplace_name, note.account_name);
    }
    return text;
}

// Whether `later` (listed after `earlier`) is the copy to keep of an order listed twice:
// the one the marketplace changed last when both copies say when, else the later one.
bool newer_copy(const marketplace::NormalizedMarketplaceOrder& later,
                const marketplace::NormalizedMarketplaceOrder& earlier) {
    clock::TimePoint later_time;
    clock::TimePoint earlier_time;
    // Both times must be present and parse; if either is missing or malformed, list order decides.
    // Equal times also favour the later copy, hence >= rather than >.
    if (later.last_modified_at && earlier.last_modified_at &&
        clock::parse_rfc3339(*later.last_modified_at, later_time) &&
        clock::parse_rfc3339(*earlier.last_modified_at, earlier_time))
        return later_time >= earlier_time;
    return true;
}

}  // namespace

// Returns one flag per order, in the order of the input. For ids A, B, A the flags are false,
// true, true when the second A wins, and true, true, false when its change time is older than the
// first one's.
std::vector<bool> kept_copies(const marketplace::OrderList& orders) {
    // The keys are views into the ids held by `orders`, so the list must not change while this map
    // is in use.
    std::unordered_map<std::string_view, std::size_t> chosen;
    for (std::size_t index = 0; index < orders.size(); ++index) {
        const auto [found, inserted] = chosen.try_emplace(orders[index].marketplace_order_id, index);
        // A further copy is compared with the current winner, not with the first one seen, so
        // three or more copies still leave a single index.
        if (!inserted && newer_copy(orders[index], orders[found->second])) found->second = index;
    }
    std::vector<bool> kept(orders.size(), false);
    for (const auto& [id, index] : chosen) kept[index] = true;
    return kept;
}

// Reports a single reason even if several hold: a failed page first, then a stop, then the limit.
// `limit` is used only in the last text, and nullopt means none of the three was set.
std::optional<std::string> unfinished_read_reason(const marketplace::OrderPagesRead& read,
                                                  std::int64_t limit) {
    if (read.failed_page)
        return fmt::format(
            "{}. sayfa okunamadı ({}); önceki sayfalardan {} sipariş okundu, kalanlar bir sonraki içe "
            "aktarmada okunacak",
            *read.failed_page, read.failure, read.orders.size());
    if (read.stop_reason)
        return fmt::format(
            "okuma durduruldu: {}; {} sipariş okundu, kalanlar bir sonraki içe aktarmada okunacak",
            *read.stop_reason, read.orders.size());
    if (read.more_waiting)
        return fmt::format(
            "hesap başına {} sipariş sınırına ulaşıldı; {} sipariş okundu, pazaryerinde okunmayı bekleyen "
            "siparişler var (sınırı artırıp yeniden içe aktarın)",
            limit, read.orders.size());
    return std::nullopt;
}

std::string account_notes(const std::vector<OrderImportAccountNote>& notes) {
    std::string text;
    for (const auto& note : notes) {
        if (!text.empty()) text += "; ";
        text += fmt::format("{} - {}: {}", note.marketplace_name, note.account_name, note.reason);
    }
    return text;
}

// Must run after the result's lists and counts are filled, since later additions would not reach
// the message. `repeated` is only reported here; it does not alter the order count.
void finish_import_result(OrderImportResult& result, std::size_t accounts, const std::vector<KeptOrder>& kept,
                          std::uint64_t repeated) {
    // Set ahead of the checks below, so the count is right for an import without accounts too.
    result.skipped_order_count = result.skipped_orders.size();
    // The import fails only when no account could be read at all.
    if (accounts != 0 && result.failed_accounts.size() == accounts)
        throw Error(fmt::format("Hiçbir pazaryeri hesabının siparişleri okunamadı: {}.",
                                account_notes(result.failed_accounts)));
    // Handled apart from the failure check, whose `accounts != 0` keeps zero failures out of zero
    // accounts from being thrown as a total failure. With 3 accounts, 2 failures still give a
    // message and 3 throw.
    if (accounts == 0) {
        result.message = "Sipariş importu için aktif pazaryeri hesabı yok.";
    } else {
        result.message = fmt::format("{} aktif pazaryeri hesabından {} sipariş ve {} kalem içeri alındı.",
                                     accounts, result.order_count, result.item_count);
        // Each further sentence is added only when its list has entries and brings its own leading
        // space, so an import with nothing to report keeps just the first sentence.
        if (!result.skipped_orders.empty()) result.message += skipped_summary(result.skipped_orders);
        if (!kept.empty())
            result.message += fmt::format(
                " Fatura kesildikten sonra değişen {} sipariş fatura kesildiği haliyle korundu: {}.",
                kept.size(), named_orders(kept));
        if (!result.unfinished_accounts.empty())
            result.message +=
                fmt::format(" Okuması yarıda kalan {} hesap: {}.", result.unfinished_accounts.size(),
                            account_notes(result.unfinished_accounts));
        if (!result.failed_accounts.empty())
            result.message += fmt::format(" Okunamayan {} hesap: {}.", result.failed_accounts.size(),
                                          account_notes(result.failed_accounts));
        // When each may be read again travels in `held_until`; the interface says it.
        if (!result.held_accounts.empty())
            result.message += fmt::format(" Pazaryerinin isteğiyle bekletilen {} hesap: {}.",
                                          result.held_accounts.size(), account_names(result.held_accounts));
        if (!result.demo_accounts.empty())
            result.message += fmt::format(
                " Sipariş modu yerel olan {} hesap yalnızca demo veri üretti; demo siparişler kaydedilmedi: "
                "{}.",
                result.demo_accounts.size(), account_names(result.demo_accounts));
        if (repeated > 0)
            result.message +=
                fmt::format(" Sayfalarda tekrar gelen {} sipariş bir kez kaydedildi.", repeated);
    }
}

}  // namespace velmora::orders
