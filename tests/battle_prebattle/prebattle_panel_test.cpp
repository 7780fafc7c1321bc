// The arena pre-battle panel: alone on a scene of its own for the finger
// rules, the slides and what it shows, and inside the battle scene against
// the local server for the change of opponent and the start call.
#include <curl/curl.h>

#include <ctime>
#include <string>
#include <vector>

#include "../battle_scene/BattleSceneKit.h"
#include "Battle/r4BattlePvPMenu.h"
#include "Common/gameData.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Widgets/SpriteButton.h"
#include "android/AudioTesting.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelTTF.h"
#include "engine/Scene.h"
#include "engine/Screenshot.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TouchDispatcher.h"
#include "engine/kite.h"
#include "support/GoldenImage.h"
#include "support/SoundsStarted.h"
#include "zephra/base/sound/ZPSoundDevice.h"

using namespace battlescene;

namespace {

// The fixture world's decks: 0, 1 and 3 hold the three line leaders (1
// only them); 2 only line 0's, 4 every card but line 1's leader.
const bool kComplete[UserDeck::kDecks] = {true, true, false, true, false};

// The base opponent record. Tests take it as it stands or copy it and change a few fields, so its
// values are the ones the label tests expect. The combo of 1 keeps the combo timer hidden, the win
// count of 0 gives the first-win icon, and the three line trademarks all differ so that swapped
// lines would show.
HTTP_PRE_BATTLE record() {
    HTTP_PRE_BATTLE r;
    r.kind = 1;
    r.change_count = 2;
    r.current_rank_id = 3;
    r.current_rank_name = "白銀";
    r.total_attack_count = 12;
    r.combo = 1;
    r.win_count = 0;
    r.target_user.defense_user_id = 7001;
    r.target_user.name = "露露";
    r.target_user.level = 33;
    r.target_user.deck_cst = 45;
    r.target_user.deffense_win = 9;
    r.target_user.deffense_lose = 2;
    r.target_user.deck_leader_fairy_id = 106;
    r.target_user.limit_break_count = 4;
    r.target_user.line1_trademark = 1;
    r.target_user.line2_trademark = 0;
    r.target_user.line3_trademark = 2;
    return r;
}

// Gives an empty string for a null node, a node that is no sprite, or a sprite with no texture. A
// lookup by tag can therefore be passed straight in, and a missing node shows up as a failed
// comparison instead of a crash.
std::string textureOf(kite::Node* n) {
    auto* s = dynamic_cast<kite::Sprite*>(n);
    return s && s->getTexture() ? std::string(s->getTexture()->getKey()) : "";
}

// The length test has to come first: the sizes are unsigned, so a tail longer than the string
// would wrap the start position round to a huge number and compare() would throw.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class PreBattlePanel : public BattleSceneTest {
protected:
    // A panel built as the battle scene builds it, on a scene of its own.
    r4BattlePvPMenu* panelOn(int offensiveDeck, const HTTP_PRE_BATTLE& r = record()) {
        // Set before the panel is built, because the panel opens on the deck this index names.
        gameData::getInstance()->getUserDeck()->offensiveDeckIndex = offensiveDeck;
        kite::Scene* scene = kite::Scene::create();
        kite::Director* director = kite::Director::getInstance();
        // Tests that loop over cases call this once per case. Only the first call may find no
        // running scene, and later ones put a new scene in place of the last, so use the panel
        // returned by the latest call.
        if (director->getRunningScene()) director->replaceScene(scene);
        else director->runWithScene(scene);
        step();
        r4BattlePvPMenu* p = r4BattlePvPMenu::create();
        p->Create_UI();
        p->setInfo(r);
        p->startButtonEnable();
        // The caller passes in whether changes are left; the start button's call above takes no
        // such argument and works from the deck on screen.
        p->changeButtonEnable(r.change_count > 0);
        scene->addChild(p, 0, 0);
        step();
        return p;
    }
    // Hands the event straight to the dispatcher without stepping a frame, so a check right after
    // it sees the panel before its next update. The finger id is 1; a test that needs a second
    // finger uses another id.
    void touch(kite::TouchDispatcher::Phase phase, float x, float y = 150) {
        kite::Director::getInstance()->getTouchDispatcher()->touch(phase, 1, kite::Vec2(x, y));
    }
    // A finger on the deck page at x 160, moved to each offset in turn, then lifted.
    void drag(const std::vector<float>& offsets, bool lift = true) {
        // Offsets count from the starting x, not from the previous move: {-4, -10} touches 156 and
        // then 150, so its last move is 6 points. An empty list is a tap. With lift false the
        // finger stays down, and the test must send the Ended itself.
        touch(kite::TouchDispatcher::Began, 160);
        for (float d : offsets) touch(kite::TouchDispatcher::Moved, 160 + d);
        if (lift) touch(kite::TouchDispatcher::Ended, 160 + (offsets.empty() ? 0 : offsets.back()));
    }
    // A slow drag: steps of `step` points up to `to`.
    static std::vector<float> slow(float to, float step) {
        // The step must carry the sign of the target and must not be zero, or the loop never ends.
        // slow(-150, -3) gives fifty offsets from -3 to -150. Steps under 5 points keep the last
        // move from counting as a flick.
        std::vector<float> v;
        // The extra 0.01 keeps the end value in the list when repeated float additions land
        // slightly past it.
        for (float d = step; std::fabs(d) <= std::fabs(to) + 0.01f; d += step) v.push_back(d);
        return v;
    }
    void settle(r4BattlePvPMenu* p) {
        // Gives up after 20 frames, twice the ten a slide takes, so a slide that never ends fails
        // the caller's next check and does not hang the run.
        for (int i = 0; i < 20 && p->getSlideState() != r4BattlePvPMenu::SLIDE_IDLE; ++i) step();
    }
    // Turns to the next higher deck. The last move is 6 points, enough for a flick, and settling
    // afterwards lets calls follow one another, since a touch during a slide is not taken.
    void flickLeft(r4BattlePvPMenu* p) {
        drag({-4, -10});
        settle(p);
    }
    // Times the slide sound was started (its players set to Playing).
    static int slideSounds() { return testing_support::soundsStarted(AppSoundPlayer::SE_TABLE[18]); }
    // Rows are child tags inside the info layer. The result is null when the layer or the row is
    // missing or the row is not a text label.
    kite::LabelTTF* label(r4BattlePvPMenu* p, int row) {
        kite::Node* info = p->getChildByTag(r4BattlePvPMenu::kTagInfoLayer);
        return info ? dynamic_cast<kite::LabelTTF*>(info->getChildByTag(row)) : nullptr;
    }
    std::string text(r4BattlePvPMenu* p, int row) {
        kite::LabelTTF* l = label(p, row);
        // The marker differs from an empty string, which is a valid text for a row, so a missing
        // label cannot pass for a blank one.
        return l ? l->getString() : "<none>";
    }
    // A missing node counts as not visible, so expecting false here does not prove that the node
    // exists.
    bool visible(kite::Node* parent, int tag) {
        kite::Node* n = parent ? parent->getChildByTag(tag) : nullptr;
        return n && n->isVisible();
    }
    void tapButton(r4BattlePvPMenu* p, int tag) {
        kite::Node* b = p->getChildByTag(tag);
        // Inside a helper this assertion leaves only the helper; the calling test carries on.
        ASSERT_NE(b, nullptr);
        // The position is relative to the button's parent, while touches are given in world
        // coordinates, so the parent does the conversion.
        const kite::Vec2 at = b->getParent()->convertToWorldSpace(b->getPosition());
        touch(kite::TouchDispatcher::Began, at.x, at.y);
        step();
        touch(kite::TouchDispatcher::Ended, at.x, at.y);
    }
};

