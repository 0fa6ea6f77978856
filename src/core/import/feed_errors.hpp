#pragma once
// The texts a seller reads when a feed address cannot be fetched: a Turkish sentence that
// names the failure and what to do next; the transport's own words, where they add
// something, follow as "Ayrıntı: …".

#include <string>
#include <string_view>

#include "platform/http_client.hpp"

namespace velmora::import {

//! A feed address that answered `status` (400-599): "XML adresi bulunamadı (HTTP 404).
//! Adresi kontrol edin."
std::string feed_status_error_text(long status);

//! A feed fetch that failed in transport (time-out, name, connection, TLS, …).
std::string feed_transport_error_text(const http::TransportError& error);

}  // namespace velmora::import
