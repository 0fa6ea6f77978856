#pragma once
// E-invoice providers, chosen by the provider code stored on an invoice:
//
//   std::unique_ptr<InvoiceProvider> provider = invoice_provider_for_code(row.provider_code);
//   InvoiceIssueResult issued = provider->issue(std::move(request));
//
// `mock_provider` (also for an absent or blank code) issues locally from the invoice id and
// the issue time. `efinans` and `logo` build and check the provider-neutral payload (and
// the eFinans request) and then refuse: their adapters do not exist yet. No provider reads
// an account's settings or credentials, talks to a network or keeps state. Failures throw
// velmora::Error with the text the user sees.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/rows/invoice_rows.hpp"

namespace velmora::invoices {

inline constexpr std::string_view kMockProvider = "mock_provider";
inline constexpr std::string_view kEfinans = "efinans";
inline constexpr std::string_view kLogo = "logo";

//! An invoice with its order's figures and lines, handed to a provider.
struct InvoiceIssueRequest : OrderInvoiceFigures {
    std::int64_t invoice_id = 0;
    std::int64_t order_id = 0;
    std::string invoice_type;
    std::string marketplace_order_id;
    std::string issued_at;
    std::vector<InvoiceLineRow> lines;
};

//! What a provider answers for an issued invoice.
struct InvoiceIssueResult {
    std::string provider_code;
    std::string invoice_number;
    std::string document_url;
    std::string status;
};

struct InvoicePayloadLine {
    std::optional<double> tax_rate;
    std::string product_name;
    std::optional<std::string> marketplace_line_id;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::int64_t quantity = 0;
    double unit_price = 0.0;
    double tax_amount = 0.0;
    //! The net amount; the line's gross is it and `discount_amount` together.
    double line_total = 0.0;
    double discount_amount = 0.0;
};

//! The provider-neutral, checked form of an invoice; texts trimmed, blank optionals absent.
struct InvoicePayload {
    std::string marketplace_order_id;
    std::string invoice_type;
    std::string buyer_name;
    std::string invoice_address;
    std::optional<std::string> buyer_tax_number;
    std::optional<std::string> buyer_email;
    std::optional<std::string> buyer_phone;
    std::optional<std::string> shipping_address;
    std::string currency;
    double gross_total = 0.0;
    double tax_total = 0.0;
    double discount_total = 0.0;
    std::string issued_at;
    std::vector<InvoicePayloadLine> lines;
    std::optional<std::string> order_number;
    std::int64_t invoice_id = 0;
    std::int64_t order_id = 0;
};

struct EfinansInvoiceLine {
    std::string product_name;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::int64_t line_number = 0;
    std::int64_t quantity = 0;
    double unit_price = 0.0;
    double tax_rate = 0.0;
    double tax_amount = 0.0;
    double line_total = 0.0;
    double discount_amount = 0.0;
};

//! The request the eFinans provider would send.
struct EfinansInvoiceRequest {
    std::string document_number;
    std::string document_type;
    std::string invoice_type;
    std::string issue_date;
    std::string currency;
    std::string marketplace_order_id;
    std::string buyer_name;
    std::string invoice_address;
    std::optional<std::string> buyer_tax_number;
    std::optional<std::string> buyer_email;
    std::optional<std::string> buyer_phone;
    std::optional<std::string> shipping_address;
    std::vector<EfinansInvoiceLine> lines;
    std::optional<std::string> order_number;
    double gross_total = 0.0;
    double tax_total = 0.0;
    double discount_total = 0.0;
    double payable_total = 0.0;
};

class InvoiceProvider {
public:
    virtual ~InvoiceProvider() = default;
    virtual std::string code() const = 0;
    //! Issues the invoice, or throws the provider's refusal.
    virtual InvoiceIssueResult issue(InvoiceIssueRequest request) const = 0;
};

//! Issues at once: "QN-<yyyymmdd>-<invoice id>" and "quorrin://invoices/<invoice id>".
class MockInvoiceProvider final : public InvoiceProvider {
public:
    std::string code() const override;
    InvoiceIssueResult issue(InvoiceIssueRequest request) const override;
};

//! A provider whose adapter is not there yet: checks the request, then refuses.
class ExternalInvoiceProvider final : public InvoiceProvider {
public:
    explicit ExternalInvoiceProvider(std::string code) : code_(std::move(code)) {}
    std::string code() const override;
    InvoiceIssueResult issue(InvoiceIssueRequest request) const override;

private:
    std::string code_;
};

//! The provider of a code, trimmed; absent or blank is the mock provider. Throws
//! "Fatura sağlayıcı desteklenmiyor: {}" for any other code (letter case counts).
std::unique_ptr<InvoiceProvider> invoice_provider_for_code(const std::optional<std::string>& code);

InvoicePayload build_invoice_payload(const InvoiceIssueRequest& request);
InvoicePayloadLine build_invoice_payload_line(const InvoiceLineRow& line);
EfinansInvoiceRequest build_efinans_request(const InvoicePayload& payload);

}  // namespace velmora::invoices