// The rule on release: a last move of at least 5 points is a flick and decides the direction by
// itself; otherwise the whole distance decides, where 150 points fall back and 170 turn the page.
// Decks 0 and 4 have no page beyond them, so a drag outwards there is blocked.
TEST_F(PreBattlePanel, AFlickOrALongDragTurnsThePageAndTheEdgesHoldStill) {
    struct Case {
        const char* name;
        int from;
        std::vector<float> offsets;
        int to;
        bool blocked;  // as the finger lifts
    };
    // Two cases sit around the flick limit: from -1 to -6 is exactly 5 points and turns, while
    // from -1 to -5.5 is 4.5 and does not. In the long drag, the move from -200 to -194 is a
    // 6-point flick to the right, which cancels the turn to the left although 194 points would be
    // far enough.
    const Case cases[] = {
        {"slow drag left short of 160", 1, slow(-150, -3), 1, false},
        {"slow drag left past 160", 1, slow(-170, -2), 2, false},
        {"slow drag right past 160", 1, slow(170, 2), 0, false},
        {"flick left", 1, {-4, -10}, 2, false},
        {"flick right", 1, {4, 10}, 0, false},
        {"last move of exactly 5", 1, {-1, -6}, 2, false},
        {"last move of 4.5, a short drag", 1, {-1, -5.5f}, 1, false},
        {"long drag left ending in a flick back", 1, {-100, -200, -194}, 1, false},
        {"a tap", 1, {}, 1, false},
        {"deck 0 dragged right", 0, {50, 200}, 0, true},
        {"deck 0 flicked right", 0, {4, 10}, 0, true},
        {"deck 0 flicked left", 0, {-4, -10}, 1, false},
        {"deck 4 dragged left", 4, {-50, -200}, 4, true},
        {"deck 4 flicked right", 4, {4, 10}, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r4BattlePvPMenu* p = panelOn(c.from);
        ASSERT_EQ(p->getCurrentDeck(), c.from);
        // The finger is kept down because the blocked flag is cleared on release and has to be
        // read before it.
        drag(c.offsets, false);
        EXPECT_EQ(p->isDragBlocked(), c.blocked);
        // Lifted at the starting x whatever the offsets were, and the expected deck still follows
        // the moves. The release position must therefore take no part in the decision: for the
        // left flick it would otherwise look like 10 points back to the right.
        touch(kite::TouchDispatcher::Ended, 160);
        EXPECT_FALSE(p->isDragBlocked());
        if (!c.blocked) {
            // A tap or a short drag also starts a slide, one whose target is the deck already on
            // screen.
            EXPECT_EQ(p->getSlideState(), r4BattlePvPMenu::SLIDE_START);
            EXPECT_EQ(p->getTargetDeck(), c.to);
        }
        settle(p);
        EXPECT_EQ(p->getSlideState(), r4BattlePvPMenu::SLIDE_IDLE);
        EXPECT_EQ(p->getCurrentDeck(), c.to);
        EXPECT_FLOAT_EQ(p->getPage(c.to)->getPositionX(), 0.0f);
    }
}

TEST_F(PreBattlePanel, OnlyAPageThatTurnsPlaysTheSlideSound) {
    // The effect's file is put in the cache before the player is shut down and started again, so
    // the restarted player finds it in place.
    testing_support::writeFile(device->cache(AppSoundPlayer::SE_TABLE[18]), "M4A-fixture");
    ASSERT_TRUE(zephraBase::Sound::Device::initialize());
    AppSoundPlayer::term();
    AppSoundPlayer::init();
    // (The player merges one effect asked twice within 100 ms: the one
    // sound comes last.)
    r4BattlePvPMenu* p = panelOn(0);
    // Sounds are counted as a difference from here, so whatever was started earlier does not
    // matter.
    const int before = slideSounds();
    drag({20, 60});  // blocked at the edge
    settle(p);
    drag(slow(-150, -3));  // back to the same deck
    settle(p);
    EXPECT_EQ(slideSounds() - before, 0);
    drag(slow(-170, -2));
    settle(p);
    ASSERT_EQ(p->getCurrentDeck(), 1);
    EXPECT_EQ(slideSounds() - before, 1);
    AppSoundPlayer::term();
}

TEST_F(PreBattlePanel, ABlockedReleaseLaysThePagesOutAtRest) {
    // Moved the open way first, then back past the start: the pages stop
    // where the finger turned, and the release puts them back at once.
    struct Case {
        int deck;
        float open, back;
    };
    for (const Case& c : {Case{0, -50, 30}, Case{4, 50, -30}}) {
        SCOPED_TRACE(c.deck);
        r4BattlePvPMenu* p = panelOn(c.deck);
        drag({c.open, c.back}, false);
        EXPECT_TRUE(p->isDragBlocked());
        EXPECT_FLOAT_EQ(p->getPage(c.deck)->getPositionX(), c.open);
        touch(kite::TouchDispatcher::Ended, 160 + c.back);
        // The last move is 80 points, well over a flick, yet a blocked release starts no slide:
        // the panel is idle at once, without a frame being stepped.
        EXPECT_EQ(p->getSlideState(), r4BattlePvPMenu::SLIDE_IDLE);
        for (int page = 0; page < UserDeck::kDecks; ++page)
            EXPECT_FLOAT_EQ(p->getPage(page)->getPositionX(), p->getSlide(page).restX) << page;
        EXPECT_FLOAT_EQ(p->getPage(c.deck)->getPositionX(), 0.0f);
        EXPECT_TRUE(p->isChangeEnabled());
        // With no slide to wait for, the start button is judged again on release: on for deck 0,
        // which is complete, and off for deck 4.
        EXPECT_TRUE(p->isStartEnabled() == kComplete[c.deck]);
    }
}

TEST_F(PreBattlePanel, ASlideMovesEveryPageTenEqualStepsToItsTarget) {
    r4BattlePvPMenu* p = panelOn(1);
    // At rest around deck 1.
    const float rest[UserDeck::kDecks] = {-320, 0, 320, 640, 960};
    for (int i = 0; i < UserDeck::kDecks; ++i) EXPECT_FLOAT_EQ(p->getSlide(i).restX, rest[i]) << i;

    drag({-4, -10});
    // Page 0 would lie at -640 from deck 2, outside that range, so it goes round by five page
    // widths to 960.
    const float target[UserDeck::kDecks] = {960, -320, 0, 320, 640};  // around deck 2
    for (int i = 0; i < UserDeck::kDecks; ++i) {
        EXPECT_FLOAT_EQ(p->getSlide(i).targetX, target[i]) << i;
        // The finger's 10 points are already in the positions before any frame runs, so the slide
        // starts from there and not from rest.
        EXPECT_FLOAT_EQ(p->getPage(i)->getPositionX(), rest[i] - 10) << i;
    }
    step();
    EXPECT_EQ(p->getSlideState(), r4BattlePvPMenu::SLIDE_MOVING);
    for (int i = 0; i < UserDeck::kDecks; ++i) {
        SCOPED_TRACE(i);
        const r4BattlePvPMenu::Slide& s = p->getSlide(i);
        EXPECT_EQ(s.frames, 1);
        // The remaining way is divided by ten. Page 1 goes from -10 to -320, a step of -31. Page 0
        // goes from -330 to 960, a step of 129, right across the screen, which is why it must stay
        // hidden on the way.
        EXPECT_FLOAT_EQ(s.step, (target[i] - (rest[i] - 10)) / 10);
        EXPECT_FLOAT_EQ(p->getPage(i)->getPositionX(), rest[i] - 10 + s.step);
        // Only the page left and the page coming in are drawn on the way.
        EXPECT_EQ(p->getPage(i)->isVisible(), i == 1 || i == 2);
    }
    EXPECT_FALSE(p->isStartEnabled());  // off while the deck changes
    // One step is done already, so with ten slide frames this runs f from 2 to 9 and leaves
    // exactly one step to go.
    for (int f = 2; f < r4BattlePvPMenu::kSlideFrames; ++f) step();
    EXPECT_EQ(p->getSlideState(), r4BattlePvPMenu::SLIDE_MOVING);
    step();  // the tenth step arrives
    EXPECT_EQ(p->getSlideState(), r4BattlePvPMenu::SLIDE_IDLE);
    // Only on arrival does the current deck change, do the targets become the new rest positions
    // and do all the pages show again.
    EXPECT_EQ(p->getCurrentDeck(), 2);
    for (int i = 0; i < UserDeck::kDecks; ++i) {
        EXPECT_EQ(p->getSlide(i).frames, 10);
        EXPECT_FLOAT_EQ(p->getSlide(i).restX, target[i]);
        EXPECT_FLOAT_EQ(p->getPage(i)->getPositionX(), target[i]);
        EXPECT_TRUE(p->getPage(i)->isVisible());
    }

    // A slide back to the same deck shows its two neighbours on the way.
    drag(slow(-30, -3));
    step();
    // A drag of 30 points in steps of 3 is neither a flick nor long enough, so deck 2 returns.
    // Either neighbour may have been pulled into view, so pages 1 to 3 are drawn.
    for (int i = 0; i < UserDeck::kDecks; ++i) EXPECT_EQ(p->getPage(i)->isVisible(), i >= 1 && i <= 3) << i;
    settle(p);
    EXPECT_EQ(p->getCurrentDeck(), 2);
    EXPECT_FLOAT_EQ(p->getPage(2)->getPositionX(), 0.0f);
}

TEST_F(PreBattlePanel, EachDeckShowsItsIndicatorsArrowsAndAStartButtonOnlyWhenComplete) {
    r4BattlePvPMenu* p = panelOn(0);
    for (int deck = 0; deck < UserDeck::kDecks; ++deck) {
        SCOPED_TRACE(deck);
        // The same panel walks from deck 0 to deck 4, so each check also covers what the previous
        // deck left behind.
        if (deck > 0) flickLeft(p);
        ASSERT_EQ(p->getCurrentDeck(), deck);
        // The indicator tags run backwards: the first deck has the highest tag and each later deck
        // one less. The marks on the pages do the same, from 10 for deck 0 down to 6 for deck 4.
        for (int t = r4BattlePvPMenu::kTagIndicatorLast; t <= r4BattlePvPMenu::kTagIndicatorFirst; ++t)
            EXPECT_EQ(visible(p, t), t == r4BattlePvPMenu::kTagIndicatorFirst - deck) << t;
        EXPECT_EQ(visible(p, r4BattlePvPMenu::kTagArrowLeft), deck != 0);
        EXPECT_EQ(visible(p, r4BattlePvPMenu::kTagArrowRight), deck != 4);
        for (int t = 6; t <= 10; ++t) EXPECT_EQ(visible(p->getPage(deck), t), t == 10 - deck) << t;
        EXPECT_EQ(p->isStartEnabled(), kComplete[deck]);
        auto* start = dynamic_cast<SpriteButton*>(p->getChildByTag(r4BattlePvPMenu::kTagStart));
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->getMenuItemSprite()->getOpacity(), kComplete[deck] ? 255 : 100);
        // Only a complete deck's start button takes the press.
        if (deck == 2 || deck == 3) {
            tapButton(p, r4BattlePvPMenu::kTagStart);
            // Deck 2 lacks leaders and must ignore the press; deck 3 is complete and must record
            // it.
            EXPECT_EQ(p->isStartRequested(), deck == 3);
            settle(p);  // a press beside a disabled button is the panel's, a tap
        }
    }
}

