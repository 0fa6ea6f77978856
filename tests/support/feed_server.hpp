/*
 * The constructor registers the routes and starts the server, so a `FeedServer` answers as soon as
 * it exists, and `url` gives a test the address to fetch. Every feed is built from
 * `product_elements`, whose values follow from the product's number and can be predicted. Only
 * `/huge` keeps state, the count that `sent` reports.
 */
#pragma once
// A loopback supplier feed: /feed/N serves N products, /broken breaks inside the third
// product, /missing answers 404, /huge streams an endless feed and counts what it sent.

#include <atomic>
#include <string>

#include "fakes/loopback_server.hpp"

namespace velmora::testing {

//! Product elements "Ürün 1" .. "Ürün n" of a feed under /Urunler/Urun.
inline std::string product_elements(int n) {
    std::string xml;
    for (int i = 1; i <= n; ++i) {
        const std::string k = std::to_string(i);
        // Odd products carry the brand "Acme" and even ones "ACME", so a feed of two already has
        // one brand in two casings.
        xml += "<Urun><UrunKodu>K" + k + "</UrunKodu><UrunAdi>Ürün " + k + "</UrunAdi><Marka>" +
               (i % 2 ? "Acme" : "ACME") + "</Marka><Kategori>Giyim &gt; Kadın &gt; Elbise</Kategori>" +
               "<Fiyat>1.299,90 TL</Fiyat><Stok>" + k + "</Stok><Barkod>86900" + k + "</Barkod>" +
               "<Resim>https://img.example/" + k + ".jpg</Resim></Urun>\n";
    }
    return xml;
}

inline constexpr const char* kFeedHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Urunler>\n";

//! A whole feed of `n` products.
inline std::string product_feed(int n) { return kFeedHead + product_elements(n) + "</Urunler>\n"; }

class FeedServer {
public:
    FeedServer() {
        auto& s = server_.server();
        s.Get(R"(/feed/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(product_feed(std::stoi(req.matches[1])), "application/xml");
        });
        s.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            // The response itself arrives whole; only the XML in it ends early, after two complete
            // products.
            res.set_content(kFeedHead + product_elements(2) + "<Urun><UrunAdi>Yar", "application/xml");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        s.Get("/huge", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/xml", [this](std::size_t, httplib::DataSink& sink) {
                static const std::string head = kFeedHead;
                static const std::string chunk = product_elements(200);
                // The provider is called again for each chunk; a zero count marks the call that
                // owes the head.
                if (sent_ == 0) {
                    sink.write(head.data(), head.size());
                    sent_ += head.size();
                }
                // Ends the stream for a client that never stops reading.
                if (sent_ > kHugeBytes) {
                    sink.done();
                    return true;
                }
                // A failed write means the client has gone, and its chunk is not counted.
                if (!sink.write(chunk.data(), chunk.size())) return false;
                sent_ += chunk.size();
                return true;
            });
        });
        server_.start();
    }
    std::string url(const std::string& path) const { return server_.url(path); }
    std::size_t sent() const { return sent_; }

    static constexpr std::size_t kHugeBytes = 256u << 20;

private:
    LoopbackServer server_;
    // Atomic because the server's threads add to it while the test reads it.
    std::atomic<std::size_t> sent_{0};
};

}  // namespace velmora::testing
