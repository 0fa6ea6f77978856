#pragma once
// Scripts a FakeMarketplace whose order list pages the ways seller APIs do beyond page
// numbers: by an HTTP Link header only (rel="next", RFC 8288), by a has-next flag and an
// end cursor under `pageInfo` (asked back as "?after="), by answering every page number
// with the same page under a page count of a million, and by an offset read whose total
// shrinks after the first page. Orders are "{prefix}{n}", one line of 10 each.

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "fakes/fake_marketplace.hpp"

namespace velmora::testing {

enum class OrderPaging { link_header, page_info_cursor, repeated_page, shrinking_total };

struct PagedOrders {
    std::string path = "/orders";
    OrderPaging paging = OrderPaging::link_header;
    int orders = 35;
    int per_page = 10;
    std::string prefix = "P";
};

inline nlohmann::json paged_orders_slice(const PagedOrders& form, int from, int count) {
    nlohmann::json list = nlohmann::json::array();
    for (int n = from; n < std::min(from + count, form.orders); ++n)
        list.push_back({{"id", fmt::format("{}{}", form.prefix, n)},
                        {"buyerName", "Ayşe"},
                        {"shippingAddress", "Kadıköy"},
                        {"items", {{{"productName", "Kupa"}, {"quantity", 1}, {"price", 10}}}}});
    return list;
}

inline void script_paged_orders(FakeMarketplace& fake, PagedOrders form) {
    fake.on("GET", form.path, [form](const RecordedRequest& request) {
        const int per = form.per_page;
        switch (form.paging) {
            case OrderPaging::link_header: {
                const int page = request.param("page").empty() ? 1 : std::stoi(request.param("page"));
                FakeAnswer answer(
                    nlohmann::json{{"orders", paged_orders_slice(form, (page - 1) * per, per)}}.dump());
                if (page * per < form.orders)
                    answer.headers.emplace_back(
                        "Link", fmt::format("<{}?page={}>; rel=\"next\", <{}?page=1>; rel=\"first\"",
                                            form.path, page + 1, form.path));
                return answer;
            }
            case OrderPaging::page_info_cursor: {
                const std::string after = request.param("after");
                const int from = after.empty() ? 0 : std::stoi(after.substr(1));
                const bool more = from + per < form.orders;
                return FakeAnswer(nlohmann::json{
                    {"data",
                     {{"items", paged_orders_slice(form, from, per)},
                      {"pageInfo", {{"hasNextPage", more}, {"endCursor", fmt::format("c{}", from + per)}}}}}}
                                      .dump());
            }
            case OrderPaging::repeated_page:
                return FakeAnswer(nlohmann::json{
                    {"orders", paged_orders_slice(form, 0, per)}, {"page", 1}, {"totalPages", 1'000'000}}
                                      .dump());
            case OrderPaging::shrinking_total: {
                const int offset = request.param("offset").empty() ? 0 : std::stoi(request.param("offset"));
                const int total = offset == 0 ? form.orders : form.orders - 5;
                return FakeAnswer(
                    nlohmann::json{{"orders", paged_orders_slice(form, offset, offset >= total ? 0 : per)},
                                   {"meta", {{"offset", offset}, {"limit", per}, {"total", total}}}}
                        .dump());
            }
        }
        return FakeAnswer("{}", 500);
    });
}

}  // namespace velmora::testing
