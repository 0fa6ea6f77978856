/*
 * Maps a stored provider code to a provider object and turns an issue request into either a
 * locally made result or a refusal. The mock provider answers straight from the ids and the issue
 * time. The external one first runs the request through build_invoice_payload and, for eFinans,
 * through build_efinans_request, so a faulty order is reported by its field before the closing
 * refusal is thrown. Checks run in a fixed order and the first failure throws, so the user sees
 * one fault at a time. Nothing is kept between calls.
 */
#include "core/invoices/invoice_providers.hpp"

#include <fmt/format.h>

#include "core/marketplaces/order_amounts.hpp"
#include "core/text_utils.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::invoices {

namespace {

bool blank_text(std::string_view value) { return text::trim(value).empty(); }
bool blank(const std::optional<std::string>& value) { return !value || blank_text(*value); }

std::string trimmed(std::string_view value) { return std::string(text::trim(value)); }

// Marked noreturn because callers carry on as if the field were there: build_invoice_payload
// dereferences the buyer name and the address after this check alone.
[[noreturn]] void missing(std::string_view label) {
    throw Error(fmt::format("Fatura payload alanı eksik: {}", label));
}

// The part of an issue time before its first "T"; the whole text when it has none.
std::string_view date_part(std::string_view issued_at) { return issued_at.substr(0, issued_at.find('T')); }

}  // namespace

std::string MockInvoiceProvider::code() const { return std::string(kMockProvider); }

InvoiceIssueResult MockInvoiceProvider::issue(InvoiceIssueRequest request) const {
    if (request.invoice_id < 1) throw Error("Fatura id geçersiz.");
    if (request.order_id < 1) throw Error("Sipariş id geçersiz.");
    std::string digits;
    // Drops the dashes of the date and nothing else: "2024-03-05T10:15:00Z" for invoice 42 gives
    // the digits "20240305" and the number "QN-20240305-42". The invoice id at the end keeps two
    // invoices of one day apart.
    for (char c : date_part(request.issued_at))
        if (c != '-') digits.push_back(c);
    return {.provider_code = std::string(kMockProvider),
            .invoice_number = fmt::format("QN-{}-{}", digits, request.invoice_id),
            .document_url = fmt::format("quorrin://invoices/{}", request.invoice_id),
            .status = "issued"};
}

std::string ExternalInvoiceProvider::code() const { return code_; }

InvoiceIssueResult ExternalInvoiceProvider::issue(InvoiceIssueRequest request) const {
    const InvoicePayload payload = build_invoice_payload(request);
    // The eFinans request is built for its checks only; nothing sends it yet.
    if (code_ == kEfinans) (void)build_efinans_request(payload);
    throw Error(fmt::format("{} fatura sağlayıcı adapter'ı henüz uygulanmadı.", code_));
}

std::unique_ptr<InvoiceProvider> invoice_provider_for_code(const std::optional<std::string>& code) {
    // The view points into `code`, so the external provider gets its own string. " efinans "
    // matches after trimming, while "Efinans" falls through to the refusal.
    const std::string_view wanted = code ? text::trim(*code) : std::string_view();
    if (wanted.empty() || wanted == kMockProvider) return std::make_unique<MockInvoiceProvider>();
    if (wanted == kLogo || wanted == kEfinans)
        return std::make_unique<ExternalInvoiceProvider>(std::string(wanted));
    throw Error(fmt::format("Fatura sağlayıcı desteklenmiyor: {}", wanted));
}

InvoicePayloadLine build_invoice_payload_line(const InvoiceLineRow& line) {
    if (blank_text(line.product_name)) missing("kalem ürün adı");
    if (line.quantity < 1) throw Error("Fatura payload alanı geçersiz: kalem adedi");
    // Written as !(x > 0) rather than x <= 0 so that NaN, for which both comparisons are false, is
    // refused along with zero and negative amounts.
    if (!(line.unit_price > 0)) throw Error("Fatura payload alanı geçersiz: kalem birim fiyatı");
    if (!(line.line_total > 0)) throw Error("Fatura payload alanı geçersiz: kalem satır toplamı");
    // The tax rate, tax amount and discount are carried over as they stand; an absent rate stays
    // absent here and becomes 0.0 in build_efinans_request.
    return {.tax_rate = line.tax_rate,
            .product_name = trimmed(line.product_name),
            .marketplace_line_id = non_empty_trimmed_text(line.marketplace_line_id),
            .sku = non_empty_trimmed_text(line.sku),
            .barcode = non_empty_trimmed_text(line.barcode),
            .quantity = line.quantity,
            .unit_price = line.unit_price,
            .tax_amount = line.tax_amount,
            .line_total = line.line_total,
            .discount_amount = line.discount_amount};
}

