/*
 * Writes a deterministic product feed to disk and inserts the supplier, source and field-mapping
 * rows that describe it to an import. The element names written by the generator, the shared
 * variant path and the mapped tags have to agree, so renaming an element means changing it in each
 * place. The feed's content depends only on the product count and the price flag. The seeding
 * inserts fixed ids of 1, so it expects a database where those rows don't exist yet.
 */
#pragma once
// The generated XML feed of the import benchmarks: `products` products with three variants
// each (colour, size, price, stock, image), 200 brands and 300 categories, and the source
// with its field mappings that reads it.

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "core/database/connection.hpp"

namespace velmora::bench {

namespace fs = std::filesystem;

// Indexed directly by the variant number, so it needs at least as many entries as the variant loop
// has passes.
inline const char* const kColours[] = {"Kırmızı", "Mavi", "Yeşil"};
inline const char* const kSizes[] = {"S", "M", "L"};

// 200 distinct three-letter brands: none contains another, so each stays its own brand.
inline std::string brand_name(int i) {
    // The first letter cycles fastest and the second advances every 26 brands: 30 gives 'A' + 4
    // and 'a' + 1, so "Ebx". Names would repeat from 676 on.
    return {static_cast<char>('A' + i % 26), static_cast<char>('a' + (i / 26) % 26), 'x'};
}

// Replaces an existing file at the path. Two calls with the same count and different flags give
// feeds that differ only in prices.
inline void generate(const fs::path& path, int products, bool changed_prices) {
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Urunler>\n";
    std::string xml;
    for (int p = 1; p <= products; ++p) {
        const std::string k = std::to_string(p);
        xml.clear();
        // The escaped quotes and angle brackets and the CDATA markup make a reader decode text,
        // not just copy it.
        xml += "<Urun><UrunKodu>P" + k + "</UrunKodu><UrunAdi>Ürün &quot;Model&quot; " + k +
               "</UrunAdi><Aciklama><![CDATA[<p>Pamuklu, rahat kesim. Makinede yıkanabilir.</p>]]></Aciklama>"
               "<Marka>" +
               brand_name(p % 200) + "</Marka><Kategori>Giyim &gt; Kadın &gt; Tür " +
               std::to_string(p % 300) + "</Kategori><Resim>https://img.example/p" + k +
               "-1.jpg</Resim><Resim2>https://img.example/p" + k + "-2.jpg</Resim2><Varyantlar>";
        for (int v = 0; v < 3; ++v) {
            // Whole prices run from 100 to 999 before the raise; product 1 gets 107, 108 and 109.
            const int base = 100 + (p * 7 + v) % 900;
            // Product numbers ending in 0, 1 or 2 are raised by 15, on all three variants: product
            // 1's first goes from 107 to 122.
            const int price = base + (changed_prices && p % 10 < 3 ? 15 : 0);
            // Multiplying by 10 leaves the last barcode digit to the variant, so no two collide:
            // product 12, variant 1 gives 869121. The price is written with a decimal comma, as
            // 107,90.
            xml += "<Varyant><VaryantKodu>P" + k + "-" + std::to_string(v) + "</VaryantKodu><Barkod>869" +
                   std::to_string(p * 10 + v) + "</Barkod><Renk>" + kColours[v] + "</Renk><Beden>" +
                   kSizes[(p + v) % 3] + "</Beden><Fiyat>" + std::to_string(price) + ",90</Fiyat><Stok>" +
                   std::to_string((p + v) % 50) + "</Stok><VaryantResim>https://img.example/v" + k + "-" +
                   std::to_string(v) + ".jpg</VaryantResim></Varyant>";
        }
        xml += "</Varyantlar></Urun>\n";
        out << xml;
    }
    out << "</Urunler>\n";
}

// Ends in a slash so that a tag can be appended directly.
inline constexpr const char* kVariantPath = "/Urunler/Urun/Varyantlar/Varyant/";

inline void seed_source(db::Connection& connection, const fs::path& feed) {
    connection.execute(
        R"sql(
            INSERT INTO suppliers (id, name, created_at, updated_at) VALUES (1, 'Tedarikçi', 't', 't')
        )sql");
    connection.execute(
        R"sql(
            INSERT INTO xml_sources (id, supplier_id, name, source_type, file_path, product_node_path,
            created_at, updated_at) VALUES (1, 1, 'Feed', 'file', ?, '/Urunler/Urun', 't', 't')
        )sql",
        feed.string());
    const std::pair<std::string, std::string> product_fields[] = {{"UrunKodu", "external_product_code"},
                                                                  {"UrunAdi", "name"},
                                                                  {"Aciklama", "description"},
                                                                  {"Marka", "brand"},
                                                                  {"Kategori", "category_path"},
                                                                  {"Resim", "image_url"},
                                                                  {"Resim2", "image_url_2"}};
    const std::pair<std::string, std::string> variant_fields[] = {{"VaryantKodu", "external_variant_code"},
                                                                  {"Barkod", "barcode"},
                                                                  {"Renk", "option_1_value"},
                                                                  {"Beden", "option_2_value"},
                                                                  {"Fiyat", "sale_price"},
                                                                  {"Stok", "stock_quantity"},
                                                                  {"VaryantResim", "variant_image_url"}};
    const auto add = [&](const std::string& path, const std::string& target,
                         std::optional<std::string> default_value) {
        connection.execute(
            R"sql(
                INSERT INTO xml_field_mappings (xml_source_id, source_field_path, target_field, default_value,
                is_required, created_at, updated_at) VALUES (1, ?, ?, ?, 0, 't', 't')
            )sql",
            path, target, default_value);
    };
    for (const auto& [tag, target] : product_fields) add("/Urunler/Urun/" + tag, target, std::nullopt);
    for (const auto& [tag, target] : variant_fields) add(kVariantPath + tag, target, std::nullopt);
    // The feed holds option values but no option names, so the names come from the default value;
    // they pair with the Renk and Beden mappings above.
    add("", "option_1_name", "Renk");
    add("", "option_2_name", "Beden");
}

}  // namespace velmora::bench