TEST_F(PreBattlePanel, ThePagesMarkTheMainOffensiveAndDefensiveDecks) {
    UserDeck* decks = gameData::getInstance()->getUserDeck();
    // The main, offensive and defensive decks are three different ones, 0, 1 and 3, so a mark on
    // the wrong page cannot go unseen. They are set before the panel builds its pages.
    decks->mainDeckIndex = 0;
    decks->defensiveDeckIndex = 3;
    r4BattlePvPMenu* p = panelOn(1);
    for (int i = 0; i < UserDeck::kDecks; ++i) {
        SCOPED_TRACE(i);
        kite::Node* page = p->getPage(i);
        EXPECT_EQ(visible(page, 13), i == 0);
        EXPECT_EQ(visible(page, 12), i == 1);
        EXPECT_EQ(visible(page, 11), i == 3);
        kite::Node* info = page->getChildByTag(r4BattlePvPMenu::kTagPageInfo);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(dynamic_cast<kite::LabelTTF*>(info->getChildByTag(0))->getString(),
                  std::to_string(gameData::getInstance()->getDeckTotalHP(i)));
        // The leader's card in place of the placeholder.
        EXPECT_TRUE(endsWith(textureOf(page->getChildByTag(18)), "_l2.jpg")) << textureOf(page->getChildByTag(18));
    }
    // The leaders' elements (deck 1: cards 6001, 6005, 6008) on nodes 5, 4, 3.
    const char* const icons[3] = {"btl_Lico_pw.png", "btl_Lico_tk.png", "btl_Lico_sp.png"};
    for (int line = 0; line < 3; ++line) {
        // A line takes three slots and its leader is read from the middle one: slots 1, 4 and 7.
        const UserDeckSub& s = decks->slot(1, line * 3 + 1);
        // The element is used as an index into the three icons just below, so its range is checked
        // first.
        ASSERT_TRUE(s.element >= 0 && s.element <= 2);
        EXPECT_TRUE(endsWith(textureOf(p->getPage(1)->getChildByTag(5 - line)), icons[s.element])) << line;
    }
    EXPECT_TRUE(endsWith(textureOf(p->getPage(4)->getChildByTag(4)), "btl_Lico_blank.png"));  // line 1 of deck 4
}

