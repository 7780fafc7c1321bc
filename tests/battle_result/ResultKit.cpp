/*
 * Gives the result screens' tests their fixture and their finders over the node tree. SetUp fills
 * the device's cache from the fixture folders and sets the shape of the server's finish reply. The
 * decide helpers set a shape, enter a battle, step it to its line choice, empty one side's HP and
 * switch to the result mode. stepUntilResultButton and toResultScreen carry it on from there. The
 * shape lives on the local server, so it has to be set before the battle is decided.
 */
#include "ResultKit.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "Animation/SSTimelineManager.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Widgets/ColorLabelTTF.h"
#include "Widgets/SpriteButton.h"
#include "engine/kite.h"
#include "zephra/base/io/ZPDirectory.h"

namespace battleresult {

using namespace battlescene;

namespace {

// Copies one level of plain files. The target folder must exist already, and a source folder that
// cannot be opened copies nothing and reports nothing.
void copyFolder(const std::string& from, const std::string& to) {
    DIR* d = ::opendir(from.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name[0] == '.') continue;
        struct stat st {};
        // A file already in the target is kept, so for a name found in both fixture folders the
        // one copied first, from "kit", stays.
        if (::stat((to + "/" + name).c_str(), &st) == 0) continue;
        std::ifstream in(from + "/" + name, std::ios::binary);
        std::ofstream out(to + "/" + name, std::ios::binary);
        out << in.rdbuf();
    }
    ::closedir(d);
}

void collect(kite::Node* node, std::vector<std::string>& out) {
    if (!node) return;
    if (auto* l = dynamic_cast<kite::LabelTTF*>(node)) out.push_back(l->getString());
    // The runs are joined into one text and the walk stops here, so that they are not listed a
    // second time on their own. A null run stands for a line break.
    if (auto* c = dynamic_cast<ColorLabelTTF*>(node)) {
        std::string joined;
        for (kite::LabelTTF* run : c->getRuns()) joined += run ? run->getString() : "\n";
        out.push_back(joined);
        return;
    }
    for (kite::Node* child : node->getChildren()) collect(child, out);
}

template <typename T, typename Pred>
T* find(kite::Node* node, const Pred& pred) {
    if (!node) return nullptr;
    if (auto* t = dynamic_cast<T*>(node))
        if (pred(t)) return t;
    for (kite::Node* child : node->getChildren())
        if (T* t = find<T>(child, pred)) return t;
    return nullptr;
}

}  // namespace

std::vector<std::string> texts(kite::Node* node) {
    std::vector<std::string> out;
    collect(node, out);
    return out;
}

kite::LabelTTF* findLabel(kite::Node* node, const std::string& text) {
    return find<kite::LabelTTF>(node, [&](kite::LabelTTF* l) { return l->getString() == text; });
}

ColorLabelTTF* findColorLabel(kite::Node* node, const std::string& joinedRuns) {
    return find<ColorLabelTTF>(node, [&](ColorLabelTTF* c) {
        std::string joined;
        for (kite::LabelTTF* run : c->getRuns()) joined += run ? run->getString() : "\n";
        return joined == joinedRuns;
    });
}

SpriteButton* buttonAt(kite::Node* layer, int tag) {
    // The cast passes a null child on, so a missing layer, a missing tag and a child of another
    // type all give null.
    return layer ? dynamic_cast<SpriteButton*>(layer->getChildByTag(tag)) : nullptr;
}

void pressButton(SpriteButton* button) {
    // A failed ASSERT leaves this helper only. The calling test runs on with the failure recorded.
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->getMenuItemSprite(), nullptr);
    button->getMenuItemSprite()->activate();
}

void BattleResultTest::SetUp() {
    BattleSceneTest::SetUp();
    // What the start-up's downloads leave in the cache: the layouts and
    // pictures of the header, the footer and the result screens.
    copyFolder(fixtures() + "/kit", zephraBase::IO::Directory::getCacheDirectory());
    copyFolder(fixtures() + "/battle_result", zephraBase::IO::Directory::getCacheDirectory());
    gameData::getInstance()->setSessionId("s-1001");  // the header's refresh sends it
    setFinishShape("plain");
}

void BattleResultTest::setFinishShape(const std::string& shape) {
    int length = 0, status = 0;
    const std::string url = device->server().baseUrl() + "_devserver/battle_finish?shape=" + shape;
    char* reply = HttpConnection::connect_s(zephraBase::Net::WebRequest::kGET, url.c_str(), nullptr, &length, &status,
                                            false, false);
    std::free(reply);
    ASSERT_EQ(status, 200) << shape;
}

// Jumps straight to MODE_RESULT, past the wait of MODE_PRE_RESULT. A loss needs the HP of every
// player line at zero.
void BattleResultTest::decide(SceneBattle* b, bool won) {
    if (won) b->Get_Enemy().hp = 0.0f;
    else for (float& hp : b->Get_Player().lineHp) hp = 0.0f;
    b->Next_Mode(MODE_RESULT);
}

// Null means the battle did not reach the expected step, so callers assert on the result before
// they use it.
SceneBattle* BattleResultTest::decideArenaBattle(bool won, const std::string& shape) {
    setFinishShape(shape);
    SceneBattle* b = enterArenaBattle(0);
    if (!stepUntilMode(MODE_PRE_BATTLE, 1)) return nullptr;
    pressStart();
    if (!stepUntilMode(MODE_SELECT_LINE, 5)) return nullptr;
    decide(b, won);
    return b;
}

SceneBattle* BattleResultTest::decideQuestBattle(int leaveReason, bool won, const std::string& shape) {
    setFinishShape(shape);
    SceneBattle* b = enterQuestBattle(leaveReason);
    if (!stepUntilMode(MODE_SELECT_LINE, 5)) return nullptr;
    decide(b, won);
    return b;
}

bool BattleResultTest::stepUntilResultButton() {
    return stepUntil([] {
        SceneBattle* b = runningBattle();
        if (!b || b->Get_Mode() != MODE_RESULT || b->Get_SubStep() != 4) return false;
        SSTimelineManager* tl = b->Get_Timeline(TIMELINE_RESULT);
        if (!tl) return true;
        // Waits for the later of the two marks: with marks at frames 40 and 55 it holds until 55.
        // Without a timeline, sub-step 4 alone is enough.
        const int wait = std::max(tl->Get_FunctionFrame("Tap_btn1"), tl->Get_FunctionFrame("Tap_btn3"));
        return tl->getFrame() >= wait;
    });
}

// The same handler is called after a win and after a loss.
bool BattleResultTest::toResultScreen(SceneBattle* b) {
    if (!stepUntilResultButton()) return false;
    b->resultWinBtn();
    return stepUntilMode(MODE_RESULT_ITEM, 1);
}

int BattleResultTest::finishCalls() const {
    int n = 0;
    // Compares the last seven characters, so "/battles/1/finish" counts whatever the battle's
    // number is.
    for (const devserver::Request& r : device->server().requests())
        if (r.path.size() > 7 && r.path.compare(r.path.size() - 7, 7, "/finish") == 0) ++n;
    return n;
}

void BattleResultTest::frames(int n) {
    for (int i = 0; i < n; ++i) step();
}

}  // namespace battleresult
