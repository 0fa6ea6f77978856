#pragma once
// Command calls over the `velmora` scheme: POST /ipc/<command> with the JSON arguments
// (or an application/octet-stream bytes payload) as the body, answered with HTTP 200 and
// {"ok":true,"value":...} or {"ok":false,"error":"..."}.

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "shell/command_host.hpp"

namespace velmora::shell {

//! Checks that the call comes from a page of the embedded origin and hands it to `host`.
//! Runs on the main thread; the answer is finished there too.
void handle_ipc_request(WebKitURISchemeRequest* request, CommandHost* host);

//! Finishes `request` with a body. Takes ownership of `headers` (may be null).
void finish_with_body(WebKitURISchemeRequest* request, int status, const char* reason,
                      std::string_view mime_type, std::string body, SoupMessageHeaders* headers = nullptr);

}  // namespace velmora::shell