TEST_F(PreBattlePanel, ButtonsAreOffOnlyWhileThePanelHoldsATouch) {
    r4BattlePvPMenu* p = panelOn(1);
    touch(kite::TouchDispatcher::Began, 160);
    EXPECT_FALSE(p->isChangeEnabled());
    EXPECT_FALSE(p->isStartEnabled());
    // Both buttons return as the finger lifts, before the tap's slide has run, because the deck
    // stays the same and is complete.
    touch(kite::TouchDispatcher::Ended, 160);
    EXPECT_TRUE(p->isChangeEnabled());
    EXPECT_TRUE(p->isStartEnabled());
    // The tap's slide has to finish first, or the drag that follows would not be taken.
    settle(p);

    // A touch while a slide runs is not taken: it leaves the buttons alone.
    drag({-4, -10});
    step();
    ASSERT_EQ(p->getSlideState(), r4BattlePvPMenu::SLIDE_MOVING);
    touch(kite::TouchDispatcher::Began, 160);
    // Had the panel taken this touch, the change button would be off now.
    EXPECT_TRUE(p->isChangeEnabled());
    touch(kite::TouchDispatcher::Ended, 160);
    settle(p);
    EXPECT_EQ(p->getCurrentDeck(), 2);
    EXPECT_TRUE(p->isChangeEnabled());
    EXPECT_FALSE(p->isStartEnabled());  // deck 2 is incomplete

    // On an incomplete deck a touch's end does not switch the start button on.
    drag({});
    EXPECT_FALSE(p->isStartEnabled());
}

