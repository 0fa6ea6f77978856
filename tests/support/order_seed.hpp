/*
 * Seeds the rows an invoice test starts from and reads back what the tested code left in them.
 * Tests adjust the field structs, whose defaults describe one consistent order, and pass them to
 * order() and line(), or to ready_order() for both at once. The order's id then leads to
 * issued_invoice(), which also marks the order as issued. Each writing helper runs its statements
 * directly on the pool, without a transaction around them.
 */
#pragma once
// Orders, lines, invoices and marketplace accounts for invoice tests, written straight
// into a profile database (the seeded marketplaces are 1 trendyol, 2 pazarama, 3 opencart).

#include <cstdint>
#include <optional>
#include <string>

#include "core/database/connection.hpp"

namespace velmora::testing {

// Kept as text because it is bound directly to the timestamp columns; it is the same moment as
// ImportFixture::kStart.
inline constexpr const char* kOrderSeedTime = "2026-03-01T10:00:00+00:00";

//! An order that holds everything an invoice needs, unless a test changes a field.
struct OrderFields {
    // Change this together with marketplace_code: order() writes both as given and looks neither
    // up. An order for marketplace 1 needs the code "trendyol" as well.
    std::int64_t marketplace_id = 3;
    std::string marketplace_code = "opencart";
    std::string marketplace_order_id = "M-1";
    std::optional<std::string> buyer_name = "Ayşe Yılmaz";
    std::optional<std::string> shipping_address = "Kadıköy, İstanbul";
    std::optional<std::string> billing_address;
    std::string currency = "TRY";
    // Matches one default line of 1 × 150. The tax order() writes is a fixed 25, which is the 20%
    // contained in 150: 150 / 1.2 = 125, and 150 - 125 = 25.
    double gross_total = 150.0;
    std::optional<std::string> ordered_at;
    std::string invoice_status = "pending";
    std::string updated_at = kOrderSeedTime;
    //! The marketplace's own order status.
    std::string status = "Created";
};

struct LineFields {
    std::string product_name = "Kazak";
    std::int64_t quantity = 1;
    double unit_price = 150.0;
    // Not computed from the quantity and unit price. A test that sets quantity to 2 at 150 has to
    // set this to 300 itself if the line is to add up.
    double line_total = 150.0;
    std::optional<double> tax_rate = 20.0;
};

struct OrderSeed {
    // Only a reference, so the pool has to outlive the seed object.
    const db::Pool& pool;

    std::int64_t order(const OrderFields& o = {}) const {
        // The marketplace order id is bound twice, the second time to build the order number:
        // "M-1" gives "N-M-1". The tax number, e-mail and tax total are the same for every order,
        // so changing gross_total does not change the tax.
        pool.execute(R"sql(
            INSERT INTO marketplace_orders (marketplace_id, marketplace_code, marketplace_order_id, order_number,
                status, buyer_name, buyer_tax_number, buyer_email, shipping_address, billing_address, currency,
                gross_total, tax_total, invoice_status, ordered_at, created_at, updated_at)
            VALUES (?, ?, ?, 'N-' || ?, ?, ?, '11111111111', 'a@b.c', ?, ?, ?, ?, 25, ?, ?, ?, ?)
        )sql",
                     o.marketplace_id, o.marketplace_code, o.marketplace_order_id, o.marketplace_order_id,
                     o.status, o.buyer_name, o.shipping_address, o.billing_address, o.currency, o.gross_total,
                     o.invoice_status, o.ordered_at, kOrderSeedTime, o.updated_at);
        return pool.query_int64(R"sql(SELECT MAX(id) FROM marketplace_orders)sql");
    }

    void line(std::int64_t order_id, const LineFields& l = {}) const {
        // The SKU is stored with a space on each side, so code that reads it meets untrimmed text.
        // The line id, barcode and tax amount are fixed too, whatever the fields say.
        pool.execute(R"sql(
            INSERT INTO marketplace_order_items (order_id, marketplace_line_id, sku, barcode, product_name, quantity,
                unit_price, tax_rate, tax_amount, line_total, created_at)
            VALUES (?, 'L-1', ' SKU-1 ', '869', ?, ?, ?, ?, 25, ?, ?)
        )sql",
                     order_id, l.product_name, l.quantity, l.unit_price, l.tax_rate, l.line_total,
                     kOrderSeedTime);
    }

    //! An order with one valid line.
    std::int64_t ready_order(OrderFields o = {}) const {
        // The line keeps its defaults whatever `o` holds: an order with gross_total 300 still gets
        // a single line of 150. Use order() and line() separately when the totals must agree.
        const std::int64_t id = order(o);
        line(id);
        return id;
    }

    //! An issued invoice of `order_id`, as issuing leaves it; answers its id.
    std::int64_t issued_invoice(std::int64_t order_id, std::optional<std::string> number = "INV-1",
                                std::optional<std::string> url = "https://fatura.example/1",
                                std::optional<std::string> submission = "not_submitted",
                                const std::string& status = "issued") const {
        // The status is bound between number and url, following the columns and not the
        // parameters.
        pool.execute(R"sql(
            INSERT INTO invoices (order_id, provider_code, invoice_type, invoice_number, status, document_url,
                marketplace_submission_status, issued_at, created_at, updated_at)
            VALUES (?, 'mock_provider', 'e_arsiv', ?, ?, ?, ?, ?, ?, ?)
        )sql",
                     order_id, number, status, url, submission, kOrderSeedTime, kOrderSeedTime,
                     kOrderSeedTime);
        // The order carries its own copy of the invoice state, so it is updated as well. It
        // becomes 'issued' even when `status` gives the invoice another state.
        pool.execute(R"sql(UPDATE marketplace_orders SET invoice_status = 'issued' WHERE id = ?)sql",
                     order_id);
        return pool.query_int64(R"sql(SELECT MAX(id) FROM invoices)sql");
    }

    //! An active account of the marketplace with these settings and credentials texts.
    std::int64_t account(std::int64_t marketplace_id, const std::string& settings,
                         std::optional<std::string> credentials = std::nullopt,
                         const std::string& updated_at = kOrderSeedTime) const {
        // Settings and credentials are written as passed, with no parsing. created_at stays at the
        // seed time, so passing updated_at changes just that column.
        pool.execute(R"sql(
            INSERT INTO marketplace_accounts (marketplace_id, name, credentials_encrypted, settings, is_active,
                created_at, updated_at)
            VALUES (?, 'Hesap', ?, ?, 1, ?, ?)
        )sql",
                     marketplace_id, credentials, settings, kOrderSeedTime, updated_at);
        return pool.query_int64(R"sql(SELECT MAX(id) FROM marketplace_accounts)sql");
    }

    // The statement needs exactly one placeholder, for the id. A missing row and a NULL column
    // give different marks.
    std::string text(const std::string& sql, std::int64_t id) const {
        db::Connection connection = pool.acquire();
        db::Statement stmt = connection.prepare(sql);
        stmt.bind_all(id);
        if (!stmt.step()) return "<no row>";
        return stmt.column_optional_text(0).value_or("<null>");
    }
    std::string invoice(const std::string& column, std::int64_t id) const {
        // The column name becomes part of the SQL, since a placeholder can stand for a value but
        // not for a column.
        return text("SELECT " + column + " FROM invoices WHERE id = ?", id);
    }
    std::string order_status(std::int64_t order_id) const {
        return text("SELECT invoice_status FROM marketplace_orders WHERE id = ?", order_id);
    }
};

}  // namespace velmora::testing
