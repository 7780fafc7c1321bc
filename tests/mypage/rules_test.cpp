// My page's rules without a screen: the two replies read into records and
// the game state, where banners, native words and news lead, the page
// addresses, the gauge's tint, the voice and tab names, and the touch rules
// on synthetic finger streams (flicks, moves, taps on the cards and the
// leader, the carousel's places, dots and turning, the lines' places).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Common/PrintMsg.h"
#include "Common/gameData.h"
#include "Scene/MypageGesture.h"
#include "Scene/MypageReplyCodec.h"
#include "Scene/MypageRules.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"

namespace {

using MypageReply::HTTP_INFO;
using MypageRules::Tap;

// Gives each test a new game state and a documents directory of its own, so neither a profile nor
// a log line of one test is seen by the next.
class MypageRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameData::deleteInstance();
        ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(dir.path().c_str()));
        // The log is closed once the directory has changed, so that no file opened under an
        // earlier test's folder stays in use.
        PrintMsg::closeLogFile();
    }
    void TearDown() override {
        PrintMsg::closeLogFile();
        gameData::deleteInstance();
    }
    static gameData& game() { return *gameData::getInstance(); }
    // The diagnostic log so far.
    static std::string log() {
        const std::string path = zephraBase::IO::Directory::getDocumentsDirectory() + "/DebugLog.txt";
        // The file may not exist before something is logged; that reads as an empty log, so its
        // size can still serve as a starting offset.
        return testing_support::exists(path) ? testing_support::readFile(path) : std::string();
    }
    // As a member it outlives TearDown, so the folder is still there while the log is closed.
    testing_support::TempDir dir;
};

// ---------------------------------------------------------------- replies

TEST_F(MypageRulesTest, BannersAreReadOnlyUnderTheServersSpellingAndSortedByStatus) {
    // Ids 1 and 4 belong in the carousel's list, 2 and 5 compete for the one event banner, and 3,
    // with status 0, goes nowhere.
    const std::string banners =
        R"([{"id":1,"status":1,"url":"http://h/a","native":"","image_file":"b1.png"},)"
        R"({"id":2,"status":2,"url":"http://h/e","native":"odekake","image_file":"ev.png"},)"
        R"({"id":3,"status":0,"url":"http://h/old","native":"","image_file":"b3.png"},)"
        R"({"id":4,"status":"1","url":"null","native":"link","image_file":"b4.png"},)"
        R"({"id":5,"status":2,"url":"http://h/e2","native":"","image_file":"ev2.png"}])";
    HTTP_INFO info;
    // The reader looks for the key "banenrs"; the loop below hands it the same array under
    // "banners" and expects nothing.
    MypageReply::readBanners(("{\"banenrs\":" + banners + "}").c_str(), info);
    ASSERT_EQ(info.banners.size(), 2u);
    EXPECT_EQ(info.banners[0].id, 1);
    EXPECT_EQ(info.banners[0].image_file, "b1.png");
    EXPECT_EQ(info.banners[1].id, 4);  // a status given as text counts too
    EXPECT_EQ(info.banners[1].url, "");  // "null" stands for none
    EXPECT_EQ(info.eventBanner.id, 5);    // the last status-2 banner
    EXPECT_EQ(info.eventBanner.url, "http://h/e2");

    // The other key, an error text that is not JSON and an empty reply must each leave a new
    // record as it was made.
    for (const std::string& text : {"{\"banners\":" + banners + "}", std::string("{ error: code=500}"), std::string()}) {
        HTTP_INFO none;
        MypageReply::readBanners(text.c_str(), none);
        EXPECT_TRUE(none.banners.empty()) << text;
        EXPECT_TRUE(none.eventBanner.image_file.empty()) << text;
    }
    HTTP_INFO failed;
    // A null body is accepted as well and reads as no banners.
    MypageReply::readBanners(nullptr, failed);
    EXPECT_TRUE(failed.banners.empty());
}