TEST_F(PreBattlePanel, ASlideArrivingUnderAHeldButtonChecksTheDeckOnceTheButtonIsLetGo) {
    r4BattlePvPMenu* p = panelOn(2);  // incomplete; deck 1 is complete
    ASSERT_FALSE(p->isStartEnabled());
    drag({4, 10});
    step();
    kite::Node* b = p->getChildByTag(r4BattlePvPMenu::kTagChange);
    const kite::Vec2 at = b->getParent()->convertToWorldSpace(b->getPosition());
    kite::TouchDispatcher* d = kite::Director::getInstance()->getTouchDispatcher();
    // A second finger presses the change button while the slide is still moving. The slide may
    // arrive during the press, but the start button is judged only after the press ends.
    d->touch(kite::TouchDispatcher::Began, 2, at);
    ASSERT_TRUE(p->isSpriteButtonSelected());
    settle(p);
    EXPECT_EQ(p->getCurrentDeck(), 1);
    // Slid off the button and let go: no change asked, the deck checked.
    d->touch(kite::TouchDispatcher::Moved, 2, kite::Vec2(160, 150));
    d->touch(kite::TouchDispatcher::Ended, 2, kite::Vec2(160, 150));
    // The deck check is looked for after one more frame, not straight from the release.
    step();
    EXPECT_FALSE(p->isChange());
    EXPECT_TRUE(p->isStartEnabled());
}

