// Mutated inputs never escape the readers other than as their reading errors.

#include <gtest/gtest.h>

#include <random>

#include "records/command_args.hpp"
#include "records/json_reader.hpp"
#include "records/requests/product_requests.hpp"
#include "records/requests/xml_catalog_requests.hpp"

namespace velmora {
namespace {

// Runs each mutated text through the tree reader, the direct text reader and a command's
// arguments. An exception of a type not caught here leaves the test body, and gtest reports that
// as a failure.
TEST(JsonReaderMutationTest, MutatedTextsFailOnlyWithReadingErrors) {
    // Rounds alternate between the seeds, so each record type also meets text shaped for the other
    // one. The raw strings keep escapes such as the surrogate pair as typed, so an edit can cut
    // one in half.
    const std::string seeds[] = {
        R"({"xml_source_id":3,"categories":[{"source_value":"Giyim > Kadın","create_new":true,"score":0,)"
        R"("product_count":12}],"brands":[["Marka A",14,"Marka A",false,100,40]],"options":[{"source_name":"Beden",)"
        R"("create_new":true,"values":[{"source_value":"XL","matched_id":8,"matched_label":"XL","create_new":false}]}]})",
        R"({"name":"Ürün \"1\"\n","sale_price":1.5e2,"variants":[{"sale_price":-0,"stock_quantity":18446744073709551615},)"
        R"([null,"s",null,null,null,null,null,2,null,null,3,null,null,null,"\u00e7\ud83d\ude00"]],"image_urls":[]})",
    };
    const char specials[] = {'[', ']', '{', '}', '"', '\\', ',',  ':',
                             '-', '0', 'e', '.', 'n', ' ',  '\n', '\x80'};
    // The seed is fixed and mt19937 is fully specified, so a failing round comes back on the next
    // run.
    std::mt19937 random(20261215);
    int read_errors = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = seeds[round % 2];
        int edits = 1 + static_cast<int>(random() % 3);
        // An earlier edit can empty the text, for instance a resize to 0, and the modulo by its
        // size would then divide by zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            std::size_t at = random() % text.size();
            switch (random() % 4) {
                case 0:
                    text[at] = specials[random() % sizeof specials];
                    break;
                case 1:
                    text.erase(at, 1 + random() % 4);
                    break;
                case 2:
                    text.insert(at, 1, specials[random() % sizeof specials]);
                    break;
                default:
                    text.resize(at);
                    break;
            }
        }
        try {
            read_record<SaveXmlCatalogMappingsRequest>(text);
        } catch (const JsonReadError&) {
            ++read_errors;
        }
        try {
            read_record_from_text<CreateManualProductRequest>(text);
        } catch (const JsonReadError&) {
            ++read_errors;
        }
        try {
            // The text is spliced in unescaped, so an edit can also break the object around it.
            CommandArgs args("create_manual_product", CommandPayload::json(R"({"request":)" + text + "}"));
            args.request<CreateManualProductRequest>();
        } catch (const Error&) {
            ++read_errors;
        }
    }
    // Shows that the catch blocks were reached at all.
    EXPECT_GT(read_errors, 0);
}

}  // namespace
}  // namespace velmora
