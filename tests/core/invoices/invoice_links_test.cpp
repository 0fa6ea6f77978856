// The invoice document links that may go to a marketplace: each kind of address a seller
// may paste, and what is sent or why it is refused.

#include "core/invoices/invoice_links.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.hpp"

namespace velmora::invoices {
namespace {

TEST(InvoiceLinks, APublicHttpsAddressGoesTrimmedAsChecked) {
    struct Case {
        std::string given;
        std::string sent;
    };
    // What goes is the parser's normalised form: scheme and host in lower case, a path of
    // at least "/", the host in ASCII.
    const std::string long_path(2048 - 27, 'p');
    const std::vector<Case> cases = {
        {"https://earsiv.example.com.tr/belge/1?k=v#s", "https://earsiv.example.com.tr/belge/1?k=v#s"},
        {" \tHTTPS://Portal.Example.com/b/2 \n", "https://portal.example.com/b/2"},
        {"https://portal.example.com:8443/b", "https://portal.example.com:8443/b"},
        {"https://portal.example.com:/b", "https://portal.example.com/b"},
        {"https://portal.example.com:65535/b", "https://portal.example.com:65535/b"},
        {"https://93.184.216.34/b", "https://93.184.216.34/b"},
        {"https://[2606:4700::1111]/b", "https://[2606:4700::1111]/b"},
        {"https://e-fatura.gov.tr.", "https://e-fatura.gov.tr./"},
        {"https://ｐｏｒｔａｌ.example.com/b", "https://portal.example.com/b"},
        {"https://fatura。example。com/b", "https://fatura.example.com/b"},
        {"https://türkçe-fatura.com.tr/b", "https://xn--trke-fatura-o9a4y.com.tr/b"},
        {"https://portal.example.com/" + long_path, "https://portal.example.com/" + long_path},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checked_invoice_link(c.given), c.sent) << c.given;
        EXPECT_EQ(invoice_link_fault(c.given), std::nullopt) << c.given;
    }
}

constexpr const char* kIp = "adres bu bilgisayarı ya da yerel ağı gösteriyor (yerel IP adresi); alıcı açamaz";
constexpr const char* kIpv6 =
    "adres bu bilgisayarı ya da yerel ağı gösteriyor (yerel IPv6 adresi); alıcı açamaz";
constexpr const char* kName = "sunucu adı herkese açık bir alan adı değil; alıcı açamaz";
constexpr const char* kPort = "bağlantı noktası geçersiz";

TEST(InvoiceLinks, EveryOtherAddressIsRefusedNamingWhy) {
    struct Case {
        std::string given;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"   ", "link boş"},
        {"https://user:p4ssw0rd@portal.example.com/b", "linkte kullanıcı adı veya parola var"},
        {"https://user@portal.example.com/b", "linkte kullanıcı adı veya parola var"},
        {"https://localhost/b", kName},
        {"https://intranet/b", kName},
        {"https://", "adreste sunucu adı yok"},
        {"https:///nohost", kName},
        {"https://portal.exa_mple.com/b", "sunucu adında geçersiz karakter var"},
        {"https://portal.example.com/b\nSet-Cookie: x", "linkte satır sonu ya da kontrol karakteri var"},
        {"https://portal.example.com/a b", "linkte boşluk var"},
        {"http://portal.example.com/b",
         "http://portal.example.com/b https adresi değil; pazaryeri yalnız https adresi kabul ediyor"},
        {"quorrin://invoices/7",
         "quorrin://invoices/7 bir web adresi değil; alıcı bu bilgisayarda üretilen bir belge linkini "
         "açamaz. "
         "Faturanın e-fatura portalındaki https linkini fatura satırına girin"},
        {"https://portal.example.com/" + std::string(2048 - 27 + 1, 'p'),
         "link 2049 karakter; en fazla 2048 karakter olabilir"},
        {"https://" + std::string(64, 'a') + ".com/b", "sunucu adı geçersiz"},
        {"https://portal.example.com/" + std::string(10 * 1024, 'x'),
         "link 10267 karakter; en fazla 2048 karakter olabilir"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(invoice_link_fault(c.given), c.why) << c.given.substr(0, 80);
        try {
            checked_invoice_link(c.given);
            ADD_FAILURE() << "sent: " << c.given.substr(0, 80);
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Fatura belge linki gönderilemez: " + c.why + ".");
        }
    }
}

// Every form a URL parser reads as a local address, whatever its spelling: numeric IPv4
// forms, full-width digits and letters, ideographic full stops, IPv6 by value, localhost
// with trailing dots, and ports outside 1–65535.
TEST(InvoiceLinks, AnAddressIsJudgedAsTheParserReadsIt) {
    struct Case {
        std::string given;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"https://127.0.0.1/b", kIp},
        {"https://10.1.2.3/b", kIp},
        {"https://192.168.1.5/b", kIp},
        {"https://172.20.0.1/b", kIp},
        {"https://169.254.169.254/b", kIp},
        {"https://100.64.0.1/b", kIp},
        {"https://0.0.0.0/b", kIp},
        {"https://255.255.255.255/b", kIp},
        {"https://127.1/b", kIp},
        {"https://2130706433/b", kIp},
        {"https://0x7f.1/", kIp},
        {"https://0x7F.1/", kIp},
        {"https://0X7f.1/fatura.pdf", kIp},
        {"https://0x7f.0.0.1/", kIp},
        {"https://0177.0.0.1/", kIp},
        {"https://0x7f000001/", kIp},
        {"https://0xa.1.2.3/", kIp},
        {"https://１２７.0.0.1/", kIp},
        {"https://127.0.0.1。/", kIp},
        {"https://127。0。0。1/", kIp},
        {"https://１０.０.０.１/", kIp},
        {"https://0ｘ7f.1/", kIp},
        {"https://127.0.0.1./", kIp},
        {"https://[::1]/b", kIpv6},
        {"https://[0::1]/", kIpv6},
        {"https://[0000::1]/", kIpv6},
        {"https://[0:0:0:0:0:0:0:1]/", kIpv6},
        {"https://[::]/", kIpv6},
        {"https://[fe80::1]/b", kIpv6},
        {"https://[FE80::abcd]/b", kIpv6},
        {"https://[febf::1]/b", kIpv6},
        {"https://[fd00::1]/b", kIpv6},
        {"https://[fc12:3456::1]/b", kIpv6},
        {"https://[ff02::1]/b", kIpv6},
        {"https://[::ffff:127.0.0.1]/b", kIpv6},
        {"https://[::ffff:7f00:1]/b", kIpv6},
        {"https://[0:0:0:0:0:ffff:127.0.0.1]/", kIpv6},
        {"https://[::ffff:192.168.0.1]/", kIpv6},
        {"https://[::127.0.0.1]/", kIpv6},
        {"https://[64:ff9b::10.0.0.1]/", kIpv6},
        {"https://[2002:7f00:1::]/", kIpv6},
        {"https://[2001:db8::1]/b", kIpv6},
        {"https://localhost/b", kName},
        {"https://LOCALHOST/b", kName},
        {"https://localhost./b", kName},
        {"https://localhost../", kName},
        {"https://a.localhost/", kName},
        {"https://a.localhost.../", kName},
        {"https://a.ｌｏｃａｌｈｏｓｔ/", kName},
        {"https://ｌｏｃａｌｈｏｓｔ/", kName},
        {"https://localhost。/", kName},
        {"https://printer.local/", kName},
        {"https://intranet./", kName},
        {"https://portal.example.com:0/b", kPort},
        {"https://portal.example.com:65536/b", kPort},
        {"https://portal.example.com:99999/b", kPort},
        {"https://portal.example.com:123456/b", kPort},
        {"https://portal.example.com:-1/b", kPort},
        {"https://portal.example.com:8x/b", kPort},
        {"https://[fe80::1%25eth0]/b", "sunucu adı geçersiz"},
        {"https://1.2.3.4.5/b", "sunucu adı geçersiz"},
        {"https://example.0x10/b", "sunucu adı geçersiz"},
        {"https://a..example.com/b", "sunucu adı geçersiz"},
    };
    for (const Case& c : cases) EXPECT_EQ(invoice_link_fault(c.given), c.why) << c.given;
}

}  // namespace
}  // namespace velmora::invoices