TEST_F(PreBattlePanel, ASlideEndingWhileAnotherOpponentIsAskedForLeavesTheStartButtonOff) {
    r4BattlePvPMenu* p = panelOn(2);
    drag({4, 10});  // to deck 1, complete
    step();
    // What the scene does when it sends the change request.
    p->startButtonEnable(false);
    p->changeButtonEnable(false);
    p->setTouchEnabled(false);
    // Deck 1 is complete, so the arriving slide would normally switch the start button on. It must
    // not do so while the request is out, since the opponent on screen is about to be replaced.
    settle(p);
    EXPECT_EQ(p->getCurrentDeck(), 1);
    EXPECT_FALSE(p->isStartEnabled());
    // The reply is in.
    p->setInfo(record());
    // Without an argument this enables the button only for a complete deck: the same call in
    // panelOn() left it off on deck 2, and here it comes on for deck 1.
    p->startButtonEnable();
    p->changeButtonEnable(true);
    p->setTouchEnabled(true);
    EXPECT_TRUE(p->isStartEnabled());
}

TEST_F(PreBattlePanel, TheChangeButtonAsksOnlyWhileChangesAreLeft) {
    HTTP_PRE_BATTLE none = record();
    none.change_count = 0;
    r4BattlePvPMenu* p = panelOn(1, none);
    auto* change = dynamic_cast<SpriteButton*>(p->getChildByTag(r4BattlePvPMenu::kTagChange));
    ASSERT_NE(change, nullptr);
    EXPECT_FALSE(p->isChangeEnabled());
    EXPECT_EQ(change->getNormalSprite()->getColor(), kite::Color3B(185, 185, 185));
    EXPECT_EQ(text(p, 5), " 0");
    tapButton(p, r4BattlePvPMenu::kTagChange);
    // Calls the handler directly as well, so the refusal is tested in the handler and not only in
    // the button's touch handling.
    p->change();
    EXPECT_FALSE(p->isChange());
    // A touch's end keeps it off and grey.
    drag({});
    EXPECT_FALSE(p->isChangeEnabled());
    EXPECT_EQ(change->getNormalSprite()->getColor(), kite::Color3B(185, 185, 185));

    HTTP_PRE_BATTLE one = record();
    one.change_count = 1;
    p->setInfo(one);
    p->changeButtonEnable(true);
    EXPECT_EQ(change->getNormalSprite()->getColor(), kite::Color3B::white());
    tapButton(p, r4BattlePvPMenu::kTagChange);
    EXPECT_TRUE(p->isChange());
    // Reading the request clears it, so one press can lead to only one change.
    EXPECT_FALSE(p->isChange());  // taken once
}

TEST_F(PreBattlePanel, TheOpponentsRecordFillsTheLabels) {
    HTTP_PRE_BATTLE r = record();
    r4BattlePvPMenu* p = panelOn(1, r);
    EXPECT_EQ(text(p, 0), "露露");
    EXPECT_EQ(text(p, 1), "45");
    EXPECT_EQ(text(p, 2), "33");
    EXPECT_EQ(text(p, 3), "9勝2敗");
    EXPECT_EQ(text(p, 4), "");
    EXPECT_EQ(text(p, 5), " 2");
    EXPECT_EQ(text(p, 6), "??????");
    EXPECT_EQ(text(p, 8), "白銀");
    EXPECT_EQ(text(p, 9), "12次");
    // The file name is put together from the leader's id, 106, and its limit break count, 4.
    EXPECT_TRUE(endsWith(textureOf(p->getChildByTag(r4BattlePvPMenu::kTagLeader)), "fairy_106_4_l2.jpg"));
    EXPECT_FLOAT_EQ(p->getChildByTag(r4BattlePvPMenu::kTagLeader)->getScaleX(), 0.615f);
    EXPECT_TRUE(endsWith(textureOf(p->getChildByTag(r4BattlePvPMenu::kTagEmblem)), "cmm_emblem_03.png"));
    // Lines 1, 2, 3 on nodes 44, 43, 42.
    EXPECT_TRUE(endsWith(textureOf(p->getChildByTag(44)), "btl_Lico_tk.png"));
    EXPECT_TRUE(endsWith(textureOf(p->getChildByTag(43)), "btl_Lico_pw.png"));
    EXPECT_TRUE(endsWith(textureOf(p->getChildByTag(42)), "btl_Lico_sp.png"));

    // A computer opponent: its npc_name.
    r.target_user.name = "";
    r.target_user.npc_name = "訓練師";
    p->setInfo(r);
    EXPECT_EQ(text(p, 0), "訓練師");
}

