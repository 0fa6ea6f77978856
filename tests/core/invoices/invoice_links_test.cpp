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
    const std::vector<Case> cases = {
        {"https://earsiv.example.com.tr/belge/1?k=v#s", "https://earsiv.example.com.tr/belge/1?k=v#s"},
        {" \tHTTPS://Portal.Example.com/b/2 \n", "https://Portal.Example.com/b/2"},
        {"https://portal.example.com:8443/b", "https://portal.example.com:8443/b"},
        {"https://93.184.216.34/b", "https://93.184.216.34/b"},
        {"https://[2001:db8::1]/b", "https://[2001:db8::1]/b"},
        {"https://e-fatura.gov.tr.", "https://e-fatura.gov.tr."},
        {"https://" + std::string(2048 - 8 - 4, 'a') + ".com",
         "https://" + std::string(2048 - 8 - 4, 'a') + ".com"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checked_invoice_link(c.given), c.sent) << c.given;
        EXPECT_EQ(invoice_link_fault(c.given), std::nullopt) << c.given;
    }
}

TEST(InvoiceLinks, EveryOtherAddressIsRefusedNamingWhy) {
    struct Case {
        std::string given;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"   ", "link boş"},
        {"https://user:p4ssw0rd@portal.example.com/b", "linkte kullanıcı adı veya parola var"},
        {"https://user@portal.example.com/b", "linkte kullanıcı adı veya parola var"},
        {"https://127.0.0.1/b",
         "adres bu bilgisayarı ya da yerel ağı gösteriyor (yerel IP adresi); alıcı açamaz"},
        {"https://10.1.2.3/b",
         "adres bu bilgisayarı ya da yerel ağı gösteriyor (yerel IP adresi); alıcı açamaz"},
        {"https://192.168.1.5/b",
         "adres bu bilgisayarı ya da yerel ağı gösteriyor (yerel IP adresi); alıcı açamaz"},
        {"https://172.20.0.1/b",
         "adres bu bilgisayarı ya da yerel ağı gösteriyor (yerel IP adresi); alıcı açamaz"},
        {"https://169.254.169.254/b",
         "adres bu bilgisayarı ya da yerel ağı gösteriyor (yerel IP adresi); alıcı açamaz"},
        {"https://[::1]/b",
         "adres bu bilgisayarı ya da yerel ağı gösteriyor (yerel IPv6 adresi); alıcı açamaz"},
        {"https://[fe80::1]/b",
         "adres bu bilgisayarı ya da yerel ağı gösteriyor (yerel IPv6 adresi); alıcı açamaz"},
        {"https://[fd00::1]/b",
         "adres bu bilgisayarı ya da yerel ağı gösteriyor (yerel IPv6 adresi); alıcı açamaz"},
        {"https://[::ffff:127.0.0.1]/b",
         "adres bu bilgisayarı ya da yerel ağı gösteriyor (yerel IPv6 adresi); alıcı açamaz"},
        {"https://localhost/b", "sunucu adı herkese açık bir alan adı değil; alıcı açamaz"},
        {"https://intranet/b", "sunucu adı herkese açık bir alan adı değil; alıcı açamaz"},
        {"https://2130706433/b", "sunucu adı geçersiz"},
        {"https://127.1/b", "sunucu adı geçersiz"},
        {"https:///nohost", "adreste sunucu adı yok"},
        {"https://portal.example.com:/b", "bağlantı noktası geçersiz"},
        {"https://portal.exa_mple.com/b", "sunucu adında geçersiz karakter var"},
        {"https://portal.example.com/b\nSet-Cookie: x", "linkte satır sonu ya da kontrol karakteri var"},
        {"https://portal.example.com/a b", "linkte boşluk var"},
        {"http://portal.example.com/b",
         "http://portal.example.com/b https adresi değil; pazaryeri yalnız https adresi kabul ediyor"},
        {"quorrin://invoices/7",
         "quorrin://invoices/7 bir web adresi değil; alıcı bu bilgisayarda üretilen bir belge linkini "
         "açamaz. "
         "Faturanın e-fatura portalındaki https linkini fatura satırına girin"},
        {"https://" + std::string(2048 - 8 - 3, 'a') + ".com",
         "link 2049 karakter; en fazla 2048 karakter olabilir"},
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

}  // namespace
}  // namespace velmora::invoices
