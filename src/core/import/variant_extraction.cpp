/*
 * Builds one row per distinct variant element of a product node. Each row starts as a copy of the
 * product row and takes, in this order, the element's mapped values, its options and the texts of
 * known tag names. Later steps ask what the mappings gave, so guesses only fill what was left
 * open. A key made from codes, options or position then decides whether the row is new or is
 * merged into an earlier one. Tag names are matched as path suffixes, and the answer for each path
 * is remembered under a test number shared by look-ups with the same suffix list.
 */
#include "core/import/variant_extraction.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <unordered_map>

#include "core/import/catalog_text.hpp"
#include "core/import/product_fields.hpp"
#include "platform/text.hpp"

namespace velmora::import {
namespace {

using text::ends_with_ascii_ci;

using Suffixes = std::span<const std::string_view>;

// Suffixes tried in order, with the number of their path-table test, named once.
struct AliasList {
    // A span owns nothing, so the array behind it has to outlive the list. The named lists point
    // at constants or at the static table of numbered suffixes.
    Suffixes suffixes;
    std::uint32_t test = 0;
};

// The key holds the suffixes in order because the remembered answers use one bit per suffix
// position: the same suffixes in another order need another test. The '\0' before each suffix
// keeps {"/a", "/b"} apart from {"/a/b"}.
AliasList alias_list(Suffixes suffixes) {
    std::string key = "aliases";
    for (const std::string_view suffix : suffixes) {
        key += '\0';
        key += suffix;
    }
    return {suffixes, XmlPathTable::test_number(key)};
}

// Declared here because the helpers below call it; the definition follows in the second unnamed
// namespace, which is the same namespace within one source file.
std::optional<std::string_view> first_value(XmlNode node, const AliasList& aliases);

// Order is priority: "/id" stands last, so a plain id is used only when the more specific names
// give no text. The leading slash makes a suffix match a whole element name, so "/id" does not
// match a path ending in "/paid".
constexpr std::string_view kVariantCodeAliases[] = {
    "/variantId",   "/variant_id",  "/varyantId",    "/varyant_id",  "/variationId", "/variation_id",
    "/varyasyonID", "/varyasyonId", "/varyasyon_id", "/VaryasyonID", "/id"};
// "/ean" and "/gtin" also appear in the GTIN list, so an element with only a gtin tag can fill
// both barcode and gtin. The SKU look-up falls back on this list as well.
constexpr std::string_view kBarcodeAliases[] = {"/barcode", "/barkod", "/ean", "/gtin"};
constexpr std::string_view kGtinAliases[] = {"/gtin", "/ean"};
constexpr std::string_view kDesiAliases[] = {"/desi", "/dimensionalWeight"};
constexpr std::string_view kWeightAliases[] = {"/agirlik", "/ağırlık", "/weight", "/kg", "/gram"};
constexpr std::string_view kStockAliases[] = {"/quantity",  "/qty",         "/stock",
                                              "/stok",      "/stokMiktari", "/stok_adedi",
                                              "/stokAdedi", "/StokAdedi",   "/adet"};
constexpr std::string_view kSkuAliases[] = {"/productCode", "/product_code", "/sku",        "/stockCode",
                                            "/stokKodu",    "/StokKodu",     "/variantCode"};
constexpr std::string_view kSalePriceAliases[] = {"/price",       "/salePrice",   "/sale_price", "/fiyat",
                                                  "/satisFiyati", "/SatisFiyati", "/satışFiyatı"};
constexpr std::string_view kPurchasePriceAliases[] = {"/purchasePrice", "/purchase_price", "/buyingPrice",
                                                      "/buying_price",  "/alisFiyati",     "/AlisFiyati"};
constexpr std::string_view kCurrencyAliases[] = {"/currency",       "/currencyCode",   "/currency_code",
                                                 "/paraBirimiKodu", "/ParaBirimiKodu", "/paraBirimi",
                                                 "/ParaBirimi"};
constexpr std::string_view kTaxAliases[] = {"/tax", "/taxRate",  "/tax_rate", "/vat",
                                            "/kdv", "/kdvOrani", "/KdvOrani"};
constexpr std::string_view kVariantImageAliases[] = {"/image", "/image1",       "/imageUrl",    "/image_url",
                                                     "/resim", "/resim1",       "/picture",     "/photo",
                                                     "/foto",  "/variantImage", "/varyantResim"};

constexpr std::string_view kSingleNameAliases[] = {"/optionName",     "/option_name", "/attributeName",
                                                   "/attribute_name", "/secenekAd",   "/SecenekAd",
                                                   "/ozellikAd"};
constexpr std::string_view kSingleValueAliases[] = {"/optionValue",     "/option_value", "/attributeValue",
                                                    "/attribute_value", "/secenekDeger", "/SecenekDeger",
                                                    "/ozellikDeger"};

// The option containers, in the order they are tried: each element name with each of the
// naming attributes ("name", "ad", "adi", "isim"), by the attribute path's suffix. Suffixes
// are matched ASCII case-insensitively, so a spelling with Turkish letters is its own entry.
constexpr std::string_view kOptionContainers[] = {
    "/spec/@name",      "/option/@name",  "/attribute/@name", "/secenek/@name", "/ozellik/@name",
    "/spec/@ad",        "/option/@ad",    "/attribute/@ad",   "/secenek/@ad",   "/ozellik/@ad",
    "/secenek/@adi",    "/ozellik/@adi",  "/secenek/@isim",   "/ozellik/@isim", "/option/@isim",
    "/attribute/@isim", "/seçenek/@name", "/Seçenek/@name",   "/özellik/@name", "/Özellik/@name",
    "/seçenek/@ad",     "/Seçenek/@ad",   "/özellik/@ad",     "/Özellik/@ad",   "/seçenek/@adi",
    "/Seçenek/@adi",    "/özellik/@adi",  "/Özellik/@adi",    "/seçenek/@isim", "/Seçenek/@isim",
    "/özellik/@isim",   "/Özellik/@isim"};

// These are compared for equality with the result of fold_turkish, so a new word must be written
// in the form that function returns, or it will not match.
constexpr std::string_view kOptionNameWords[] = {
    "renk",  "size",     "color",    "colour",  "beden",  "boy",   "boyut", "numara", "desen",
    "model", "materyal", "material", "secenek", "option", "name1", "name2", "name3"};

// The fields that tell a variant apart.
constexpr std::string_view kIdentityFields[] = {"external_variant_code", "sku", "barcode", "gtin"};

// What a repeated element may add to the row it repeats. Options are merged separately; a field
// outside this list stays as the first element had it.
constexpr std::string_view kMergedFields[] = {"external_variant_code",
                                              "sku",
                                              "barcode",
                                              "purchase_price",
                                              "sale_price",
                                              "currency",
                                              "tax_rate",
                                              "stock_quantity",
                                              "weight",
                                              "desi",
                                              "gtin",
                                              "variant_image_url"};

// The numbered option suffixes of option k ("/name1", "/variant1Value", ...), built once.
struct NumberedSuffixes {
    // The strings own the characters and the views below refer to them. Copying the struct would
    // leave the copy's views pointing into the source's strings.
    std::array<std::string, 9> name_text, value_text;
    std::array<std::string_view, 9> names, values;
};

const std::array<NumberedSuffixes, 3>& numbered_suffixes() {
    // Filled in place: the views point into the texts beside them, so the table never moves.
    static std::array<NumberedSuffixes, 3> all;
    // The initialiser of a local static runs once, even with concurrent first calls, so the table
    // is filled before a caller gets the reference. It names the table without a capture because
    // that is static too.
    static const bool filled = [] {
        constexpr std::pair<std::string_view, std::string_view> kName[] = {
            {"/name", ""},          {"/optionName", ""},      {"/option_name_", ""},
            {"/attributeName", ""}, {"/attribute_name_", ""}, {"/secenek", "Adi"},
            {"/Secenek", "Adi"},    {"/varyant", "Adi"},      {"/variant", "Name"}};
        constexpr std::pair<std::string_view, std::string_view> kValue[] = {
            {"/value", ""},          {"/optionValue", ""},      {"/option_value_", ""},
            {"/attributeValue", ""}, {"/attribute_value_", ""}, {"/secenek", "Deger"},
            {"/Secenek", "Deger"},   {"/varyant", "Deger"},     {"/variant", "Value"}};
        std::array<NumberedSuffixes, 3>& result = all;
        // For k = 1 the digit is "2", which gives "/name2" and "/value2" at i = 0, and
        // "/secenek2Adi" and "/secenek2Deger" at i = 5.
        for (int k = 0; k < 3; ++k) {
            const std::string digit(1, static_cast<char>('1' + k));
            for (int i = 0; i < 9; ++i) {
                result[k].name_text[i] = std::string(kName[i].first) + digit + std::string(kName[i].second);
                result[k].value_text[i] =
                    std::string(kValue[i].first) + digit + std::string(kValue[i].second);
            }
            // The views are taken once the texts are final; assigning to a text later could leave
            // its view dangling.
            for (int i = 0; i < 9; ++i) {
                result[k].names[i] = result[k].name_text[i];
                result[k].values[i] = result[k].value_text[i];
            }
        }
        return true;
    }();
    (void)filled;
    return all;
}

// The alias lists of the variant look-ups, named once.
struct VariantAliases {
    AliasList code = alias_list(kVariantCodeAliases);
    AliasList barcode = alias_list(kBarcodeAliases);
    AliasList gtin = alias_list(kGtinAliases);
    AliasList desi = alias_list(kDesiAliases);
    AliasList weight = alias_list(kWeightAliases);
    AliasList stock = alias_list(kStockAliases);
    AliasList sku = alias_list(kSkuAliases);
    AliasList sale_price = alias_list(kSalePriceAliases);
    AliasList purchase_price = alias_list(kPurchasePriceAliases);
    AliasList currency = alias_list(kCurrencyAliases);
    AliasList tax = alias_list(kTaxAliases);
    AliasList image = alias_list(kVariantImageAliases);
    AliasList single_name = alias_list(kSingleNameAliases);
    AliasList single_value = alias_list(kSingleValueAliases);
    std::array<AliasList, 3> numbered_names;
    std::array<AliasList, 3> numbered_values;
    // The look-up test of the option containers.
    std::uint32_t containers = [] {
        // The different leading word keeps this test apart from the alias tests, whose keys are
        // built the same way.
        std::string key = "named-elements";
        for (const std::string_view suffix : kOptionContainers) {
            key += '\0';
            key += suffix;
        }
        return XmlPathTable::test_number(key);
    }();

