// The part-time job's deck: the room's card deck with the chosen job's
// box and labels, three slots of up to one card per character, a back
// and a decide button ("job_select.ini") and the confirm dialog
// ("job_check.ini") that starts the job.
//
//   mivetRoom::ArbeitDeck* deck = mivetRoom::ArbeitDeck::create();
//   deck->setArbeitData(job);
//   deck->createUI(scene);                       // before it is added: the dialogs go on the scene
//   scene->addChild(deck, 2, 200);
//   deck->setCallBack(scene, callfuncO_selector(Scene::arbeitDeckCallBack));   // an engine integer: 1 start, 0 back
//   const int32_t* members = deck->getArbeitMember();   // after a start
//
// Ownership: nodes belong to the tree; the callback target is not
// retained and must outlive the deck. Game thread only.
#pragma once
#include <cstdint>

#include "Scene/room/ArbeitRules.h"
#include "Scene/room/MivetRoomDeck.h"

namespace mivetRoom {

class ArbeitDeck : public MivetRoomDeck {
public:
    static constexpr const char* kSelectLayout = "job_select.ini";
    static constexpr const char* kCheckLayout = "job_check.ini";
    static constexpr int kTagDecide = 1;
    static constexpr int kTagBack = 0;
    static constexpr int kTagInterfaceChild = 20000;  // the job deck's button menu
    // the confirm dialog's buttons
    static constexpr int kTagStart = 9;
    static constexpr int kTagClose = 8;
    static constexpr int kTagCloseToo = 11;
    static constexpr int kTagBackToList = 7;
    static constexpr int kMessageSameCharacter = 1171;
    static constexpr int kSePlaced = 21;
    static constexpr int kSeOpen = 13;
    static constexpr int kSeBack = 3;
    static constexpr int kSeStart = 9;

    static ArbeitDeck* create();

    void btMember(kite::Ref* sender) override;
    void changeDeckDragMenu(int from, int to) override;
    bool changeFromListToDeck(int slot, int entry) override;
    void toMessageSamemivet() override;
    void setTouchEnabled(bool on) override;
    void setCardInfo(kite::MenuItemSprite* image, int entry) override;

    void setArbeitData(const ARBEIT_DATA& job) { job_ = job; }
    const ARBEIT_DATA& getArbeitData() const { return job_; }
    // Builds on scene (the parent-to-be, where the dialogs go).
    void createUI(kite::Node* scene);
    void setCallBack(kite::Ref* target, kite::SEL_CallFuncO selector);
    void openDialog();
    void btConfirm(kite::Ref* sender);
    void arbeitStart();
    const int32_t* getArbeitMember() const { return members_; }

    // The job's box picture and its labels (group name, name, duration,
    // hourly point) with the labels from the box's bottom-left corner.
    static void addJobBox(kite::Node* layer, const ARBEIT_DATA& job, const char* picture, const kite::Vec2& at, int z);

private:
    kite::Node* dialogParent() const;
    void result(int value);

    ARBEIT_DATA job_;
    int32_t members_[ArbeitRules::kMembers] = {0, 0, 0};
    kite::Ref* target_ = nullptr;
    kite::SEL_CallFuncO selector_ = nullptr;
    kite::Node* scene_ = nullptr;
    OrderTable select_;
    OrderTable check_;
};

}  // namespace mivetRoom