TEST_F(MypageRulesTest, TheMessageFillsTheRecordTheMarqueeAndTheOneShotPage) {
    MarqueeMessage old;
    old.type = 0;
    old.text = "old";
    // Pushed before the reply is read, so that a count of two afterwards shows the list was
    // replaced; appending would give three.
    game().Pushback_Marquee(old);
    // The types are mixed on purpose: "force_topic" is the text "true", and "kind" comes both as
    // text ("9") and as a number (13). Both forms must read alike.
    const char* reply = R"({"force_topic":"true","guild_name":"團","news":[)"
                        R"({"kind":"9","text":"活動","url":"topics/31"},{"kind":13,"text":"競技場","url":"null"},)"
                        R"({"kind":"5","text":null,"url":null}],)"
                        R"("marquee_messages":[{"category":0,"message":"歡迎"},{"category":1,"message":"減半"}],)"
                        R"("oneshot":true,"oneshot_path":"/oneshot/welcome","mypage_voice":"v_home",)"
                        R"("leader_messages":{"line1_leader_message":"一","line2_leader_message":"二"},)"
                        R"("leader_voices":{"line1_leader_voice":"a.m4a","line2_leader_voice":"null"}})";
    HTTP_INFO info;
    MypageReply::readMessage(reply, info, game());
    EXPECT_TRUE(info.forceTopic);
    EXPECT_EQ(info.guildName, "團");
    ASSERT_EQ(info.news.size(), 3u);
    EXPECT_EQ(info.news[0].kind, 9);
    EXPECT_EQ(info.news[0].url, "topics/31");
    EXPECT_EQ(info.news[1].kind, 13);
    EXPECT_EQ(info.news[1].url, "");
    EXPECT_EQ(info.news[2].text, "");  // a JSON null is no text
    EXPECT_EQ(info.news[2].url, "");
    ASSERT_EQ(info.marquees.size(), 2u);
    // The game state's marquee list was emptied first.
    ASSERT_EQ(game().marquees.size(), 2u);
    EXPECT_EQ(game().Get_MarqueeText(0), "歡迎");
    EXPECT_EQ(game().Get_MarqueeText(1), "減半");
    EXPECT_TRUE(game().userProfile.oneshot);
    EXPECT_STREQ(game().userProfile.oneshotPath, "/oneshot/welcome");
    EXPECT_EQ(info.mypageVoice, "v_home");
    // The index is the line's number less one, and a line the reply leaves out, here the third,
    // stays empty.
    EXPECT_EQ(info.leaderMessage[1], "二");
    EXPECT_EQ(info.leaderMessage[2], "");
    EXPECT_EQ(info.leaderVoice[0], "a.m4a");
    EXPECT_EQ(info.leaderVoice[1], "null");  // voices keep their text: MypageRules::voiceFile reads it
}

TEST_F(MypageRulesTest, AOneShotPathTooLongForTheRecordOpensNoPage) {
    struct Case {
        const char* name;
        std::string reply;
        bool oneshot;
        std::string path;
        bool refused;
    };
    // With its closing zero, 127 characters take 128 bytes, and one character more is refused
    // whole rather than cut short, since a cut path would lead to another page.
    const std::string fits(127, 'p'), over(128, 'p');
    const Case cases[] = {
        {"127 characters", R"({"oneshot":true,"oneshot_path":")" + fits + "\"}", true, fits, false},
        {"128 characters", R"({"oneshot":true,"oneshot_path":")" + over + "\"}", false, "", true},
        {"no path", R"({"oneshot":true})", false, "", false},
        {"flag off", R"({"oneshot":false,"oneshot_path":"/x"})", false, "", false},
        {"not a reply", "garbage", false, "", false},
    };
    for (const Case& c : cases) {
        // The search for the refusal starts where the log ended before this case, so a line logged
        // by an earlier case is not counted.
        const size_t logged = log().size();
        // An earlier path and a raised flag are set first, so the expected false and "" prove that
        // the reader clears both, even when the reply cannot be parsed.
        std::strcpy(game().userProfile.oneshotPath, "/earlier");
        game().userProfile.oneshot = true;
        HTTP_INFO info;
        MypageReply::readMessage(c.reply.c_str(), info, game());
        EXPECT_EQ(game().userProfile.oneshot, c.oneshot) << c.name;
        EXPECT_EQ(game().userProfile.oneshotPath, c.path) << c.name;
        EXPECT_EQ(log().find("oneshot_path of 128 characters refused", logged) != std::string::npos, c.refused)
            << c.name;
    }
    // The base ends in a slash, so a leading slash of the path is dropped and one stays between
    // them. An empty path gives an empty address, not the bare base.
    EXPECT_EQ(MypageRules::oneShotUrl("http://h:1/", "/oneshot/welcome"), "http://h:1/oneshot/welcome");
    EXPECT_EQ(MypageRules::oneShotUrl("http://h:1/", "page"), "http://h:1/page");
    EXPECT_EQ(MypageRules::oneShotUrl("http://h:1/", ""), "");
}

