#pragma once
// The texts a seller reads when a feed address cannot be fetched: a Turkish sentence that
// names the failure, the client's own description after a colon, and what to do next.

#include <string>
#include <string_view>

#include "platform/http_client.hpp"

namespace velmora::import {

//! A feed address that answered `status` (400-599): "XML adresi bulunamadı (HTTP 404):
//! HTTP status client error (404 Not Found) for url (…). Adresi kontrol edin."
std::string feed_status_error_text(long status, std::string_view url);

//! A feed fetch that failed in transport (time-out, name, connection, TLS, …).
std::string feed_transport_error_text(const http::TransportError& error);

}  // namespace velmora::import
