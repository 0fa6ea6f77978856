// `update_xml_source_missing_policy` through the router: the checks in their order, the
// bounds, and the saved row.

#include <gtest/gtest.h>

#include "support/xml_source_fixture.hpp"

namespace velmora {
namespace {

// The requests built here are complete and valid on their own, so a refusal comes from the field a
// test overrides. Each test first creates its XML source and stores the id in `source`, because
// request() reads that member at the moment it is called; the initial 0 is itself an id the
// command refuses. refused() then sends the merged request and returns the error text for
// comparison.
class SourcePolicyTest : public testing::XmlSourceFixture {
protected:
    nlohmann::json request(nlohmann::json changes) {
        nlohmann::json r = {{"xml_source_id", source},
                            {"missing_product_policy", "passive_stock_zero_after_grace"},
                            {"missing_grace_days", 2},
                            {"missing_drop_threshold_percent", 70.0},
                            {"missing_send_stock_zero", true},
                            {"missing_auto_passive", true},
                            {"price_stock_update_policy", "auto_price_stock"},
                            {"price_stock_check_enabled", false},
                            {"price_stock_check_interval_minutes", 240}};
        // update() replaces whole values by key and leaves the other fields as they are, so
        // {"missing_grace_days", 31} changes the grace period alone.
        r.update(changes);
        return {{"request", r}};
    }
    std::string refused(nlohmann::json changes) {
        return error("update_xml_source_missing_policy", request(std::move(changes)));
    }
    std::int64_t source = 0;
};

TEST_F(SourcePolicyTest, ChecksInOrderAndBounds) {
    source = url_source(supplier(), "Kaynak", "https://ornek.test/feed.xml");
    // Three fields are wrong at once and the answer names only the source, which shows that the id
    // is checked before the policy and the grace days.
    EXPECT_EQ(refused({{"xml_source_id", 0}, {"missing_product_policy", "x"}, {"missing_grace_days", 99}}),
              "Geçerli bir XML kaynağı seçilmeli.");
    EXPECT_EQ(refused({{"missing_product_policy", "x"}, {"price_stock_check_interval_minutes", 1}}),
              "Eksik ürün politikası geçersiz.");
    // Policy names are matched case-sensitively: the lower-case spelling is accepted in the next
    // test.
    EXPECT_EQ(refused({{"missing_product_policy", "REPORT_ONLY"}}), "Eksik ürün politikası geçersiz.");
    // These are the nearest integers outside the range; 0 and 30 themselves are saved in the next
    // test.
    for (int days : {-1, 31}) {
        EXPECT_EQ(refused({{"missing_grace_days", days}}), "Bekleme süresi 0 ile 30 gün arasında olmalı.");
    }
    for (double percent : {9.99, 95.01}) {
        EXPECT_EQ(refused({{"missing_drop_threshold_percent", percent}}),
                  "Ani düşüş eşiği %10 ile %95 arasında olmalı.");
    }
    EXPECT_EQ(refused({{"price_stock_update_policy", "auto"}}), "Fiyat/stok güncelleme politikası geçersiz.");
    // The upper limit is 7 * 24 * 60 = 10080 minutes, so 10081 is one minute too long and 14 one
    // minute too short.
    for (int minutes : {14, 10081}) {
        EXPECT_EQ(refused({{"price_stock_check_interval_minutes", minutes}}),
                  "Fiyat/stok kontrol aralığı 15 dakika ile 7 gün arasında olmalı.");
    }
    // A string where a number belongs is refused while the request is being read, before any range
    // check. rfind(..., 0) == 0 is a prefix test, so the rest of the message is left open.
    EXPECT_EQ(refused({{"missing_grace_days", "2"}})
                  .rfind("`update_xml_source_missing_policy` komutunun bilgileri geçersiz: `request", 0),
              0u);
    // 999 is a well-formed id and passes the first check; it fails only when no such row is found.
    EXPECT_EQ(refused({{"xml_source_id", 999}}),
              "İstenen kayıt bulunamadı; silinmiş ya da başka bir profile ait olabilir. Listeyi yenileyip "
              "yeniden deneyin.");
    EXPECT_EQ(
        count(
            R"sql(SELECT COUNT(*) FROM xml_sources WHERE updated_at != 't' AND missing_grace_days != 2)sql"),
        0);
}

TEST_F(SourcePolicyTest, SavesTrimmedPoliciesAndAnswersTheRow) {
    source = url_source(supplier(), "Kaynak", "https://ornek.test/feed.xml");
    // A recognisable marker goes into the last check time, so the assertion below can tell that
    // saving a policy leaves that column alone.
    sql(R"sql(UPDATE xml_sources SET last_price_stock_checked_at = 'önce')sql");
    // The leading and trailing blanks and the tab must be gone from the saved policies. The
    // numbers are the upper limits, 30, 95 and 10080, which shows that these ends are inclusive.
    auto row =
        ok("update_xml_source_missing_policy", request({{"missing_product_policy", "  report_only "},
                                                        {"missing_grace_days", 30},
                                                        {"missing_drop_threshold_percent", 95},
                                                        {"missing_send_stock_zero", false},
                                                        {"price_stock_update_policy", "\tstock_only"},
                                                        {"price_stock_check_enabled", true},
                                                        {"price_stock_check_interval_minutes", 10080}}));
    EXPECT_EQ(row["missing_product_policy"], "report_only");
    EXPECT_EQ(row["missing_grace_days"], 30);
    EXPECT_EQ(row["missing_drop_threshold_percent"], 95.0);
    // Flags come back as the integers 0 and 1; a JSON false would not compare equal to 0.
    EXPECT_EQ(row["missing_send_stock_zero"], 0);
    EXPECT_EQ(row["missing_auto_passive"], 1);
    EXPECT_EQ(row["price_stock_update_policy"], "stock_only");
    EXPECT_EQ(row["price_stock_check_enabled"], 1);
    EXPECT_EQ(row["price_stock_check_interval_minutes"], 10080);
    EXPECT_EQ(row["last_price_stock_checked_at"], "önce");
    // The lower limits are inclusive too: 0 days, 10 percent and 15 minutes.
    ok("update_xml_source_missing_policy", request({{"missing_grace_days", 0},
                                                    {"missing_drop_threshold_percent", 10},
                                                    {"price_stock_check_interval_minutes", 15}}));
    // The pool and database path stay the same and only the runtime's other values are set anew.
    // The id 0 sent next would otherwise get the invalid-source message, so the main catalog
    // answer proves that the profile is checked before the request's fields.
    state_->replace_active_profile(
        ActiveProfileRuntime{state_->active_pool(), state_->active_database_path(), "main_catalog", 1});
    EXPECT_EQ(refused({{"xml_source_id", 0}}).rfind("Bu profil ana katalogdan ürün kullanıyor.", 0), 0u);
}

}  // namespace
}  // namespace velmora