TEST_F(PreBattlePanel, TheResultIconFollowsRankUpsAndStreaks) {
    struct Case {
        int rankUp;
        bool lastRank;
        int wins;
        const char* icon;
        const char* streak;  // null: no number
    };
    // A rank-up count of exactly 1 comes before the streak: the first case has 3 wins and still
    // shows the rank-up icon, and on the last rank the lose-reset icon takes its place. A count of
    // 2 falls through to the wins. The streak number is the wins plus one, the fight about to
    // start included, so 3 wins show 4.
    const Case cases[] = {
        {1, false, 3, "btl_ico_rankup.png", nullptr},
        {1, true, 0, "btl_ico_losereset.png", nullptr},
        {0, false, 3, "btl_ico_rensyou.png", "4"},
        {0, false, 0, "btl_ico_firstwin.png", nullptr},
        {2, false, 0, "btl_ico_firstwin.png", nullptr},
    };
    r4BattlePvPMenu* p = panelOn(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        HTTP_PRE_BATTLE r = record();
        r.rank_up_count = c.rankUp;
        r.last_rank = c.lastRank;
        r.win_count = c.wins;
        // The fourth case follows the one with a number, so setInfo() must also remove the old
        // number.
        p->setInfo(r);  // again over the last case's icon and number
        kite::Node* icon = p->getChildByTag(r4BattlePvPMenu::kTagResultIcon);
        EXPECT_TRUE(endsWith(textureOf(icon), c.icon)) << textureOf(icon);
        auto* n = dynamic_cast<kite::LabelAtlas*>(p->getChildByTag(r4BattlePvPMenu::kTagStreak));
        ASSERT_EQ(n != nullptr, c.streak != nullptr);
        // Cases without a number have nothing more to check, and going on would use a null
        // pointer.
        if (!n) continue;
        EXPECT_EQ(n->getString(), c.streak);
        EXPECT_FLOAT_EQ(n->getPositionX(), icon->getPositionX() - 5);
        EXPECT_FLOAT_EQ(n->getPositionY(), icon->getPositionY() - 9);
        EXPECT_EQ(n->getZOrder(), icon->getZOrder() + 1);
    }
}

