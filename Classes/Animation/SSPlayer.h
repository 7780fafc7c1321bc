// The node that draws one animation: one sprite per part, advanced every
// engine frame at the file's frame rate, firing the user data of the frames
// it passes and telling when a limited play ends.
//
//   SSPlayer* p = SSController::load(4, 10, nullptr);       // usually from a slot
//   p->setLoop(1);                                          // play once, stop on the last frame
//   p->Set_EndCallback(this, callfunc_selector(MyLayer::animDone));
//   p->setCallbackForUserdata(this, callfuncND_selector(MyLayer::userDataCallback));
//   layer->addChild(p);
//
// The user-data callback gets (this player, the SSUserData* of the state).
// The player owns its loader (and so the data); the image list belongs to a
// slot and must outlive the player. No other node may be added under a
// player. A destroyed player is first taken out of any slot holding it.
// Game thread only.
#pragma once
#include <memory>
#include <vector>

#include "Animation/SSData.h"
#include "Animation/SSDataHandle.h"
#include "engine/Sprite.h"

class SSBinaryLoader;
class SSImageList;
class SSPartState;

class SSPlayer : public kite::Sprite {
public:
    struct PartState {
        float x = 0, y = 0;
        kite::Rect rect;
    };

    static SSPlayer* create();
    static SSPlayer* create(const SSData* data, SSImageList* imageList);
    ~SSPlayer() override;
    bool init() override;
    void update(float dt) override;

    void setAnimation(const SSData* data, SSImageList* imageList);
    bool hasAnimation() const { return handle_ != nullptr; }
    void setBinaryLoader(SSBinaryLoader* loader);
    SSBinaryLoader* getBinaryLoader() const { return loader_; }
    const SSData* getData() const { return handle_ ? handle_->data() : nullptr; }
    SSDataHandle* getDataHandle() const { return handle_.get(); }

    int getFrameNo() const { return static_cast<int>(clock_); }
    void setFrameNo(int n);
    int getMaxFrameNo() const;
    float getStep() const { return step_; }
    void setStep(float step) { step_ = step; }
    int getLoop() const { return loop_; }
    void setLoop(int n);
    int getLoopCount() const { return loopCount_; }
    void clearLoopCount() { loopCount_ = 0; }

    bool getPartState(PartState& out, const char* partName) const;
    void setChildVisible(bool visible, const char* partName);
    void setChildVisibleAll(bool visible);
    void setChildColorAll(const kite::Color3B& colour);

    void Set_EndCallback(kite::Ref* target, kite::SEL_CallFunc selector);
    void setCallbackForUserdata(kite::Ref* target, kite::SEL_CallFuncND selector);

    void setFrame(int n);
    void setUserData(int n);

private:
    void allocParts(int count);
    void releaseParts();
    void clearAnimation();
    // Engine points of a file length: trunc(v x ratio / content scale).
    float convert(int v) const;

    kite::Ref* endTarget_ = nullptr;
    kite::SEL_CallFunc endSelector_ = nullptr;
    kite::Ref* userTarget_ = nullptr;
    kite::SEL_CallFuncND userSelector_ = nullptr;
    std::unique_ptr<SSDataHandle> handle_;
    SSImageList* imageList_ = nullptr;
    SSBinaryLoader* loader_ = nullptr;
    std::vector<SSPartState*> partStates_;
    std::vector<bool> partVisible_;
    std::vector<kite::Sprite*> partSprites_;
    float clock_ = 0, prevClock_ = 0, step_ = 1.0f;
    int loop_ = 0, loopCount_ = 0;
};
