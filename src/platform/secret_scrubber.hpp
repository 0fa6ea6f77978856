#pragma once
// Masks the secrets a request carried in any text built from its peer's answer: a peer
// that echoes the request (its headers, its query, its body) must not bring a key into an
// error text, a log line, a stored message or an answer.
//
//   SecretScrubber scrubber = SecretScrubber::for_request(request);
//   std::string shown = scrubber.scrub(answer_body);
//
// Each secret is masked in the forms a peer writes it in: as it is, reversed, base64
// (padded, unpadded, base64url), base32 (padded or not, either case) and hex (either case,
// bare or with ":", "-" or " " between the bytes), and each of those percent-encoded
// (upper- or lower-case hex, "+" for a blank, or every byte as %XX), JSON-escaped (with or
// without "\/", with non-ASCII or HTML characters or every character as \u escapes) and
// HTML-escaped (the special characters, or every character as a numeric entity). The
// value of a Basic header is split into its user and password too, so each of them is
// masked in all those forms. A form shorter than kMinimumSecretLength is left alone: it
// cannot be told apart from ordinary text, and masking it would corrupt the answer.
//
// A peer may also encode a larger text that holds a secret (its whole header block, say),
// where no encoded form of the secret itself appears. So every run of base64 (padded,
// unpadded, URL-safe, with "\/" or %2B, %2F, %3D inside) and every run of hex digits is
// decoded, at each alignment its start may have; a run whose decoding holds a secret, a
// Basic token or an "Authorization:" line is masked whole.
//
// Last, each secret is found in any letter case, and so is any run of kSecretRunLength or
// more of its characters (a key split over two fields, or cut by the peer): each such run
// is masked.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/http_client.hpp"

namespace velmora {

//! What a masked secret becomes.
inline constexpr std::string_view kSecretMask = "***";
//! The shortest form that is masked.
inline constexpr std::size_t kMinimumSecretLength = 4;
//! The shortest run of a secret's characters that is masked wherever it stands.
inline constexpr std::size_t kSecretRunLength = 8;
//! The most bytes of a peer's text that an error text, a row or a log line quotes.
inline constexpr std::size_t kPeerExcerptLength = 500;

class SecretScrubber {
public:
    //! The secrets of `request`: the values of its credential headers (`Authorization`,
    //! `Proxy-Authorization`, `Cookie` and every header in `credential_headers`), the token
    //! after an authorization scheme, and the user and password of a Basic value.
    static SecretScrubber for_request(const http::Request& request);

    //! Adds one secret (trimmed; blank adds nothing) with its encoded forms.
    void add(std::string_view secret);
    //! Adds the user, the password and "user:password" of a Basic credential.
    void add_basic(std::string_view user, std::string_view password);

    //! `text` with every form of every secret replaced by kSecretMask, longest first.
    std::string scrub(std::string_view text) const;
    //! The scrubbed `text` cut to kPeerExcerptLength bytes on a character boundary, with
    //! "..." when cut: masked before it is cut, so no part of a secret is left at the cut.
    std::string excerpt(std::string_view text) const;

    bool empty() const { return forms_.empty(); }

private:
    void add_escaped(const std::string& form);
    void add_form(std::string form);
    //! True when `decoded` holds a secret or an authorization line.
    bool reveals_secret(std::string_view decoded) const;
    //! `text` with every encoded run that reveals a secret masked whole.
    std::string mask_encoded_runs(std::string_view text) const;
    //! `text` with every span where a form stands masked.
    std::string mask_forms(std::string_view text) const;
    //! `text` with every secret in any letter case, and every run of kSecretRunLength or
    //! more of a secret's characters, masked.
    std::string mask_secret_runs(std::string_view text) const;

    std::vector<std::string> forms_;
    std::array<std::vector<std::string>, 256> forms_by_first_byte_;
    std::vector<std::string> secrets_;  // as added, each at least kMinimumSecretLength bytes
    // Each secret in ASCII lower case: the shorter ones whole, and every window of
    // kSecretRunLength bytes of the longer ones.
    std::vector<std::string> short_lowered_;
    std::unordered_set<std::string> lowered_runs_;
};

//! Standard base64 (with padding) of `bytes`.
std::string base64_encode(std::string_view bytes);

}  // namespace velmora