TEST_F(PreBattlePanel, TheComboTimerShowsOnlyARunningComboAndSaysWhenItEnds) {
    auto now = [] { return static_cast<int>(std::time(nullptr)); };
    struct Case {
        int combo;
        bool ends;  // false: no end time
        int endIn;  // seconds from now
        bool shown;
    };
    r4BattlePvPMenu* p = panelOn(1);
    // The timer needs both a combo of at least 2 and an end time still ahead. The first case lacks
    // the combo, the second has run out and the third has no end time.
    for (const Case& c : {Case{1, true, 600, false}, Case{2, true, -5, false}, Case{2, false, 0, false},
                          Case{3, true, 600, true}}) {
        SCOPED_TRACE(c.combo);
        HTTP_PRE_BATTLE r = record();
        r.combo = c.combo;
        r.combo_end_at = c.ends ? now() + c.endIn : 0;
        p->setInfo(r);
        step();
        EXPECT_EQ(label(p, 10)->isVisible(), c.shown);
        EXPECT_EQ(label(p, 11)->isVisible(), c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(text(p, 10), "3連擊中");
        // The clock may pass a second between taking the end time and drawing the label, so 600
        // seconds left may read as either text.
        EXPECT_TRUE(text(p, 11) == "剩餘 10:00" || text(p, 11) == "剩餘 09:59") << text(p, 11);
    }
    // Running out while shown.
    HTTP_PRE_BATTLE r = record();
    r.combo = 2;
    // Two seconds of real time: the label must first be seen running, and then change while frames
    // are stepped.
    r.combo_end_at = now() + 2;
    p->setInfo(r);
    ASSERT_TRUE(label(p, 11)->isVisible());
    const std::string over = r4MessageManager::Get_Message(1214);
    // An empty message would let the wait below succeed on a blank label.
    ASSERT_FALSE(over.empty());
    EXPECT_TRUE(stepUntil([&] { return text(p, 11) == over; }));
}

// ---- in the battle scene, against the local server

size_t discard(char*, size_t size, size_t n, void*) { return size * n; }

// A plain blocking GET past the game's own client. An HTTP error still counts as a completed
// transfer, so codes such as 400 come back as they are; 0 means that the transfer itself failed.
long getStatus(const std::string& url) {
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Without a callback libcurl writes the body to standard output. The callback must report
    // every byte as taken, or the transfer is aborted.
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
    long status = 0;
    if (curl_easy_perform(c) == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(c);
    return status;
}

TEST_F(PreBattlePanel, ChangesRefillThePanelUntilNoneIsLeftAndStartPostsTheDeckOnScreen) {
    SceneBattle* b = enterArenaBattle(0);
    ASSERT_TRUE(stepUntilMode(MODE_PRE_BATTLE, 1));
    r4BattlePvPMenu* p = b->Get_PvPMenu();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(text(p, 0), "露露");
    EXPECT_EQ(text(p, 5), " 2");
    EXPECT_EQ(text(p, 10), "2連擊中");  // the world's combo runs for 754 s more
    EXPECT_TRUE(label(p, 11)->isVisible());

    pressChange();
    // Entering the scene makes the first confirm request and each change one more, so the first
    // change brings the total to 2. Waiting for the sub-step too makes sure the reply has been put
    // into the panel before the labels are read.
    ASSERT_TRUE(stepUntil([&] { return device->requests("/battle_arena/confirm").size() == 2 && b->Get_SubStep() == 1; }));
    EXPECT_EQ(b->Get_PvPMenu(), p);  // refilled, not rebuilt
    EXPECT_EQ(text(p, 0), "訓練師\"阿凱\"");
    EXPECT_EQ(text(p, 2), "20");
    EXPECT_EQ(text(p, 5), " 1");
    EXPECT_TRUE(endsWith(textureOf(p->getChildByTag(r4BattlePvPMenu::kTagLeader)), "fairy_101_0_l2.jpg"));
    EXPECT_TRUE(p->isChangeEnabled());

    pressChange();
    ASSERT_TRUE(stepUntil([&] { return device->requests("/battle_arena/confirm").size() == 3 && b->Get_SubStep() == 1; }));
    EXPECT_EQ(text(p, 0), "露露");
    EXPECT_EQ(text(p, 5), " 0");
    EXPECT_FALSE(p->isChangeEnabled());
    pressChange();
    // Gives a wrongly sent request a few frames to go out before the count is checked.
    for (int i = 0; i < 10; ++i) step();
    EXPECT_EQ(device->requests("/battle_arena/confirm").size(), 3u);
    // Asked directly, the server refuses a further change too. This comes after the count of 3 is
    // checked, so it cannot add to it.
    EXPECT_EQ(getStatus(device->server().baseUrl() + "battle_arena/confirm"), 400);

    // Deck 0 to deck 1 by finger, then start.
    flickLeft(p);
    ASSERT_EQ(p->getCurrentDeck(), 1);
    tapButton(p, r4BattlePvPMenu::kTagStart);
    // Accepts any later mode as well, since the scene may have moved on by the time the condition
    // is looked at.
    ASSERT_TRUE(stepUntil([&] { return b->Get_Mode() >= MODE_DOWNLOAD; }));
    const std::vector<devserver::Request> starts = device->requests("/battles");
    ASSERT_EQ(starts.size(), 1u);
    // The scene was entered with deck 0, so an attack deck of 1 shows that the request takes the
    // deck on screen.
    EXPECT_EQ(starts.back().body,
              "{ \"kind\":1,\"attack_deck_sort_order\":1,\"defense_user_id\":7001,\"support_user_id\":0,\"stage_id\":0 }");
}

// ---- pictures

class PreBattlePictures : public PreBattlePanel {
protected:
    // Writes a picture to look at and fails only if it cannot be written; it compares nothing.
    void shoot(const std::string& name) {
        const std::string path = testing_support::testOutputDir() + "/" + name + ".png";
        EXPECT_TRUE(kite::writeScreenshot(path, 640, 960)) << path;
    }
};

TEST_F(PreBattlePictures, ThePanelOnTheFirstAndOnAMiddleDeck) {
    HTTP_PRE_BATTLE r = record();
    // Three wins bring the streak icon and its number 4 into the picture.
    r.win_count = 3;
    r4BattlePvPMenu* p = panelOn(0, r);
    step();
    shoot("prebattle_deck0");
    kite::Rasterizer::View half;
    half.width = 320;
    half.height = 480;
    // The one picture compared with a stored image, drawn at half the width and height of the
    // saved screenshots.
    EXPECT_TRUE(testing_support::matchesGolden("prebattle_deck0", half, {8, 200}));
    flickLeft(p);
    flickLeft(p);
    step();
    shoot("prebattle_deck2");

    // The battle scene's own, against the server (the combo timer runs).
    SceneBattle* b = enterArenaBattle(1);
    ASSERT_TRUE(stepUntilMode(MODE_PRE_BATTLE, 1));
    for (int i = 0; i < 5; ++i) step();
    shoot("prebattle_scene_deck1");
    (void)b;
}

}  // namespace
