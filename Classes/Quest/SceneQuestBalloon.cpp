// The deck leader's face and speech balloon over the map: a line of the
// leader's character at a fork (kind 0), after a switch's reveal (7) and
// when a random effect gives nothing (8). Face and balloon are built once
// (SceneQuestScreen.cpp) and reused.
#include <cstdint>
#include <cstdlib>

#include "Common/AppDatabase.h"
#include "Common/MivetMessage.h"
#include "Manager/r4MessageManager.h"
#include "Quest/SceneQuest.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/LabelTTF.h"
#include "engine/Sprite.h"

namespace mivet {

namespace {
constexpr float kBalloonX = 72;

// A random line of the character's list, or the message when the list is empty.
std::string lineOf(int characterId, int list, int fallback) {
    std::string line;
    if (list >= 0 && AppDatabase::DB_Open()) {
        const MivetMessage lines = AppDatabase::Get_MivetMessage(characterId);
        AppDatabase::DB_Close();
        // A list of -1 never gets here and skips the database. The size check comes before the
        // index, and an empty list is skipped because the modulo would divide by zero.
        if (list < MivetMessage::kListCount && !lines.lists[list].empty())
            line = lines.lists[list][static_cast<std::size_t>(lrand48()) % lines.lists[list].size()];
    }
    // Also reached when the database does not open or the drawn line is itself empty. A null
    // message becomes "", since a std::string must not be built from null.
    if (line.empty()) {
        const char* m = r4MessageManager::Get_Message(fallback);
        line = m ? m : "";
    }
    return line;
}
}  // namespace

// Kinds 0 and 7 draw from the character's lists 0 and 2; any other kind passes list -1 and so gets
// message 1137.
std::string SceneQuest::leaderLine(int kind) const {
    switch (kind) {
        case 0: return lineOf(guideCharacterId, 0, 1131);
        case 7: return lineOf(guideCharacterId, 2, 1136);
        default: return lineOf(guideCharacterId, -1, 1137);
    }
}

void SceneQuest::_Set_DeckChara(int kind) {
    balloonsShown.push_back(kind);
    show(this, kTagDie, false);
    kite::Node* face = getChildByTag(kTagFaceFirst);
    if (!face) {
        _Set_MessWindow(this, reinterpret_cast<void*>(static_cast<intptr_t>(kind)));
        return;
    }
    // Drops a slide-out still running from removeDeckChara, whose closing clearCharFace would hide
    // the face again.
    face->stopAllActions();
    face->setOpacity(255);
    face->setPosition(-50, face->getPosition().y);
    face->setVisible(true);
    const float w = face->getContentSize().width;
    // One hop, 10 high, in from x -50: a face 80 wide lands at x 45.
    face->runAction(kite::JumpTo::create(0.3f, kite::Vec2(w / 2 + 5, face->getPosition().y), 10, 1));
    void* data = reinterpret_cast<void*>(static_cast<intptr_t>(kind));
    kite::CallFuncND* then = kite::CallFuncND::create(this, callfuncND_selector(SceneQuest::_Set_MessWindow), data);
    // Kind 0 waits 0.5 s, so the 0.3 s hop is over before the balloon opens; other kinds open it
    // while the face is still moving.
    if (kind == 0)
        runAction(kite::Sequence::create(kite::DelayTime::create(0.5f), then, nullptr));
    else
        runAction(then);
}

// The pointer carries the kind itself as a number and must not be dereferenced.
void SceneQuest::_Set_MessWindow(kite::Node*, void* data) {
    const int kind = static_cast<int>(reinterpret_cast<intptr_t>(data));
    kite::Node* balloon = getChildByTag(kTagLeaderBalloon);
    if (!balloon) return;
    if (auto* text = dynamic_cast<kite::LabelTTF*>(balloon->getChildByTag(kTagLeaderLine))) {
        text->setString(leaderLine(kind));
        text->setVisible(true);
    }
    const float y = balloon->getPosition().y;
    balloon->stopAllActions();
    // The last opening left x at w / 2 + kBalloonX, so it is reset before each run.
    balloon->setPosition(kBalloonX, y);
    balloon->setScale(0);
    balloon->setOpacity(0);
    balloon->setVisible(true);
    // Content size ignores the scale of 0 set above: a width of 200 moves the balloon from x 72 to
    // 172 as it grows.
    const float w = balloon->getContentSize().width;
    balloon->runAction(kite::Spawn::create(
        kite::FadeIn::create(0.2f), kite::EaseOut::create(kite::MoveTo::create(0.2f, kite::Vec2(w / 2 + kBalloonX, y)), 1.0f),
        kite::ScaleTo::create(0.2f, 1.0f), nullptr));
}

// Does nothing unless the balloon is visible. The 0.4 s before clearCharFace outlasts the
// balloon's 0.3 s fade.
void SceneQuest::removeDeckChara() {
    kite::Node* balloon = getChildByTag(kTagLeaderBalloon);
    if (!balloon || !balloon->isVisible()) return;
    if (kite::Node* face = getChildByTag(kTagFaceFirst)) {
        face->stopAllActions();
        face->runAction(kite::Sequence::create(kite::MoveTo::create(0.4f, kite::Vec2(-20, face->getPosition().y)),
                                               kite::CallFunc::create(this, callfunc_selector(SceneQuest::clearCharFace)),
                                               nullptr));
    } else {
        // With no face to carry the sequence, the scene runs the same 0.4 s wait.
        runAction(kite::Sequence::create(kite::DelayTime::create(0.4f),
                                         kite::CallFunc::create(this, callfunc_selector(SceneQuest::clearCharFace)),
                                         nullptr));
    }
    balloon->runAction(kite::FadeOut::create(0.3f));
}

// Hides the nodes without removing them, so the next _Set_DeckChara finds them by tag.
void SceneQuest::clearCharFace() {
    show(this, kTagFaceFirst, false);
    show(this, kTagLeaderBalloon, false);
}

}  // namespace mivet