    // The numbered lists are assigned here because they come from a table indexed by option. Their
    // spans stay valid since that table is static.
    VariantAliases() {
        for (int k = 0; k < 3; ++k) {
            numbered_names[k] = alias_list(numbered_suffixes()[k].names);
            numbered_values[k] = alias_list(numbered_suffixes()[k].values);
        }
    }
};

// Built on the first call and then shared, so the keys are not put together and looked up again
// for each variant.
const VariantAliases& variant_aliases() {
    static const VariantAliases all;
    return all;
}

// When no alias gives a text, the row keeps what it already had under the target, such as a value
// copied from the product.
void fill_row(MappedRow& row, XmlNode node, std::string_view target, const AliasList& aliases) {
    if (const auto value = first_value(node, aliases)) set_row_text(row, target, *value);
}

// The slot counts from 0, unlike the option numbers 1 to 3 that variant_identity_key and
// drop_option_word_code use.
void store_option(MappedRow& row, int slot, std::string_view name, std::string_view value) {
    set_row_text(row, kOptionNameKeys[slot], name);
    set_row_text(row, kOptionValueKeys[slot], value);
}

// Step 2..5: the options of the variant element.
void read_variant_options(MappedRow& row, XmlNode variant) {
    // Three sources are tried. Complete numbered pairs win and end the method. Otherwise named
    // containers are read, and after them a single name and value pair, which replaces the
    // container options if both halves are present.
    const VariantAliases& aliases = variant_aliases();
    std::vector<std::pair<std::string_view, std::string_view>> numbered;
    // Name and value are looked up separately for each number, so "/name1" may pair with
    // "/optionValue1". A number lacking either half is skipped and the rest close up: with only
    // options 1 and 3 complete, option 3 lands in slot 1.
    for (int k = 0; k < 3; ++k) {
        const auto name = first_value(variant, aliases.numbered_names[k]);
        const auto value = first_value(variant, aliases.numbered_values[k]);
        if (name && value) numbered.emplace_back(*name, *value);
    }
    if (!numbered.empty()) {
        // The row is a copy of the product's, so its old options go first; otherwise one new pair
        // could stand beside leftovers in the other slots.
        clear_option_fields(row);
        for (std::size_t j = 0; j < numbered.size(); ++j)
            store_option(row, static_cast<int>(j), numbered[j].first, numbered[j].second);
        return;
    }

    // Each option is one element's name and text: an empty element names an option that
    // has no value, and the options after it keep their own texts.
    const std::vector<XmlNamedElement> named = named_elements(variant, kOptionContainers, aliases.containers);
    for (std::size_t i = 0; i < std::size(kOptionContainers) && !named.empty(); ++i) {
        // Bit i of an element's forms stands for entry i of kOptionContainers. The 32 entries fit
        // the 64-bit mask; a list longer than 64 would not.
        const std::uint64_t form = std::uint64_t{1} << i;
        const auto in_form = [form](const XmlNamedElement& element) { return (element.forms & form) != 0; };
        // A form is used only if at least one of its elements has a text. Otherwise the next form
        // gets its turn and the row's options stay untouched.
        if (std::none_of(named.begin(), named.end(),
                         [&](const XmlNamedElement& element) { return in_form(element) && element.text; })) {
            continue;
        }
        clear_option_fields(row);
        std::size_t slot = 0;
        for (const XmlNamedElement& element : named) {
            if (!in_form(element)) continue;
            // There are three option slots, so further elements of the form are ignored.
            if (slot == 3) break;
            set_row_text(row, kOptionNameKeys[slot], element.name);
            if (element.text) {
                if (const std::string_view value = text::trim(*element.text); !value.empty())
                    set_row_text(row, kOptionValueKeys[slot], value);
            }
            // The slot advances even without a value. An empty "color" followed by "size" with
            // text "M" gives slot 0 a name only and slot 1 the pair size and M.
            ++slot;
        }
        // Only the first form that has a text is used, so options from differently spelled
        // containers are not mixed.
        break;
    }

    const auto name = first_value(variant, aliases.single_name);
    const auto value = first_value(variant, aliases.single_value);
    if (name && value) {
        clear_option_fields(row);
        store_option(row, 0, *name, *value);
    }
}

// The fields the seller's mappings gave a variant element from its own paths: the
// fixed-name guesses leave them alone (a mapped field the element lacks is still guessed).
struct MappedTargets {
    // A reference, not a copy: the element's mapped row must outlive this object.
    // extract_xml_variants keeps those rows in a vector that no longer changes by then.
    const MappedRow& own;
    bool options = false;  // an option value is mapped and given

