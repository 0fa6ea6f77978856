#include "core/invoices/invoice_providers.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "support/error_of.hpp"

namespace velmora::invoices {
namespace {

using testing::error_of;

InvoiceLineRow good_line() {
    return {.marketplace_line_id = " L-1 ",
            .sku = "  ",
            .barcode = "869",
            .product_name = " Kazak ",
            .quantity = 2,
            .unit_price = 50,
            .tax_rate = std::nullopt,
            .tax_amount = 10,
            .line_total = 100};
}

InvoiceIssueRequest good_request() {
    InvoiceIssueRequest request;
    request.invoice_id = 42;
    request.order_id = 7;
    request.invoice_type = " e_arsiv ";
    request.marketplace_order_id = " M-1 ";
    request.currency = "TRY";
    request.order_number = "  ";
    request.buyer_name = " Ayşe ";
    request.buyer_email = " a@b.c ";
    request.shipping_address = " Kadıköy ";
    request.gross_total = 100;
    request.tax_total = 10;
    request.discount_total = 15;
    request.issued_at = "2026-03-01T10:00:00+00:00";
    request.lines = {good_line()};
    return request;
}

TEST(InvoiceProviders, CodesSelectTheirProviderAndOthersAreRefused) {
    for (std::optional<std::string> code :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("   "),
          std::optional<std::string>("mock_provider")})
        EXPECT_EQ(invoice_provider_for_code(code)->code(), "mock_provider");
    EXPECT_EQ(invoice_provider_for_code(" efinans ")->code(), "efinans");
    EXPECT_EQ(invoice_provider_for_code("logo")->code(), "logo");
    EXPECT_EQ(error_of([] { invoice_provider_for_code(" EFINANS "); }),
              "Fatura sağlayıcı desteklenmiyor: EFINANS");
}

TEST(InvoiceProviders, TheMockIssuesFromTheIdAndTheDateAndChecksNothingElse) {
    InvoiceIssueRequest request = good_request();
    request.buyer_name.reset();
    request.lines.clear();
    const InvoiceIssueResult issued = MockInvoiceProvider().issue(request);
    EXPECT_EQ(issued.provider_code, "mock_provider");
    EXPECT_EQ(issued.invoice_number, "QN-20260301-42");
    EXPECT_EQ(issued.document_url, "quorrin://invoices/42");
    EXPECT_EQ(issued.status, "issued");

    request.issued_at = "2026-03-01";
    EXPECT_EQ(MockInvoiceProvider().issue(request).invoice_number, "QN-20260301-42");
    request.invoice_id = 0;
    EXPECT_EQ(error_of([&] { MockInvoiceProvider().issue(request); }), "Fatura id geçersiz.");
    request.invoice_id = 1;
    request.order_id = 0;
    EXPECT_EQ(error_of([&] { MockInvoiceProvider().issue(request); }), "Sipariş id geçersiz.");
}

TEST(InvoiceProviders, PayloadChecksComeInOrder) {
    struct Case {
        const char* name;
        std::function<void(InvoiceIssueRequest&)> change;
        const char* error;
    };
    const Case cases[] = {
        {"blank buyer", [](auto& r) { r.buyer_name = " \t"; }, "Fatura payload alanı eksik: alıcı adı"},
        {"blank billing wins over shipping", [](auto& r) { r.billing_address = "  "; },
         "Fatura payload alanı eksik: fatura veya teslimat adresi"},
        {"no address", [](auto& r) { r.shipping_address.reset(); },
         "Fatura payload alanı eksik: fatura veya teslimat adresi"},
        {"currency", [](auto& r) { r.currency = " "; }, "Fatura payload alanı eksik: para birimi"},
        {"order key", [](auto& r) { r.marketplace_order_id = ""; },
         "Fatura payload alanı eksik: pazaryeri sipariş id"},
        {"type", [](auto& r) { r.invoice_type = " "; }, "Fatura payload alanı eksik: fatura tipi"},
        {"invoice id", [](auto& r) { r.invoice_id = 0; }, "Fatura payload alanı geçersiz: fatura id"},
        {"order id", [](auto& r) { r.order_id = -1; }, "Fatura payload alanı geçersiz: sipariş id"},
        {"total", [](auto& r) { r.gross_total = 0; },
         "Fatura payload alanı geçersiz: pozitif sipariş tutarı"},
        {"no lines", [](auto& r) { r.lines.clear(); }, "Fatura payload alanı eksik: fatura kalemi"},
        {"first bad line wins",
         [](auto& r) {
             r.lines[0].quantity = 0;
             r.lines.push_back(good_line());
             r.lines[1].product_name = " ";
         },
         "Fatura payload alanı geçersiz: kalem adedi"},
        {"line name", [](auto& r) { r.lines[0].product_name = " "; },
         "Fatura payload alanı eksik: kalem ürün adı"},
        {"line price", [](auto& r) { r.lines[0].unit_price = 0; },
         "Fatura payload alanı geçersiz: kalem birim fiyatı"},
        {"line total", [](auto& r) { r.lines[0].line_total = -1; },
         "Fatura payload alanı geçersiz: kalem satır toplamı"},
    };
    for (const Case& c : cases) {
        InvoiceIssueRequest request = good_request();
        c.change(request);
        EXPECT_EQ(error_of([&] { build_invoice_payload(request); }), c.error) << c.name;
        // The external providers refuse with the same check.
        EXPECT_EQ(error_of([&] { ExternalInvoiceProvider("logo").issue(request); }), c.error) << c.name;
    }
}

TEST(InvoiceProviders, ThePayloadTrimsAndTheEfinansRequestNumbersItsLines) {
    InvoiceIssueRequest request = good_request();
    request.billing_address = " Fatura adresi ";
    request.lines.push_back(good_line());
    request.lines[1].tax_rate = 8;
    const InvoicePayload payload = build_invoice_payload(request);
    EXPECT_EQ(payload.buyer_name, "Ayşe");
    EXPECT_EQ(payload.invoice_address, "Fatura adresi");
    EXPECT_EQ(payload.shipping_address, "Kadıköy");
    EXPECT_EQ(payload.order_number, std::nullopt);
    EXPECT_EQ(payload.lines[0].sku, std::nullopt);
    EXPECT_EQ(payload.lines[0].marketplace_line_id, "L-1");

    const EfinansInvoiceRequest efinans = build_efinans_request(payload);
    EXPECT_EQ(efinans.document_number, "QN-42");
    EXPECT_EQ(efinans.document_type, "E_ARSIV");
    EXPECT_EQ(efinans.issue_date, "2026-03-01");
    EXPECT_EQ(efinans.payable_total, 85);
    ASSERT_EQ(efinans.lines.size(), 2u);
    EXPECT_EQ(efinans.lines[0].line_number, 1);
    EXPECT_EQ(efinans.lines[0].tax_rate, 0);
    EXPECT_EQ(efinans.lines[1].line_number, 2);
    EXPECT_EQ(efinans.lines[1].tax_rate, 8);

    for (const char* type : {"e_fatura", " e_fatura ", "E_FATURA", "e_arsiv"}) {
        request.invoice_type = type;
        const bool fatura = std::string_view(type).find("e_fatura") != std::string_view::npos;
        EXPECT_EQ(build_efinans_request(build_invoice_payload(request)).document_type,
                  fatura ? "E_FATURA" : "E_ARSIV")
            << type;
    }
}

TEST(InvoiceProviders, ExternalProvidersCheckThenRefuseAsNotAvailable) {
    InvoiceIssueRequest request = good_request();
    EXPECT_EQ(error_of([&] { ExternalInvoiceProvider("logo").issue(request); }),
              "logo fatura sağlayıcı adapter'ı henüz uygulanmadı.");
    EXPECT_EQ(error_of([&] { ExternalInvoiceProvider("efinans").issue(request); }),
              "efinans fatura sağlayıcı adapter'ı henüz uygulanmadı.");
    // Only eFinans needs an issue date.
    for (const char* time : {"", "T10:00:00", "  T"}) {
        request.issued_at = time;
        EXPECT_EQ(error_of([&] { ExternalInvoiceProvider("efinans").issue(request); }),
                  "eFinans request alanı eksik: düzenleme tarihi")
            << time;
        EXPECT_EQ(error_of([&] { ExternalInvoiceProvider("logo").issue(request); }),
                  "logo fatura sağlayıcı adapter'ı henüz uygulanmadı.");
    }
}

}  // namespace
}  // namespace velmora::invoices
