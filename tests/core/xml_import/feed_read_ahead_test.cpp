// The read-ahead hands the nodes over in feed order however many it holds ahead, reuses
// the slots given back, ends at a markup error after the nodes before it, and throws a
// failure of the preparation in that node's place.

#include "core/xml_import/feed_read_ahead.hpp"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

namespace velmora::xml_import {
namespace {

struct Slot {
    import::XmlProductNode node;
    std::string code;
};

std::string feed(int products, const std::string& tail = "</L>") {
    std::string xml = "<L>";
    for (int i = 1; i <= products; ++i) xml += "<P><C>" + std::to_string(i) + "</C></P>";
    return xml + tail;
}

FeedReadAhead<Slot>::Limits limits(std::size_t nodes) {
    FeedReadAhead<Slot>::Limits limits;
    limits.nodes = nodes;
    return limits;
}

// The node's code, read on the reading thread; "fail" there for the code named.
auto prepare(const std::string& failing = "") {
    return [failing](Slot& slot) {
        slot.code = std::string(import::XmlNode(slot.node).value_at("/L/P/C").value_or(""));
        if (slot.code == failing) throw std::runtime_error("hazırlanamadı " + slot.code);
    };
}

auto bytes() {
    return [](const Slot& slot) { return slot.node.held_bytes(); };
}
auto trim() {
    return [](Slot& slot) { slot = Slot{}; };
}

TEST(FeedReadAhead, HandsTheNodesOverInFeedOrderAndReusesTheirSlots) {
    const std::string xml = feed(300);
    import::ProductNodeReader reader(xml, "/L/P", std::nullopt);
    std::set<Slot*> slots;
    {
        FeedReadAhead<Slot> ahead(reader, prepare(), bytes(), trim(), limits(4));
        std::vector<Slot*> held;
        for (int i = 1; i <= 300; ++i) {
            Slot* slot = ahead.next();
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(slot->code, std::to_string(i));
            slots.insert(slot);
            // Held in tens, as a chunk holds its items until it commits.
            held.push_back(slot);
            if (held.size() == 10) {
                for (Slot* kept : held) ahead.give_back(kept);
                held.clear();
            }
        }
        EXPECT_EQ(ahead.next(), nullptr);
        EXPECT_FALSE(ahead.read_error());
    }
    // Ten held, four ahead and the one being read.
    EXPECT_LE(slots.size(), 15u);
    EXPECT_FALSE(reader.error());
}

TEST(FeedReadAhead, EndsAtAMarkupErrorAfterTheNodesBeforeIt) {
    const std::string xml = feed(2, "<P><C>3</C></X>");
    import::ProductNodeReader reader(xml, "/L/P", std::nullopt);
    {
        FeedReadAhead<Slot> ahead(reader, prepare(), bytes(), trim(), limits(32));
        EXPECT_EQ(ahead.next()->code, "1");
        EXPECT_EQ(ahead.next()->code, "2");
        EXPECT_EQ(ahead.next(), nullptr);
        EXPECT_EQ(ahead.next(), nullptr);
    }
    EXPECT_TRUE(reader.error());
}

TEST(FeedReadAhead, AFailedPreparationIsThrownInItsNodesPlace) {
    const std::string xml = feed(50);
    import::ProductNodeReader reader(xml, "/L/P", std::nullopt);
    FeedReadAhead<Slot> ahead(reader, prepare("3"), bytes(), trim(), limits(32));
    EXPECT_EQ(ahead.next()->code, "1");
    EXPECT_EQ(ahead.next()->code, "2");
    try {
        ahead.next();
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "hazırlanamadı 3");
    }
}

TEST(FeedReadAhead, AWriterThatStopsEarlyLetsTheReadingThreadGo) {
    const std::string xml = feed(1000);
    import::ProductNodeReader reader(xml, "/L/P", std::nullopt);
    FeedReadAhead<Slot> ahead(reader, prepare(), bytes(), trim(), limits(2));
    EXPECT_EQ(ahead.next()->code, "1");
    // Dropped with nodes unread and the reading thread waiting for room.
}

// Every product brings paths the feed has not had before, so the reading thread adds to the
// pass's path table while the writer reads the paths of the nodes it was handed.
TEST(FeedReadAhead, TheWriterReadsPathsWhileTheReadingThreadAddsThem) {
    std::string xml = "<L>";
    for (int i = 1; i <= 2000; ++i) {
        const std::string n = std::to_string(i);
        xml += "<P><C>" + n + "</C><F" + n + " a" + n + "=\"x\">" + n + "</F" + n + "></P>";
    }
    xml += "</L>";
    import::ProductNodeReader reader(xml, "/L/P", std::nullopt);
    FeedReadAhead<Slot> ahead(reader, prepare(), bytes(), trim(), limits(8));
    for (int i = 1; i <= 2000; ++i) {
        Slot* slot = ahead.next();
        ASSERT_NE(slot, nullptr);
        const import::XmlNode node(slot->node);
        const std::string n = std::to_string(i);
        std::set<std::string> paths;
        for (std::size_t v = 0; v < node.size(); ++v) paths.emplace(node.path(node.value(v).path));
        EXPECT_EQ(paths, (std::set<std::string>{"/L/P/C", "/L/P/F" + n, "/L/P/F" + n + "/@a" + n}));
        ahead.give_back(slot);
    }
    EXPECT_EQ(ahead.next(), nullptr);
}

}  // namespace
}  // namespace velmora::xml_import
