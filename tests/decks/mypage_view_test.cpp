// My page's deck view on a test scene with the fixture world's cards: the
// card buttons of filled slots, the line marks of the middle cards'
// stored elements, the detail of a card and of an empty slot, the rarity
// and limit-break display, the rows it must not show, its totals and its
// picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DecksKit.h"
#include "Common/UtilFunc.h"
#include "Widgets/MypageDeckView.h"
#include "Widgets/RarityLimitBreak.h"
#include "Widgets/SpriteButton.h"
#include "engine/kite.h"
#include "support/GoldenImage.h"

using kite::Vec2;

namespace {

// The tests find the view's parts by tag inside its panel layer and compare them with the stored
// cards and decks. A tag or z order changed in the view therefore shows up here as a missing node.
class MypageViewTest : public decks_test::DecksTest {
protected:
    void SetUp() override {
        DecksTest::SetUp();
        scene = runScene();
    }
    // Builds the view for a deck, fills the detail of a slot, selects that slot and runs one
    // frame. Changes to the stored decks must be made before this call. The edit button keeps a
    // pointer to edits, which is a fixture member so that it outlives the button.
    MypageDeckView* open(int deck, int slot) {
        MypageDeckView* view = MypageDeckView::create();
        SpriteButton::Data edit;
        edit.target = &edits;
        edit.selector = menu_selector(kit_test::Calls::item);
        view->createUI(edit, deck);
        scene->addChild(view, 200, 6);
        view->updateCardDetail(slot);
        view->selectCard(slot);
        testing_support::frames(1);
        return view;
    }
    static kite::Node* panel(MypageDeckView* v) { return v->getLayer(MypageDeckView::kTagPanel); }
    static std::string text(MypageDeckView* v, int row) {
        kite::LabelTTF* l = v->getCardDetailText(row);
        // A missing label reads as "(none)", which keeps it apart from a label with empty text, as
        // row 0 of an empty slot has.
        return l ? l->getString() : "(none)";
    }
    static std::string pictureOf(kite::Node* n) {
        // A null node, a node that is no sprite and a sprite without a texture all give an empty
        // name, so a search in it fails the check instead of crashing.
        auto* s = dynamic_cast<kite::Sprite*>(n);
        return s && s->getTexture() ? std::string(s->getTexture()->getKey()) : "";
    }
    // The card buttons: sprite buttons at z 201 without a tag of their own.
    static std::vector<SpriteButton*> cardButtons(MypageDeckView* v) {
        std::vector<SpriteButton*> out;
        for (kite::Node* n : panel(v)->getChildren())
            if (auto* b = dynamic_cast<SpriteButton*>(n); b && n->getZOrder() == MypageDeckView::kCardZ) out.push_back(b);
        return out;
    }
    kit_test::Calls edits;
};

TEST_F(MypageViewTest, FilledSlotsGetCardButtonsAndAnEmptySlotShowsDashesAndTheUnknownCard) {
    MypageDeckView* view = open(1, 0);  // deck 1: slots 1, 4 and 7
    const std::vector<SpriteButton*> buttons = cardButtons(view);
    ASSERT_EQ(buttons.size(), 3u);
    for (SpriteButton* b : buttons) EXPECT_EQ(b->getScale(), MypageDeckView::kCardScale);
    EXPECT_EQ(text(view, 0), "");
    for (int row = 1; row < MypageDeckView::kRows; ++row) EXPECT_EQ(text(view, row), "--") << row;
    EXPECT_NE(pictureOf(panel(view)->getChildByTag(MypageDeckView::kBoxPicture)).find("fairy_unknown_l3.jpg"),
              std::string::npos);
    EXPECT_EQ(panel(view)->getChildByTag(MypageDeckView::kBoxPicture)->getScale(), MypageDeckView::kPictureScale);
    EXPECT_EQ(panel(view)->getChildByTag(MypageDeckView::kBoxRarity)->getChildByTag(MypageDeckView::kTagRarity), nullptr);
    // The slot marks' tags run downwards: slot 0 has kBoxFirstSlot, slot 8 has kBoxFirstSlot - 8.
    // The selected slot's mark is the one visible.
    for (int s = 0; s < 9; ++s)
        EXPECT_EQ(panel(view)->getChildByTag(MypageDeckView::kBoxFirstSlot - s)->isVisible(), s == 0) << s;
    // A card button selects its slot; the caller's button calls the caller.
    tap(buttons[0]->getPosition());
    // The first button belongs to slot 1, the deck's first filled slot, although the view was
    // opened on slot 0.
    EXPECT_EQ(view->getSelectedSlot(), 1);
    auto* edit = dynamic_cast<SpriteButton*>(panel(view)->getChildByTag(MypageDeckView::kBoxButton));
    ASSERT_NE(edit, nullptr);
    tap(edit->getPosition());
    EXPECT_EQ(edits.count, 1);
}

TEST_F(MypageViewTest, TheDetailShowsTheCardsValuesSkillsPlaceAndRarity) {
    MypageDeckView* view = open(1, 1);  // 6001: card 101, rarity 3, one limit break of four
    const FairyCardInfo* card = UtilFunc::getFairyParam(6001);
    EXPECT_EQ(text(view, 1), "20/40");
    EXPECT_EQ(text(view, 2), std::to_string(card->cost));
    EXPECT_EQ(text(view, 3), "950");
    EXPECT_EQ(text(view, 4), "1500");
    EXPECT_EQ(text(view, 5), UtilFunc::Get_FairySkillName(*card, UtilFunc::SKILL_TYPE_LEADER, false));
    EXPECT_EQ(text(view, 7), "無");  // no free skill (message 1058)
    // Each line has three slots with its leader in the middle one, slots 1, 4 and 7. Slot 1 shows
    // the deck leader's mark in place of the line leader's, and slot 4 further down shows the
    // reverse.
    EXPECT_TRUE(panel(view)->getChildByTag(MypageDeckView::kBoxDeckLeader)->isVisible());
    EXPECT_FALSE(panel(view)->getChildByTag(MypageDeckView::kBoxLineLeader)->isVisible());
    EXPECT_NE(pictureOf(panel(view)->getChildByTag(MypageDeckView::kBoxPicture)).find("fairy_101_1_l3.jpg"),
              std::string::npos);
    kite::Node* rarity = panel(view)->getChildByTag(MypageDeckView::kBoxRarity)->getChildByTag(MypageDeckView::kTagRarity);
    ASSERT_NE(rarity, nullptr);
    EXPECT_NE(rarity->getChildByTag(RarityLimitBreak::kTagName), nullptr);
    EXPECT_NE(rarity->getChildByTag(RarityLimitBreak::kTagMark), nullptr);
    // Marks have consecutive tags from kTagMark, so one limit break means that the next tag is
    // absent.
    EXPECT_EQ(rarity->getChildByTag(RarityLimitBreak::kTagMark + 1), nullptr);

    // selectCard by itself must refresh the detail; updateCardDetail is not called again here.
    view->selectCard(4);  // 6005: every limit break done, a free skill
    EXPECT_FALSE(panel(view)->getChildByTag(MypageDeckView::kBoxDeckLeader)->isVisible());
    EXPECT_TRUE(panel(view)->getChildByTag(MypageDeckView::kBoxLineLeader)->isVisible());
    EXPECT_EQ(text(view, 7), "冰之箭 Lv2");
    // Looked up afresh, so that the check does not rest on the node found for the card before.
    rarity = panel(view)->getChildByTag(MypageDeckView::kBoxRarity)->getChildByTag(MypageDeckView::kTagRarity);
    EXPECT_NE(pictureOf(rarity->getChildByTag(RarityLimitBreak::kTagMark)).find(RarityLimitBreak::kMaxPicture),
              std::string::npos);
}

TEST_F(MypageViewTest, EachLineMarksItsMiddleCardsStoredElementAndAnEmptyMiddleNone) {
    // A copy is edited and then stored as a whole, before open builds the view from it.
    UserDeck decks = *gameData::getInstance()->getUserDeck();
    decks.slot(2, 1).element = 2;                                // line 0: filled, speed
    decks.slot(2, 4) = UserDeckSub();                            // line 1: empty middle ...
    decks.slot(2, 4).userFairyId = 0;
    decks.slot(2, 4).element = 0;                                // ... with the reader's element 0
    // Deck 2 is incomplete, so a card of the full deck 0 is put in this middle slot. That leaves
    // the element as the reason for showing no mark.
    decks.slot(2, 7) = decks.slot(0, 7);
    decks.slot(2, 7).element = 3;                                // line 2: filled, no element
    gameData::getInstance()->updateUserDeck(decks);
    MypageDeckView* view = open(2, 1);
    const int first[3] = {21, 18, 15};
    const int shown[3] = {2, -1, -1};
    for (int line = 0; line < 3; ++line)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(panel(view)->getChildByTag(first[line] + k)->isVisible(), k == shown[line]) << line << " " << k;
}

TEST_F(MypageViewTest, TheLayoutsLastThreeRowsAreNotShownAndCloseOnlyHides) {
    MypageDeckView* view = open(0, 1);
    for (int row : {27, 28, 29}) EXPECT_EQ(panel(view)->getChildByTag(row), nullptr) << row;
    // The row just before the left-out ones must exist, which shows that the tags above are
    // counted in the right place.
    EXPECT_NE(panel(view)->getChildByTag(26), nullptr);
    view->close();
    EXPECT_FALSE(view->isVisible());
    // The scene still holds the view, so the pointer stays valid after close.
    EXPECT_EQ(view->getParent(), scene);
}

TEST_F(MypageViewTest, TotalsComeFromTheStoredDeck) {
    MypageDeckView* view = open(0, 1);
    gameData* gd = gameData::getInstance();
    // These labels are direct children of the view, not of its panel layer.
    auto label = [&](int tag) { return dynamic_cast<kite::LabelTTF*>(view->getChildByTag(tag))->getString(); };
    EXPECT_EQ(label(MypageDeckView::kTagDeckHp), std::to_string(gd->getDeckTotalHP(0)));
    EXPECT_EQ(label(MypageDeckView::kTagDeckAtk), std::to_string(gd->getDeckTotalATK(0)));
    for (int line = 0; line < 3; ++line) {
        EXPECT_EQ(view->getLineInfo(line).hp, gd->getDeckLineHP(0, line));
        EXPECT_EQ(label(MypageDeckView::kTagLineCost + line),
                  std::to_string(gd->getDeckLineCST(0, line)) + "/" + std::to_string(UtilFunc::Get_LineCost(line)));
    }
}

TEST_F(MypageViewTest, LimitBreakMarksSitUnderTheRarityNameOrBesideIt) {
    // plus is the number of single marks expected, and max stands for one special mark in their
    // place. Reaching the card's maximum is not enough for a mark: 2 of 2 at rarity 2 shows none,
    // while 4 of 4 at rarity 7 shows the special one.
    const struct {
        int rarity, breaks, maximum;
        int plus;
        bool max;
    } cases[] = {{2, 2, 2, 0, false}, {3, 1, 4, 1, false}, {5, 3, 4, 3, false}, {7, 4, 4, 0, true}};
    for (const auto& c : cases) {
        FairyCardInfo card;
        card.rarity = c.rarity;
        card.limitBreakCount = c.breaks;
        card.maxLimitBreakCount = c.maximum;
        kite::Node* stacked = RarityLimitBreak::create(card, Vec2(233, 100), RarityLimitBreak::LAYOUT_STACKED);
        kite::Node* name = stacked->getChildByTag(RarityLimitBreak::kTagName);
        ASSERT_NE(name, nullptr) << c.rarity;
        int marks = 0;
        while (stacked->getChildByTag(RarityLimitBreak::kTagMark + marks)) ++marks;
        EXPECT_EQ(marks, c.max ? 1 : c.plus) << c.rarity;
        // Without marks the name stays on the given point. The row check below is skipped as well,
        // since there would be no last mark to measure from.
        if (!marks) {
            EXPECT_EQ(name->getPosition(), Vec2(233, 100));
            continue;
        }
        kite::Node* mark = stacked->getChildByTag(RarityLimitBreak::kTagMark);
        const float nameH = name->getContentSize().height, markH = mark->getContentSize().height;
        // The name moves up by a quarter of both heights together, and the mark hangs below it
        // with an overlap of 3. Heights of 20 and 12, for example, would put the name at 108 and
        // the mark at 108 - 20 + 3 = 91.
        const float y = 100 + (nameH + markH) / 4;
        EXPECT_FLOAT_EQ(name->getPositionY(), y) << c.rarity;
        EXPECT_FLOAT_EQ(mark->getPositionY(), y - nameH + 3) << c.rarity;
        if (c.max) {
            // The special mark stands 2 to the right of the point at 233.
            EXPECT_FLOAT_EQ(mark->getPositionX(), 235);
        } else {
            const float w = mark->getContentSize().width;
            // The marks stand side by side around 233. With a width of 10 and three marks they
            // would start at 218, 228 and 238, and the group would end at 248.
            for (int i = 0; i < marks; ++i)
                EXPECT_FLOAT_EQ(stacked->getChildByTag(RarityLimitBreak::kTagMark + i)->getPositionX(),
                                233 - w * c.plus / 2 + w * i);
        }
        // In a row, the group is centred on the point.
        kite::Node* row = RarityLimitBreak::create(card, Vec2(270, 392), RarityLimitBreak::LAYOUT_ROW);
        kite::Node* last = row->getChildByTag(RarityLimitBreak::kTagMark + marks - 1);
        // The name is placed by its centre, so half its width leads to the left edge. A mark is
        // placed by its left edge, so the right end below adds its full width.
        const float left = row->getChildByTag(RarityLimitBreak::kTagName)->getPositionX() -
                           row->getChildByTag(RarityLimitBreak::kTagName)->getContentSize().width / 2;
        EXPECT_FLOAT_EQ(left + (last->getPositionX() + last->getContentSize().width - left) / 2, 270) << c.rarity;
    }
}

TEST_F(MypageViewTest, TheViewLooksAsDesigned) {
    // Deck 0 is full, so the picture has a card in each slot.
    open(0, 4);
    testing_support::frames(1);
    kite::Rasterizer::View view;
    view.width = 160;
    view.height = 240;
    EXPECT_TRUE(testing_support::matchesGolden("decks_mypage_view", view, {8, 40}));
}

}  // namespace