    // Only option values count. A mapping that gave just an option name leaves the flag false, and
    // the options are still read from the element.
    explicit MappedTargets(const MappedRow& own_values) : own(own_values) {
        for (const char* key : {"option_1_value", "option_2_value", "option_3_value"})
            options = options || row_text(own, key).has_value();
    }
    // Asks the element's own values, not the merged row, so a value inherited from the product
    // does not stop a guess from the element's tags.
    bool has(std::string_view target) const { return row_text(own, target).has_value(); }
};

// Step 6: the fixed-name tags of the variant element, for the fields the seller left
// unmapped.
void read_variant_aliases(MappedRow& row, XmlNode variant, const MappedTargets& mapped) {
    const VariantAliases& aliases = variant_aliases();
    const auto guess = [&](std::string_view target, const AliasList& list) {
        if (!mapped.has(target)) fill_row(row, variant, target, list);
    };
    guess("external_variant_code", aliases.code);
    guess("barcode", aliases.barcode);
    guess("gtin", aliases.gtin);
    guess("desi", aliases.desi);
    guess("weight", aliases.weight);
    guess("stock_quantity", aliases.stock);
    // Without an SKU tag, the element's barcode serves as its SKU. This replaces an SKU copied
    // from the product, which the variants would otherwise share.
    if (!mapped.has("sku")) {
        if (const auto sku = first_value(variant, aliases.sku)) {
            set_row_text(row, "sku", *sku);
        } else {
            fill_row(row, variant, "sku", aliases.barcode);
        }
    }
    // The first non-blank price tag decides. If it is zero, negative or unreadable, the row's
    // price stays as it was; otherwise the text itself is stored, not the parsed number.
    if (!mapped.has("sale_price")) {
        if (const auto price = first_value(variant, aliases.sale_price)) {
            const auto parsed = parse_xml_price(price);
            if (parsed && *parsed > 0) set_row_text(row, "sale_price", *price);
        }
    }
    guess("purchase_price", aliases.purchase_price);
    guess("currency", aliases.currency);
    guess("tax_rate", aliases.tax);
    guess("variant_image_url", aliases.image);
}

// Step 7: a variant code that is really an option name is no code.
void drop_option_word_code(MappedRow& row) {
    // Must run after the options are read, since the code is compared with the row's option names,
    // and before variant_identity_key. Two elements whose only code is the word "beden" would
    // otherwise share one key and be merged.
    const auto code = row_text(row, "external_variant_code");
    if (!code) return;
    const std::string folded = fold_turkish(*code);
    bool is_name = false;
    for (int k = 1; k <= 3 && !is_name; ++k) is_name = option_name_equals(row, folded, k);
    for (const std::string_view word : kOptionNameWords) is_name = is_name || folded == word;
    if (is_name) row.erase(row.find("external_variant_code"));
}

// The first element wins: the duplicate only fills fields the kept row lacks. Its complete option
// pairs are added if not yet present, so kept color=Red with a duplicate color=Red, size=M ends
// with both options.
void merge_duplicate(MappedRow& kept, const MappedRow& duplicate) {
    for (const std::string_view field : kMergedFields) {
        if (row_text(kept, field)) continue;
        if (const auto value = row_text(duplicate, field)) set_row_text(kept, field, *value);
    }
    for (int k = 0; k < 3; ++k) {
        const auto value = row_text(duplicate, kOptionValueKeys[k]);
        const auto name = row_text(duplicate, kOptionNameKeys[k]);
        if (!value || !name) continue;
        bool present = false;
        // The pair is searched in all three slots, because the two elements may list their options
        // in a different order. Name and value must both be equal, letter case included.
        for (int j = 0; j < 3 && !present; ++j) {
            const auto kept_name = kept.find(kOptionNameKeys[j]);
            const auto kept_value = kept.find(kOptionValueKeys[j]);
            present = kept_name != kept.end() && kept_value != kept.end() && kept_name->second == *name &&
                      kept_value->second == *value;
        }
        if (present) continue;
        // A slot is free when it has no value, so one holding only a name is overwritten. With no
        // free slot the pair is dropped.
        for (int j = 0; j < 3; ++j) {
            if (row_text(kept, kOptionValueKeys[j])) continue;
            store_option(kept, j, *name, *value);
            break;
        }
    }
}

}  // namespace

namespace {

// Which suffixes a path ends with is remembered per path, one bit each.
constexpr std::size_t kMaxRemembered = 63;

// Takes at most 63 suffixes, which callers must ensure. The result is a trimmed view, not a copy,
// and is valid only as long as the node's text.
std::optional<std::string_view> first_value(XmlNode node, const AliasList& aliases) {
    const Suffixes suffixes = aliases.suffixes;
    const XmlNodeValues values = node.values();
    if (values.empty() || suffixes.empty()) return std::nullopt;
    XmlPathTable::Answers answers = node.paths().answers(aliases.test);
    // One pass over the values: for each suffix, the first value whose path ends with it.
    // The suffixes are then tried in order, each with that value only.
    std::string_view first[kMaxRemembered];
    // One set bit per suffix still without a value: four suffixes give 0b1111. Shifting by 64
    // would be undefined, hence the limit on the list's size.
    std::uint64_t open = (std::uint64_t{1} << suffixes.size()) - 1;
    std::uint64_t found = 0;
    for (auto it = values.begin(); it != values.end() && open != 0; ++it) {
        const detail::XmlPathGroup& group = it.group();
        // The mask depends only on the path and the suffix list, never on the value, which is why
        // it can be remembered by group id and reused.
        const std::uint64_t ends = answers.mask(group.id, [&] {
            std::uint64_t mask = 0;
            for (std::size_t i = 0; i < suffixes.size(); ++i) {
                if (ends_with_ascii_ci(group.path, suffixes[i])) mask |= std::uint64_t{1} << i;
            }
            return mask;
        });
        // Suffixes that already have their value are masked out, so a later path cannot replace
        // the first match.
        std::uint64_t fresh = ends & open;
        if (fresh == 0) continue;
        open &= ~fresh;
        found |= fresh;
        const std::string_view value = it->second;
        // Clears the lowest set bit each round: 0b1010 stores at index 1, then at index 3, then
        // stops. One path can match several suffixes, for instance spellings that differ only in
        // case.
        for (; fresh != 0; fresh &= fresh - 1) first[std::countr_zero(fresh)] = value;
    }
    // Bits come out lowest first, which is the order of the suffixes. With "/gtin" blank and
    // "/ean" holding "123", the result is "123"; a second gtin path is not tried. Entries of the
    // array without a found bit are never read.
    for (; found != 0; found &= found - 1) {
        const std::string_view trimmed = text::trim(first[std::countr_zero(found)]);
        if (!trimmed.empty()) return trimmed;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string_view> first_value_by_aliases(XmlNode node, Suffixes suffixes) {
    // Too many suffixes for one mask, so each suffix scans the values itself and nothing is
    // remembered. The break after a blank first match keeps the result the same as in first_value.
    if (suffixes.size() > kMaxRemembered) {
        const XmlNodeValues values = node.values();
        for (const std::string_view suffix : suffixes) {
            for (const auto& [path, value] : values) {
                if (!ends_with_ascii_ci(path, suffix)) continue;
                const std::string_view trimmed = text::trim(value);
                if (!trimmed.empty()) return trimmed;
                break;
            }
        }
        return std::nullopt;
    }
    // Returns before a key is built, since alias_list makes one on each call here.
    if (suffixes.empty() || node.values().empty()) return std::nullopt;
    return first_value(node, alias_list(suffixes));
}

void fill_row_from_aliases(MappedRow& row, XmlNode node, std::string_view target, Suffixes suffixes) {
    if (const auto value = first_value_by_aliases(node, suffixes)) set_row_text(row, target, *value);
}

namespace {

// The first of the variant code, SKU and barcode the row holds, as a key.
std::optional<std::string> code_key(const MappedRow& row) {
    // The field name goes into the key so that equal texts from different fields stay apart:
    // "sku:123" is not "barcode:123".
    for (const std::string_view field :
         {std::string_view("external_variant_code"), std::string_view("sku"), std::string_view("barcode")}) {
        if (const auto value = row_text(row, field)) {
            std::string key(field);
            key.push_back(':');
            key.append(*value);
            return key;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string variant_identity_key(const MappedRow& row, std::size_t position) {
    if (auto key = code_key(row)) return std::move(*key);
    std::string options;
    bool first = true;
    // Slots without a pair text are skipped, and the others are joined in slot order, so the same
    // options in another order give another key.
    for (int k = 1; k <= 3; ++k) {
        const auto pair = option_pair_text(row, k);
        if (!pair) continue;
        if (!first) options.push_back('|');
        first = false;
        options += *pair;
    }
    if (!options.empty()) return "options:" + options;
    // Positions differ between elements, so rows without codes or options are never merged with
    // each other.
    return "index:" + std::to_string(position);
}

void take_price_of_sale(MappedRow& row, XmlNode node, std::span<const FieldMappingRule> mappings) {
    // The first sale price mapping with a non-blank path is the one used; later ones are not
    // looked at.
    const auto mapped = std::find_if(mappings.begin(), mappings.end(), [](const FieldMappingRule& mapping) {
        return mapping.target_field == "sale_price" && !text::trim(mapping.source_field_path).empty();
    });
    if (mapped == mappings.end()) return;
    const std::string_view path = text::trim(mapped->source_field_path);
    const std::size_t slash = path.rfind('/');
    // A path without a slash names no parent in which to look for the neighbouring element, so the
    // row is left alone.
    if (slash == std::string_view::npos) return;
    const std::string_view element = path.substr(slash + 1);
    const std::size_t colon = element.find(':');
    // For "item/g:sale_price" the element is "g:sale_price", the prefix "g:" and the local name
    // "sale_price". The parent becomes "item/g:", from which both "item/g:sale_price" and
    // "item/g:price" are formed.
    const std::string_view prefix = colon == std::string_view::npos ? "" : element.substr(0, colon + 1);
    const std::string local = text::to_lower(element.substr(prefix.size()));
    if (local != "price" && local != "sale_price") return;
    const std::string parent = std::string(path.substr(0, slash + 1)) + std::string(prefix);
    const auto sale = mapped_path_value(node, parent + "sale_price");
    // An unreadable sale price counts as 0 and falls through to the normal price. If "price" is
    // itself the mapped element, nothing is stored then and the row keeps its value.
    if (sale && parse_xml_price(*sale).value_or(0) > 0) {
        set_row_text(row, "sale_price", *sale);
    } else if (const auto price = mapped_path_value(node, parent + "price"); price && local != "price") {
        set_row_text(row, "sale_price", *price);
    }
}

std::vector<MappedRow> extract_xml_variants(const MappedRow& product_row, XmlNode node,
                                            std::span<const FieldMappingRule> mappings) {
    std::vector<MappedRow> rows;
    const XmlNodeVariants variants = node.variants();
    if (variants.empty()) return rows;
    // Maps a key to an index in rows rather than to a pointer, because rows may reallocate as it
    // grows.
    std::unordered_map<std::string, std::size_t> index_of_key;
    // The values mapped to a path inside the variant elements: a variant that lacks one does
    // not take another variant's value from the product row (a sibling's price or colour).
    // Its codes still do, so that a repeated element merges into the one it repeats.
    const std::vector<MappedRow> owns = [&] {
        std::vector<MappedRow> all;
        all.reserve(variants.size());
        // Entry n belongs to variant n; the main loop relies on the two staying in step.
        for (std::size_t n = 0; n < variants.size(); ++n)
            all.push_back(apply_field_mappings(variants[n], mappings));
        return all;
    }();
    std::vector<std::string_view> variant_fields;
    for (const FieldMappingRule& mapping : mappings) {
        if (text::trim(mapping.source_field_path).empty()) continue;
        if (std::find(std::begin(kIdentityFields), std::end(kIdentityFields), mapping.target_field) !=
            std::end(kIdentityFields)) {
            continue;
        }
        // One variant with a value at the path is enough to bind the field to variants. If only
        // the first has a price, the second loses the product row's copy of it. If none has one,
        // the product's value stays in every row.
        for (const XmlNode variant : variants) {
            if (mapped_path_value(variant, text::trim(mapping.source_field_path))) {
                variant_fields.push_back(mapping.target_field);
                break;
            }
        }
    }
    for (std::size_t n = 0; n < variants.size(); ++n) {
        const XmlNode variant = variants[n];
        const MappedRow& own = owns[n];
        const MappedTargets mapped(own);
        // The order from here matters: inherited values are removed before the element's own go
        // in, and options and tags are read last because they depend on what was mapped.
        MappedRow row = product_row;
        for (const std::string_view field : variant_fields) {
            if (const auto inherited = row.find(field); inherited != row.end()) row.erase(inherited);
        }
        // The element's own images replace the product's whole.
        if (own.contains("image_url"))
            std::erase_if(row, [](const auto& entry) { return image_row_index(entry.first).has_value(); });
        for (const auto& [key, value] : own) set_row_text(row, key, value);
        // Skipped when an option value is mapped, because reading the options clears all option
        // fields and would wipe the mapped ones.
        if (!mapped.options) read_variant_options(row, variant);
        read_variant_aliases(row, variant, mapped);
        drop_option_word_code(row);

        // A code of the element itself keys it before one taken from the product: options
        // that share the product's stock code are told apart by their own barcodes.
        auto own_key = code_key(own);
        std::string key = own_key ? std::move(*own_key) : variant_identity_key(row, n);
        // The index offered is the one the row will get if its key is new. For elements keyed A,
        // B, A, the first two become rows 0 and 1 and the third finds 0 and is merged there, so
        // rows keep the order of first appearance.
        const auto [found, inserted] = index_of_key.try_emplace(std::move(key), rows.size());
        if (inserted) {
            rows.push_back(std::move(row));
        } else {
            merge_duplicate(rows[found->second], row);
        }
    }
    return rows;
}

}  // namespace velmora::import