InvoicePayload build_invoice_payload(const InvoiceIssueRequest& request) {
    if (blank(request.buyer_name)) missing("alıcı adı");
    // A billing address that is present wins, even when it is blank.
    const std::optional<std::string>& address =
        request.billing_address ? request.billing_address : request.shipping_address;
    if (blank(address)) missing("fatura veya teslimat adresi");
    if (blank_text(request.currency)) missing("para birimi");
    if (blank_text(request.marketplace_order_id)) missing("pazaryeri sipariş id");
    if (blank_text(request.invoice_type)) missing("fatura tipi");
    if (request.invoice_id < 1) throw Error("Fatura payload alanı geçersiz: fatura id");
    if (request.order_id < 1) throw Error("Fatura payload alanı geçersiz: sipariş id");
    if (!(request.gross_total > 0)) throw Error("Fatura payload alanı geçersiz: pozitif sipariş tutarı");
    if (request.lines.empty()) missing("fatura kalemi");
    std::vector<InvoicePayloadLine> lines;
    lines.reserve(request.lines.size());
    // One faulty line throws out of the loop, so the whole invoice is refused and no payload with
    // part of its lines leaves.
    for (const InvoiceLineRow& line : request.lines) lines.push_back(build_invoice_payload_line(line));
    return {.marketplace_order_id = trimmed(request.marketplace_order_id),
            .invoice_type = trimmed(request.invoice_type),
            .buyer_name = trimmed(*request.buyer_name),
            .invoice_address = trimmed(*address),
            .buyer_tax_number = non_empty_trimmed_text(request.buyer_tax_number),
            .buyer_email = non_empty_trimmed_text(request.buyer_email),
            .buyer_phone = non_empty_trimmed_text(request.buyer_phone),
            .shipping_address = non_empty_trimmed_text(request.shipping_address),
            .currency = trimmed(request.currency),
            .gross_total = request.gross_total,
            .tax_total = request.tax_total,
            .discount_total = request.discount_total,
            .issued_at = request.issued_at,
            .lines = std::move(lines),
            .order_number = non_empty_trimmed_text(request.order_number),
            .invoice_id = request.invoice_id,
            .order_id = request.order_id};
}

EfinansInvoiceRequest build_efinans_request(const InvoicePayload& payload) {
    // Checked again although build_invoice_payload refuses an empty list, because this function is
    // declared in the header and can be handed a payload built elsewhere.
    if (payload.lines.empty()) throw Error("eFinans request alanı eksik: fatura kalemi");
    const std::string_view issue_date = date_part(payload.issued_at);
    // build_invoice_payload copies issued_at without a check, so an absent date is caught here: ""
    // and "T10:15" both leave an empty date part.
    if (blank_text(issue_date)) throw Error("eFinans request alanı eksik: düzenleme tarihi");
    // The document type is E_ARSIV for an invoice type other than exactly "e_fatura", while
    // invoice_type keeps the word itself. The date keeps its dashes and the number has no date, so
    // invoice 42 is "QN-42" here. What is payable is the gross less the discount, subtracted in
    // kuruş to keep the binary rounding of doubles out of the difference: 120.50 less 20.25 is
    // 12050 - 2025 = 10025, so 100.25.
    EfinansInvoiceRequest request{
        .document_number = fmt::format("QN-{}", payload.invoice_id),
        .document_type = payload.invoice_type == "e_fatura" ? "E_FATURA" : "E_ARSIV",
        .invoice_type = payload.invoice_type,
        .issue_date = std::string(issue_date),
        .currency = payload.currency,
        .marketplace_order_id = payload.marketplace_order_id,
        .buyer_name = payload.buyer_name,
        .invoice_address = payload.invoice_address,
        .buyer_tax_number = payload.buyer_tax_number,
        .buyer_email = payload.buyer_email,
        .buyer_phone = payload.buyer_phone,
        .shipping_address = payload.shipping_address,
        .lines = {},
        .order_number = payload.order_number,
        .gross_total = payload.gross_total,
        .tax_total = payload.tax_total,
        .discount_total = payload.discount_total,
        .payable_total = marketplace::from_kurus(marketplace::to_kurus(payload.gross_total) -
                                                 marketplace::to_kurus(payload.discount_total))};
    std::int64_t number = 0;
    for (const InvoicePayloadLine& line : payload.lines) {
        request.lines.push_back({.product_name = line.product_name,
                                 .sku = line.sku,
                                 .barcode = line.barcode,
                                 .line_number = ++number,
                                 .quantity = line.quantity,
                                 .unit_price = line.unit_price,
                                 .tax_rate = line.tax_rate.value_or(0.0),
                                 .tax_amount = line.tax_amount,
                                 .line_total = line.line_total,
                                 .discount_amount = line.discount_amount});
    }
    return request;
}

}  // namespace velmora::invoices
