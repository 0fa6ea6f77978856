#pragma once
// The body of a marketplace's answer, whatever its type: JSON, XML (its elements and
// attributes become the keys of a JSON value, so the one answer reader reads both), plain
// text or an HTML page. JSON is read with its duplicate keys kept apart long enough to let
// the one that refuses stand ({"success":false,"success":true} is a refusal).

#include <string>
#include <string_view>

#include "core/marketplaces/answer_readers.hpp"

namespace velmora::marketplace {

enum class BodyForm { empty, json, xml, text, html };

struct AnswerBody {
    BodyForm form = BodyForm::empty;
    //! JSON and XML: the value read.
    Json value;
    //! Text and HTML: the words of the body, tags dropped and blanks folded.
    std::string said;
};

//! Reads `body` by its content type and its first bytes; a body that claims JSON or XML
//! and does not read as such is text.
AnswerBody read_answer_body(std::string_view body, std::string_view content_type);

//! A JSON text read with duplicate keys decided by the answer rules: the member that
//! refuses wins, else the last. Throws Error when the text is no JSON.
Json read_answer_json(std::string_view text);

//! An XML text as JSON: {"Root":{"Child":"text","attr":"value",…}}, repeated elements
//! as a list. None when the text is no well-formed XML.
std::optional<Json> read_answer_xml(std::string_view text);

//! The first words of a body for the seller to read, blanks folded, tags dropped, at most
//! about 120 bytes.
std::string first_words(std::string_view body);
//! The same of a value read, written compactly as far as its first words go.
std::string first_words_of(const Json& answer);

}  // namespace velmora::marketplace
