#pragma once
// The request side of the HTTP client (internal to it): the checks of a URL and of the
// headers, the header list, a hop's method and body, and the hop a redirect leads to.

#include <curl/curl.h>

#include <memory>
#include <string>

#include "platform/http_client.hpp"

namespace velmora::http::detail {

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

//! Scheme, host and port of an absolute URL, as curl parses it.
struct UrlParts {
    std::string scheme;
    std::string host;
    std::string port;
    bool has_user_info = false;
};

//! Scheme and host in lower case, the port (the scheme's default when none is written);
//! throws TransportError for a text curl does not read as a URL.
UrlParts parse_url(const std::string& text);
//! True when the URL's user-info or any header of the request is a credential.
bool carries_credentials(const Request& request, const UrlParts& url);
//! Refuses an empty or non-token name and a value with control characters.
void check_header(const Header& header);
//! Refuses a scheme other than http(s), and credentials over plain http to another host
//! than loopback.
void check_url(const Request& request, const UrlParts& url, const std::string& text);

//! What changes from one hop of an exchange to the next.
struct Hop {
    std::string url;
    std::string method;
    bool send_body = true;
};

//! The request's own headers, plus an empty "Expect:" so curl never waits for a 100.
std::unique_ptr<curl_slist, CurlDeleter> header_list(const Request& request);

//! The method, and the body where the method carries one.
void set_method(CURL* curl, const Request& request, const Hop& hop);

//! The hop a redirect answer leads to, checked as the first one was: within the limit, to
//! an http(s) address, never carrying credentials to another origin. A 303, and a 301 or
//! 302 after a POST, go on as a GET without the body.
Hop next_hop(CURL* curl, const Request& request, const UrlParts& origin, bool credentials, const Hop& hop,
             long status, int hops_done);

}  // namespace velmora::http::detail
