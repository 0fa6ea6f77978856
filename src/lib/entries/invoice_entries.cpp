/*
 * Serves the invoice commands, from creating drafts through issuing them to submitting them to the
 * marketplace, and the invoice provider accounts. Single-invoice entries pass an id, their bulk
 * counterparts a limit, and the body does the work on call.state. Saving a provider account is the
 * exception to the plain pattern, because errors from reading its request are rewritten first.
 */
#include "commands/invoice_providers.hpp"
#include "commands/orders_invoices/invoice_commands.hpp"
#include "core/marketplaces/credential_reference.hpp"
#include "lib/entries/entries.hpp"
#include "records/json_writer.hpp"

namespace velmora::entries {

std::string create_invoice_draft_for_order(const CommandCall& call) {
    return write_json(velmora::create_invoice_draft_for_order(call.state, call.args.i64("orderId")));
}

std::string create_invoice_drafts_for_pending_orders(const CommandCall& call) {
    // limit is required and handed on unchanged; which values make sense is for the body to judge.
    return write_json(velmora::create_invoice_drafts_for_pending_orders(call.state, call.args.i64("limit")));
}

std::string issue_invoice(const CommandCall& call) {
    return write_json(velmora::issue_invoice(call.state, call.args.i64("invoiceId")));
}

std::string issue_draft_invoices(const CommandCall& call) {
    return write_json(velmora::issue_draft_invoices(call.state, call.args.i64("limit")));
}

std::string submit_invoice_to_marketplace(const CommandCall& call) {
    // A missing confirmResend becomes false. Only a call that sends true reaches the body as a
    // confirmed resend.
    return write_json(velmora::submit_invoice_to_marketplace(
        call.state, call.args.i64("invoiceId"), call.args.optional_bool("confirmResend").value_or(false)));
}

std::string set_invoice_document_link(const CommandCall& call) {
    return write_json(
        velmora::set_invoice_document_link(call.state, call.args.i64("invoiceId"), call.args.text("url")));
}

std::string submit_issued_invoices_to_marketplace(const CommandCall& call) {
    return write_json(velmora::submit_issued_invoices_to_marketplace(call.state, call.args.i64("limit")));
}

std::string list_invoice_provider_accounts(const CommandCall& call) {
    return write_json(velmora::list_invoice_provider_accounts(call.state));
}

std::string save_invoice_provider_account(const CommandCall& call) {
    // Declared outside the try so that it is still in scope for the save below.
    SaveInvoiceProviderAccountRequest request;
    try {
        request = call.args.request<SaveInvoiceProviderAccountRequest>();
    } catch (const Error& e) {
        // The request carries credentials: the reason names no value it found.
        throw Error(marketplace::without_found_values(e.what()));
    }
    // Stands after the catch on purpose: an Error thrown by the save itself keeps its own text,
    // and only errors from reading the request are rewritten.
    return write_json(velmora::save_invoice_provider_account(call.state, request));
}

}  // namespace velmora::entries