// ---------------------------------------------------------------- where things lead

TEST_F(MypageRulesTest, BannersNativeWordsAndNewsLeadToTheirScreensAndPages) {
    struct BannerCase {
        const char* native;
        Tap::Kind kind;
        SceneId scene;
    };
    // The words match exactly, case included: "Odekake" is not "odekake" and so opens the banner's
    // page, as do an empty word and an unknown one. In rows that are not Tap::Scene the scene is a
    // filler and is not compared.
    const BannerCase banners[] = {
        {"mivetroom", Tap::Scene, SceneId::MivvetRoom},  {"odekake", Tap::Scene, SceneId::QuestSelect},
        {"battlearena", Tap::Scene, SceneId::BattleArena}, {"vchip", Tap::Scene, SceneId::Exchange},
        {"datachange", Tap::Scene, SceneId::DataExchange}, {"Odekake", Tap::Page, SceneId::Mypage},
        {"", Tap::Page, SceneId::Mypage},                {"link", Tap::Review, SceneId::Mypage},
        {"gacha", Tap::Page, SceneId::Mypage},
    };
    for (const BannerCase& c : banners) {
        MypageReply::HTTP_INFO_BANNER b;
        b.native = c.native;
        b.url = "https://store.example/app";
        const Tap t = MypageRules::bannerTap(b);
        EXPECT_EQ(t.kind, c.kind) << c.native;
        // A scene tap is judged by its scene; a page or review tap must carry the banner's address
        // unchanged.
        if (c.kind == Tap::Scene)
            EXPECT_EQ(t.scene, c.scene) << c.native;
        else
            EXPECT_EQ(t.url, b.url) << c.native;
    }
    MypageReply::HTTP_INFO_BANNER event;
    event.native = "link";
    event.url = "http://h/e";
    EXPECT_EQ(MypageRules::eventTap(event).kind, Tap::Page);  // "link" means nothing on the event banner
    event.native = "vchip";
    EXPECT_EQ(MypageRules::eventTap(event).scene, SceneId::Exchange);

    struct NewsCase {
        int kind;
        std::string url;
        Tap::Kind tap;
        SceneId scene;
        std::string page;
    };
    const std::string base = "http://h:1/";
    const std::string longPath(300, 'n');
    // The URL is looked at first and the kind decides the scene only when there is none. With a
    // URL, kind 9 also gets "/?tab_id=3" at its end. The long row comes to 11 + 300 + 10 = 321
    // characters. Kinds 9 and 5 without a URL lead nowhere.
    const NewsCase news[] = {
        {9, "topics/31", Tap::Page, SceneId::Mypage, base + "topics/31/?tab_id=3"},
        {9, longPath, Tap::Page, SceneId::Mypage, base + longPath + "/?tab_id=3"},  // built whole
        {5, "notices/7", Tap::Page, SceneId::Mypage, base + "notices/7"},
        {13, "notices/8", Tap::Page, SceneId::Mypage, base + "notices/8"},          // a URL comes first
        {13, "", Tap::Scene, SceneId::BattleArena, ""},
        {12, "", Tap::Scene, SceneId::BathRoom, ""},
        {11, "", Tap::Scene, SceneId::MivvetRoom, ""},
        {14, "", Tap::Scene, SceneId::MivvetRoom, ""},
        {9, "", Tap::None, SceneId::Mypage, ""},
        {5, "", Tap::None, SceneId::Mypage, ""},
    };
    for (const NewsCase& c : news) {
        MypageReply::HTTP_INFO_NEWS n;
        n.kind = c.kind;
        n.url = c.url;
        const Tap t = MypageRules::newsTap(base, n);
        // The message shows the URL's length instead of its text, since one row's is 300
        // characters long.
        EXPECT_EQ(t.kind, c.tap) << c.kind << " " << c.url.size();
        if (c.tap == Tap::Scene) { EXPECT_EQ(t.scene, c.scene) << c.kind; }
        if (c.tap == Tap::Page) { EXPECT_EQ(t.url, c.page) << c.kind; }
    }
}

