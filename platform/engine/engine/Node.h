// The node tree. Every screen is a tree of nodes under the running scene.
//
//   auto* n = kite::Node::create();
//   n->setPosition({160, 240});
//   parent->addChild(n, /*z*/ 2, /*tag*/ 7);
//   parent->getChildByTag(7);
//
// Children are kept sorted by (z order, arrival) on insert, so walking the
// stored order honours z. A class that overrides visit(RenderState&) and
// still wants the argument-free visit() (render textures) adds
// `using Node::visit;`. Game thread only.
#pragma once
#include <climits>
#include <string>
#include <vector>

#include "engine/DrawList.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace kite {

class Action;
class Scheduler;
class ActionManager;
class Camera;
class GLProgram;
class Touch;

// The tag of a node nobody tagged. No game code uses it, so a search for a
// lock tag such as -1 or -2 never matches an untagged node.
constexpr int kNodeTagInvalid = INT_MIN;

class Node : public Ref {
public:
    static Node* create();
    Node();
    ~Node() override;
    virtual bool init() { return true; }

    // ---- Type recognition (cheaper and clearer than dynamic_cast chains) ----
    virtual bool isLayer() const { return false; }
    virtual bool isMenu() const { return false; }
    virtual bool isScene() const { return false; }
    // A readable name for traces: the node's class.
    virtual std::string describe() const;

    // ---- Tree ----
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    Node* getChildByTag(int tag) const;
    Node* getChildAt(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int zOrder);
    // Children are sorted on insert; kept for code that asks anyway.
    void sortAllChildren() {}
    // Stops actions and schedules of this node and all below it.
    virtual void cleanup();

    // ---- Lifecycle ----
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    bool isRunning() const { return running_; }

    // ---- Geometry ----
    virtual void setPosition(const Vec2& p) { position_ = p; }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    virtual void setAnchorPoint(const Vec2& a) { anchorPoint_ = a; }
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const {
        return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
    }
    virtual void setContentSize(const Size& s) { contentSize_ = s; }
    // Virtual: a scroll view answers with its container's size.
    virtual const Size& getContentSize() const { return contentSize_; }
    // Layers and scenes are placed by their bottom-left corner.
    void ignoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setScale(float s) { scaleX_ = scaleY_ = s; }
    // The x scale (x and y differ only when set apart).
    float getScale() const { return scaleX_; }
    virtual void setScaleX(float s) { scaleX_ = s; }
    virtual void setScaleY(float s) { scaleY_ = s; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    virtual void setRotation(float deg) { rotation_ = deg; }
    float getRotation() const { return rotation_; }
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    int getZOrder() const { return zOrder_; }
    void setZOrder(int z);
    // A depth in points; non-zero puts the node through the perspective.
    void setVertexZ(float z) { vertexZ_ = z; }
    float getVertexZ() const { return vertexZ_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    void* getUserData() const { return userData_; }
    void setUserData(void* d) { userData_ = d; }
    Ref* getUserObject() const { return userObject_; }
    // Retained while set.
    void setUserObject(Ref* o);

    // The content rectangle in the parent's space.
    Rect boundingBox() const;
    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().inverted(); }
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(const Vec2& world) const { return worldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(const Vec2& local) const { return nodeToWorldTransform().apply(local); }
    Vec2 convertToNodeSpaceAR(const Vec2& world) const { return convertToNodeSpace(world) - getAnchorPointInPoints(); }
    Vec2 convertToWorldSpaceAR(const Vec2& local) const { return convertToWorldSpace(local + getAnchorPointInPoints()); }
    // A touch's location (design points) in this node's space.
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // ---- Colour (tint multiplies; 255 = unchanged) ----
    // Opacity and colour do not reach children unless cascading is asked for.
    virtual void setColor(const Color3B& c);
    virtual const Color3B& getColor() const { return color_; }
    virtual void setOpacity(uint8_t o);
    virtual uint8_t getOpacity() const { return opacity_; }
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    // The colour and opacity a draw uses: own values, times the parent's
    // displayed values where the parent cascades.
    Color3B getDisplayedColor() const;
    uint8_t getDisplayedOpacity() const;

    // ---- Drawing ----
    virtual void visit(RenderState& rs);
    // Visits into the render texture being drawn (between its begin and
    // end), with this node's own transform only; outside one, into a
    // scratch list nobody reads.
    void visit();
    virtual void draw(RenderState& rs) {}
    // Fills in the common fields of a draw command for this node's content
    // rectangle, or for a rectangle of `size` placed by `local` in node space.
    DrawCommand makeDrawCommand(const RenderState& rs, DrawCommand::Kind kind) const;
    DrawCommand makeDrawCommand(const RenderState& rs, DrawCommand::Kind kind, const AffineTransform& local,
                                const Size& size) const;
    // The program that draws this node; null: the engine's default for the
    // kind of command. Retained while set.
    void setShaderProgram(GLProgram* program);
    GLProgram* getShaderProgram() const { return shaderProgram_; }

    // ---- Scheduling ----
    virtual void update(float dt) {}
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector) { schedule(selector, 0.0f); }
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllSelectors();
    bool isScheduled(SEL_SCHEDULE selector) const;
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();
    Scheduler* getScheduler() const { return scheduler(); }
    ActionManager* getActionManager() const { return actionManager(); }

    // ---- Actions ----
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag);
    unsigned numberOfRunningActions();

    // ---- Camera (3-D tilt of a flat node) ----
    Camera* getCamera();
    bool hasCamera() const { return camera_ != nullptr; }

protected:
    // Sorted insert: after every child of lower or equal z.
    void insertChild(Node* child, int z);
    void detachChild(Node* child, size_t index, bool cleanup);
    // A child is being deleted by its owner while still attached: forget
    // any pointer kept to it. It has already left children_.
    virtual void childDestroyed(Node* child) {}
    void updateDisplayedColorAndOpacity() {}
    Scheduler* scheduler() const;
    ActionManager* actionManager() const;
    // The program name a draw command of `kind` carries.
    std::string_view programName(DrawCommand::Kind kind) const;
    // True when this node leaves the plane (camera moved or vertex z).
    bool isProjected() const;

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    float vertexZ_ = 0;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    bool running_ = false;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    int zOrder_ = 0;
    unsigned arrival_ = 0;
    int tag_ = kNodeTagInvalid;
    Color3B color_;
    uint8_t opacity_ = 255;
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    Camera* camera_ = nullptr;
    GLProgram* shaderProgram_ = nullptr;
    bool walkingChildren_ = false;

private:
    static unsigned nextArrival_;
};

// Two-step creation: construct, init, autorelease; null when init fails.
template <class T, class... Args>
T* createNode(Args&&... args) {
    T* obj = new T();
    if (obj->init(std::forward<Args>(args)...)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

}  // namespace kite