TEST_F(MypageRulesTest, TheTintGrowsAsTheGaugeFallsAndTheAlertsStartAt33) {
    struct Case {
        int gauge, alpha;
        bool alert;
    };
    // The alpha is (100 - gauge) * 255 / 100 with the fraction dropped, the gauge being held to
    // 0..100 first. Gauge 34 gives 66 * 2.55 = 168.3, so 168; 33 gives 170.85, so 170; -5 counts
    // as 0 and 101 as 100. The alert includes 33 itself.
    const Case cases[] = {{100, 0, false}, {0, 255, true}, {34, 168, false}, {33, 170, true},
                          {-5, 255, true}, {60, 102, false}, {101, 0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(MypageRules::tintAlpha(c.gauge), c.alpha) << c.gauge;
        EXPECT_EQ(MypageRules::gaugeAlert(c.gauge), c.alert) << c.gauge;
    }
}

TEST_F(MypageRulesTest, VoiceAndTabNames) {
    EXPECT_EQ(MypageRules::voiceFile(""), "");
    EXPECT_EQ(MypageRules::voiceFile("null"), "");
    EXPECT_EQ(MypageRules::voiceFile("voice_null_01"), "");  // holding "null" names none
    // The extension is added only when the name does not already end in it.
    EXPECT_EQ(MypageRules::voiceFile("voice_a"), "voice_a.m4a");
    EXPECT_EQ(MypageRules::voiceFile("voice_a.m4a"), "voice_a.m4a");
    EXPECT_EQ(MypageRules::lineTabImage(0, true, 0), "myp_linel1_pn.png");
    EXPECT_EQ(MypageRules::lineTabImage(1, false, 1), "myp_lines2_gr.png");
    EXPECT_EQ(MypageRules::lineTabImage(2, false, 2), "myp_lines3_bl.png");
    // An empty centre slot (element -1) and any element past the three read "pn".
    EXPECT_EQ(MypageRules::lineTabImage(2, true, -1), "myp_linel3_pn.png");
    EXPECT_EQ(MypageRules::lineTabImage(0, false, 3), "myp_lines1_pn.png");
}

// ---------------------------------------------------------------- touch rules

// A finger from x0 along y, moved by the steps given (one move event each),
// then released where it is.
MypageGesture stream(float x0, float y, const std::vector<float>& steps) {
    MypageGesture g;
    g.began({x0, y});
    float x = x0;
    for (float dx : steps) {
        // Steps are added up, so the finger is released at the last moved place; with no steps it
        // goes down and up on the same point.
        x += dx;
        g.moved({x, y});
    }
    g.ended({x, y});
    return g;
}

// The total is a float, so the division keeps its fraction: -99 in 8 moves is -12.375 each. The
// count must not be 0.
std::vector<float> even(float total, int moves) { return std::vector<float>(static_cast<size_t>(moves), total / moves); }

TEST(MypageGestureTest, FlicksFromTheDragTheLastMoveAndTheMoveCount) {
    struct Case {
        const char* name;
        std::vector<float> steps;
        MypageGesture::Flick flick;
    };
    // Nine moves of about -17.6 make -158, and the tenth takes it back to -150: far enough for a
    // slow flick, but ending the other way.
    std::vector<float> lastRight = even(-158, 9);
    lastRight.push_back(8);  // -150 in all, the last move 8 points right
    // Two ways to flick. A drag of more than 100 points counts however slow: -101 in 25 moves
    // does, -100 does not. A shorter one needs few moves and a last move of at least 8: three
    // moves ending in -8 pass, ending in -7 they do not. Eight moves are too many, though each is
    // over 12 points. A last move of 8 against the drag cancels it. Leftward is forward.
    const Case cases[] = {
        {"slow -101", even(-101, 25), MypageGesture::kFlickForward},
        {"slow -100", even(-100, 25), MypageGesture::kNoFlick},
        {"slow +100", even(100, 25), MypageGesture::kFlickBackward},
        {"-99 in 8 moves", even(-99, 8), MypageGesture::kNoFlick},
        {"+99 in 8 moves", even(99, 8), MypageGesture::kNoFlick},
        {"quick -20 (last move -8)", {-6, -6, -8}, MypageGesture::kFlickForward},
        {"quick +20 (last move +8)", {6, 6, 8}, MypageGesture::kFlickBackward},
        {"quick, last move 7", {-6, -7, -7}, MypageGesture::kNoFlick},
        {"-150, last move +8", lastRight, MypageGesture::kNoFlick},
        {"+150, last move -8", {20, 20, 20, 20, 20, 20, 20, 20, -2, -8}, MypageGesture::kNoFlick},
    };
    for (const Case& c : cases) EXPECT_EQ(stream(200, 260, c.steps).checkFlick(), c.flick) << c.name;
}

TEST(MypageGestureTest, PlacesAndMoves) {
    struct Place {
        float y;
        int area;
    };
    // Area 2 takes y from 45 to 90, both ends included, and area 1 starts at 200; what lies
    // between or below is 0.
    for (const Place& p : {Place{44, 0}, Place{45, 2}, Place{90, 2}, Place{91, 0}, Place{199, 0}, Place{200, 1}})
        EXPECT_EQ(MypageGesture::touchPlace(p.y), p.area) << p.y;
    // Ten points either way make a move, ten included, but only when the touch lies in one of the
    // two areas.
    EXPECT_TRUE(stream(100, 260, {-10}).isMoveTouch());
    EXPECT_TRUE(stream(100, 70, {10}).isMoveTouch());
    EXPECT_FALSE(stream(100, 260, {-9.5f}).isMoveTouch());
    EXPECT_FALSE(stream(100, 150, {-40}).isMoveTouch());  // outside both areas
    MypageGesture arrow = stream(290, 70, {});
    EXPECT_TRUE(arrow.tappedIn(MypageGesture::kRightArrow));
    EXPECT_FALSE(arrow.tappedIn(MypageGesture::kLeftArrow));
    arrow.began({290, 70});
    EXPECT_FALSE(arrow.tappedIn(MypageGesture::kRightArrow));  // the finger is still down
}

// The idle frames of one touch, each after its event, with the cards' boxes
// given.
struct Taps {
    // The index of a box is the index of its card in cards, so both lists must keep the same
    // order.
    std::vector<kite::Rect> boxes;
    std::vector<MypageGesture::BTN_INFO> cards;
    // The tint calls in the order they came: the card's index and whether it was greyed.
    std::vector<std::pair<int, bool>> tints;
    MypageGesture g;
    int line = 0;

    void frame() {
        // Gives the first box that holds the point, or -1 when the finger is on no card.
        auto cardAt = [this](const kite::Vec2& p) {
            for (size_t i = 0; i < boxes.size(); ++i)
                if (boxes[i].containsPoint(p)) return static_cast<int>(i);
            return -1;
        };
        // The gesture is polled: the events only store points, and this call, once a frame, turns
        // them into a press, a tint or a tap.
        g.checkTouch(cards, cardAt, line, [this](int i, bool on) { tints.push_back({i, on}); });
    }
    // Down at from, moved by dx in `moves` moves, released; a frame after
    // each event and one more.
    void touch(const kite::Vec2& from, float dx, int moves) {
        g.began(from);
        frame();
        // With 0 moves the loop is skipped, which makes a plain tap; dx 10 in 3 moves passes 3.33
        // and 6.67 before 10.
        for (int k = 1; k <= moves; ++k) {
            g.moved(from + kite::Vec2(dx * k / moves, 0));
            frame();
        }
        g.ended(from + kite::Vec2(dx, 0));
        frame();
        // The points are forgotten only after the frame that saw the release, or the tap would be
        // lost. The last frame then shows that nothing is left pressed and that the tap's event
        // stays.
        g.resetPoints();
        frame();
    }
};

TEST(MypageGestureTest, ASideCardOrTheLeaderTappedInPlaceOpensTheDeckPanelAtItsSlot) {
    struct Case {
        const char* name;
        kite::Vec2 at;
        float dx;
        int moves;
        int line;
        int event, slot;
    };
    const Case cases[] = {
        {"left card tapped", {45, 255}, 0, 0, 0, MypageGesture::kEventDeckPanel, 3},
        {"left card dragged 10", {45, 255}, 10, 3, 0, MypageGesture::kEventNone, 0},
        {"left card moved 9", {45, 255}, 9, 3, 0, MypageGesture::kEventDeckPanel, 3},
        {"leader on line 3", {250, 300}, 0, 0, 2, MypageGesture::kEventDeckPanel, 7},
        {"leader's rectangle, upper corner", {300, 400}, 0, 0, 1, MypageGesture::kEventDeckPanel, 4},
        {"beside the leader", {199, 300}, 0, 0, 0, MypageGesture::kEventNone, 0},
        {"leader swiped", {250, 300}, -60, 6, 0, MypageGesture::kEventNone, 0},
    };
    for (const Case& c : cases) {
        Taps t;
        // The box spans x 13 to 77 and y 212 to 298, so (45, 255) is its middle and the leader's
        // points fall outside it.
        t.boxes = {kite::Rect(13, 212, 64, 86)};
        t.cards = {{24, MypageGesture::kEventDeckPanel, 3}};
        t.line = c.line;
        t.touch(c.at, c.dx, c.moves);
        EXPECT_EQ(t.g.tapEvent, c.event) << c.name;
        // A slot means something only together with an event, so it is not compared when none is
        // expected.
        if (c.event != MypageGesture::kEventNone) { EXPECT_EQ(t.g.tapSlot, c.slot) << c.name; }
        EXPECT_EQ(t.g.tapStep, 0) << c.name;
        EXPECT_EQ(t.g.pressed, -1) << c.name;
        // Only the left card's rows start below x 100. The dragged one is checked too: it opens
        // nothing but must still turn white again.
        if (c.at.x < 100) {  // the card greyed while pressed, white again at the release
            ASSERT_EQ(t.tints.size(), 2u) << c.name;
            EXPECT_TRUE(t.tints[0].second);
            EXPECT_FALSE(t.tints[1].second);
        }
    }
}

TEST(MypageGestureTest, TheCarouselsPlacesDotsAndTurning) {
    // One banner: two sprites, the banner twice.
    EXPECT_EQ(MypageGesture::bannerBasePos(0, 0, 1), kite::Vec2(160, 82));
    EXPECT_EQ(MypageGesture::bannerBasePos(1, 0, 1), kite::Vec2(0, 76));
    EXPECT_EQ(MypageGesture::bannerBasePos(0, 1, 1), kite::Vec2(0, 76));
    // Three: the current one, two to the right, three to the left.
    const float xs[6] = {160, 320, 480, -320, -160, 0};
    // (j + 4) % 6 is the sprite j places after the current one, 4. Up to j = 2 it stands at 160 +
    // 160 * j; from j = 3 it counts back from the left, 160 + 160 * (j - 6), so j = 3 gives -320.
    for (int j = 0; j < 6; ++j) EXPECT_EQ(MypageGesture::bannerBasePos((j + 4) % 6, 4, 3).x, xs[j]) << j;
    EXPECT_EQ(MypageGesture::jumpingSprite(0, 3, false), 3);  // -320 -> 480 when turning forward
    EXPECT_EQ(MypageGesture::jumpingSprite(0, 3, true), 2);   // 480 -> -320 when turning back
    // Turning back moves the sprite two places after the current one: 4 + 2 = 6, which wraps round
    // to 0.
    EXPECT_EQ(MypageGesture::jumpingSprite(4, 3, true), 0);
    // In C++ -1 % 6 is -1, which would be no valid index, so wrap has to bring it back into 0..5.
    EXPECT_EQ(MypageGesture::wrap(-1, 6), 5);

    // Dots stand 8 points apart, centred on 160: the first of two is at 160 - 4 = 156, the first
    // of three at 160 - 8 = 152.
    EXPECT_EQ(MypageGesture::dotX(0, 2), 156);
    EXPECT_EQ(MypageGesture::dotX(1, 2), 164);
    EXPECT_EQ(MypageGesture::dotX(0, 3), 152);
    EXPECT_EQ(MypageGesture::dotX(1, 3), 160);
    EXPECT_EQ(MypageGesture::dotX(2, 3), 168);

    // Noted at 10.9 s (second 10): more than 3 whole seconds pass at 14.0,
    // 3.1 s later; noted at 10.0, 4 s later.
    EXPECT_FALSE(MypageGesture::rotationDue(10, 13.99));
    EXPECT_TRUE(MypageGesture::rotationDue(10, 14.0));
}

TEST(MypageGestureTest, AFlickMovesEveryLineOnePlace) {
    float offsets[3];
    MypageGesture::lineOffsets(1, 320, offsets);
    EXPECT_EQ(offsets[1], 0);
    EXPECT_EQ(offsets[2], 320);
    EXPECT_EQ(offsets[0], -320);
    int current = 0;
    MypageGesture::lineOffsets(current, 320, offsets);
    EXPECT_EQ(MypageGesture::flickLines(offsets, current, true), 2);  // jumps from -320 to +320
    EXPECT_EQ(current, 1);
    EXPECT_EQ(std::vector<float>(offsets, offsets + 3), (std::vector<float>{-320, 0, 320}));
    // flickLines changes both the offsets and current, so both are set again before the other
    // direction is tried.
    current = 0;
    MypageGesture::lineOffsets(current, 320, offsets);
    EXPECT_EQ(MypageGesture::flickLines(offsets, current, false), 1);  // jumps from +320 to -320
    EXPECT_EQ(current, 2);
    EXPECT_EQ(std::vector<float>(offsets, offsets + 3), (std::vector<float>{320, -320, 0}));
}

}  // namespace
