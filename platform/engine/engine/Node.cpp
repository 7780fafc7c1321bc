/*
 * Implements the tree that carries ownership, lifecycle, transforms and drawing. A parent retains
 * its children and keeps them in drawing order, so visit() can walk the list as stored while it
 * pushes and pops transforms. Entering and leaving pass from a node down to its children and
 * resume or pause its timers and actions. Those live in the Director's scheduler and action
 * manager, filed under the node, which is why a node must withdraw from both before it dies.
 */
#include "engine/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "engine/Action.h"
#include "engine/Camera.h"
#include "engine/Director.h"
#include "engine/GLProgram.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"

namespace kite {

// One counter serves all parents and breaks ties between children of equal z.
unsigned Node::nextArrival_ = 0;

Node* Node::create() { return createNode<Node>(); }

Node::Node() = default;

Node::~Node() {
    // Safe even when the owner deletes a node that is still in the tree or
    // still scheduled: detach from everything that points at this node.
    Director* d = Director::getInstanceIfAlive();
    // The Director may already be gone at shutdown; it must not be created again just to detach
    // from it.
    if (d) {
        d->getScheduler()->unscheduleAllForTarget(this);
        d->getActionManager()->removeAllActionsFromTarget(this);
        d->getTouchDispatcher()->removeDelegate(this);
    }
    // The list entry goes without a release, because this node is already being destroyed. The
    // parent is told last, when the child is out of its list.
    if (parent_) {
        auto& sib = parent_->children_;
        auto it = std::find(sib.begin(), sib.end(), this);
        if (it != sib.end()) sib.erase(it);
        Node* parent = parent_;
        parent_ = nullptr;
        parent->childDestroyed(this);
    }
    // The parent pointer is cleared before the release, which may delete the child. Its destructor
    // would otherwise erase itself from children_ while this loop walks it.
    for (Node* c : children_) {
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
    if (userObject_) userObject_->release();
    if (shaderProgram_) shaderProgram_->release();
    delete camera_;
}

std::string Node::describe() const {
    int status = 0;
    // The demangler allocates the name with malloc, so it is freed below; on failure the raw type
    // name is used, and freeing null does nothing.
    char* name = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(*this).name();
    std::free(name);
    return out;
}

// ---------------------------------------------------------------- tree

void Node::addChild(Node* child) { addChild(child, child ? child->zOrder_ : 0, child ? child->tag_ : kNodeTagInvalid); }
// Keeps the child's present tag and goes through the three-argument virtual, so an override of
// that one sees these calls too.
void Node::addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->tag_ : kNodeTagInvalid); }

void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child) {
        engineLog("addChild with a null child ignored");
        return;
    }
    if (child->parent_) {
        engineLog("addChild of a node that already has a parent ignored");
        return;
    }
    if (child == this) {
        engineLog("addChild of a node to itself ignored");
        return;
    }
    // visit() walks by index, so an insertion at or before the current position shifts the list
    // and the current child is visited again. The child is still added.
    if (walkingChildren_) engineLog("WARNING child added while its parent's children are walked");
    child->retain();
    child->tag_ = tag;
    child->parent_ = this;
    insertChild(child, zOrder);
    // A running parent will not enter again for this child, so the child gets both calls now, once
    // its parent and place are set. Otherwise they come when the parent enters.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int z) {
    child->zOrder_ = z;
    // The fresh number also applies to a reorder, so setting the same z again moves a child behind
    // its equals in the list and draws it over them. With z values 0, 0, 2 a new 0 goes to index
    // 2.
    child->arrival_ = nextArrival_++;
    auto it = std::upper_bound(children_.begin(), children_.end(), child, [](const Node* a, const Node* b) {
        if (a->zOrder_ != b->zOrder_) return a->zOrder_ < b->zOrder_;
        return a->arrival_ < b->arrival_;
    });
    children_.insert(it, child);
}

Node* Node::getChildByTag(int tag) const {
    // Without this check the search would return the first untagged child. For a duplicate tag,
    // the child earliest in drawing order wins.
    if (tag == kNodeTagInvalid) return nullptr;
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

// The child exits and is cleaned up while still attached, so its overrides can reach the parent.
// The release comes last because it may delete the child.
void Node::detachChild(Node* child, size_t index, bool doCleanup) {
    if (walkingChildren_) engineLog("WARNING child removed while its parent's children are walked");
    if (running_) child->onExit();
    if (doCleanup) child->cleanup();
    child->parent_ = nullptr;
    children_.erase(children_.begin() + static_cast<long>(index));
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(child, static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    Node* c = getChildByTag(tag);
    if (c) removeChild(c, cleanup);
}

// Looping until the list is empty also removes children that an exit handler adds on the way.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!children_.empty()) detachChild(children_.back(), children_.size() - 1, cleanup);
}

// The child moves without a release, exit or enter, so its actions and schedules carry on.
void Node::reorderChild(Node* child, int zOrder) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    insertChild(child, zOrder);
}

void Node::setZOrder(int z) {
    if (parent_) parent_->reorderChild(this, z);
    else zOrder_ = z;
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    // Walks a copy, since a child's cleanup may change children_ and invalidate the iterators.
    for (Node* c : std::vector<Node*>(children_)) c->cleanup();
}

void Node::setUserObject(Ref* o) {
    // Retaining first keeps the object alive when the one already held is set again.
    if (o) o->retain();
    if (userObject_) userObject_->release();
    userObject_ = o;
}

// ---------------------------------------------------------------- lifecycle

void Node::onEnter() {
    running_ = true;
    resumeSchedulerAndActions();
    // A child added to this node during the walk is entered by addChild(), because running_ is
    // already set; the copy keeps it from entering twice.
    for (Node* c : std::vector<Node*>(children_)) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    for (Node* c : std::vector<Node*>(children_)) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    for (Node* c : std::vector<Node*>(children_)) c->onExitTransitionDidStart();
}

void Node::onExit() {
    pauseSchedulerAndActions();
    // From here on, new actions and schedules are added paused, until the next onEnter().
    running_ = false;
    for (Node* c : std::vector<Node*>(children_)) c->onExit();
}

// ---------------------------------------------------------------- geometry

AffineTransform Node::nodeToParentTransform() const {
    float x = position_.x, y = position_.y;
    Vec2 ap = getAnchorPointInPoints();
    // Adding the anchor offset cancels the shift below for an unscaled, unrotated node, so its
    // bottom-left corner lands on the position. Scale and rotation still pivot on the anchor.
    if (ignoreAnchor_) {
        x += ap.x;
        y += ap.y;
    }
    // Rotation is clockwise in degrees but the matrix turns counter-clockwise, hence the minus: 90
    // sends (1, 0) to (0, -1).
    float rad = -rotation_ * static_cast<float>(M_PI) / 180.0f;
    float c = 1, s = 0;
    if (rotation_ != 0) {
        c = std::cos(rad);
        s = std::sin(rad);
    }
    AffineTransform t;
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    t.tx = x;
    t.ty = y;
    // Shifts the origin so that the anchor point lands on the position. With size 100 x 50, anchor
    // (0.5, 0.5), scale 2 and position (10, 20), the origin goes to (-90, -30), and the anchor at
    // (50, 25) maps back to (10, 20).
    if (ap.x != 0 || ap.y != 0) {
        t.tx += t.c * -ap.y + t.a * -ap.x;
        t.ty += t.d * -ap.y + t.b * -ap.x;
    }
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Each ancestor's transform goes on the left, so the node's own is applied first and the
    // root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform().concat(t);
    return t;
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// ---------------------------------------------------------------- colour

void Node::setColor(const Color3B& c) { color_ = c; }
void Node::setOpacity(uint8_t o) { opacity_ = o; }

Color3B Node::getDisplayedColor() const {
    Color3B c = color_;
    // The recursion ends at the first parent that does not cascade. Products are computed as int
    // and rounded down: 200 under 128 gives 25600 / 255 = 100.
    if (parent_ && parent_->cascadeColor_) {
        Color3B p = parent_->getDisplayedColor();
        c = Color3B(static_cast<uint8_t>(c.r * p.r / 255), static_cast<uint8_t>(c.g * p.g / 255),
                    static_cast<uint8_t>(c.b * p.b / 255));
    }
    return c;
}

uint8_t Node::getDisplayedOpacity() const {
    unsigned o = opacity_;
    if (parent_ && parent_->cascadeOpacity_) o = o * parent_->getDisplayedOpacity() / 255;
    return static_cast<uint8_t>(o);
}

// ---------------------------------------------------------------- drawing

DrawCommand Node::makeDrawCommand(const RenderState& rs, DrawCommand::Kind kind) const {
    return makeDrawCommand(rs, kind, AffineTransform::identity(), contentSize_);
}

DrawCommand Node::makeDrawCommand(const RenderState& rs, DrawCommand::Kind kind, const AffineTransform& local,
                                  const Size& size) const {
    DrawCommand c;
    c.kind = kind;
    c.node = this;
    c.tag = tag_;
    // The top transform is the node's own world transform only while visit() has it pushed, so
    // commands are to be made from within draw().
    c.world = rs.top().concat(local);
    c.size = size;
    c.color = getDisplayedColor();
    c.opacity = getDisplayedOpacity();
    c.program = programName(kind);
    if (!rs.clips.empty()) {
        c.clipped = true;
        c.clip = rs.clips.back();
    }
    rs.placeCorners(c, local);
    return c;
}

std::string_view Node::programName(DrawCommand::Kind kind) const {
    // A program set on the node wins for every kind of command; the defaults below are interned
    // once, on first use.
    if (shaderProgram_) return shaderProgram_->getName();
    static const std::string_view colour = internName(kShader_PositionColor);
    static const std::string_view textured = internName(kShader_PositionTextureColor);
    static const std::string_view text = internName(kShader_PositionTextureA8Color);
    switch (kind) {
        case DrawCommand::Rect: return colour;
        case DrawCommand::Label: return text;
        default: return textured;
    }
}

void Node::setShaderProgram(GLProgram* program) {
    // Retained before the old one is released, so setting the same program again cannot destroy
    // it.
    if (program) program->retain();
    if (shaderProgram_) shaderProgram_->release();
    shaderProgram_ = program;
}

// A camera that merely exists leaves the node flat; it must also be dirty.
bool Node::isProjected() const { return vertexZ_ != 0 || (camera_ && camera_->isDirty()); }

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }
Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const { return convertToNodeSpaceAR(touch->getLocation()); }

void Node::visit(RenderState& rs) {
    if (!visible_) return;
    AffineTransform local = nodeToParentTransform();
    rs.transforms.push_back(rs.top().concat(local));
    bool model = false;
    // Once an ancestor has left the plane, its whole subtree follows. The first such node starts
    // from its parent's flat transform, the entry just below the one pushed above, so the stack
    // must hold an entry before visit() is called.
    if (rs.in3D() || isProjected()) {
        // Leaves the plane: this subtree goes through the perspective.
        Mat4 parent = rs.in3D() ? rs.models.back() : Mat4::fromAffine(rs.transforms[rs.transforms.size() - 2]);
        Mat4 m = Mat4::fromAffine(local);
        // Element 14 is the z translation of a column-major matrix.
        m.m[14] = vertexZ_;
        if (camera_ && camera_->isDirty()) {
            Vec2 ap = getAnchorPointInPoints();
            // Moves the anchor to the origin, applies the camera and moves back, so the tilt
            // pivots on the anchor.
            m = m * Mat4::translation(ap.x, ap.y, 0) * camera_->viewMatrix() * Mat4::translation(-ap.x, -ap.y, 0);
        }
        rs.models.push_back(parent * m);
        model = true;
    }
    walkingChildren_ = true;
    size_t i = 0;
    // The sorted list lets one index split the walk: children with negative z lie under the node's
    // own drawing, the others over it. With z values -1, 0 and 3 the order is -1, the node, 0, 3.
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i) children_[i]->visit(rs);
    draw(rs);
    for (; i < children_.size(); ++i) children_[i]->visit(rs);
    walkingChildren_ = false;
    // Pops only what this call pushed, so siblings find both stacks as they were.
    if (model) rs.models.pop_back();
    rs.transforms.pop_back();
}

void Node::visit() {
    Director* d = Director::getInstance();
    if (RenderState* target = d->currentRenderTarget()) {
        visit(*target);
        return;
    }
    DrawList scratch;
    RenderState rs = d->makeRenderState(&scratch);
    visit(rs);
}

// ---------------------------------------------------------------- scheduling

Scheduler* Node::scheduler() const { return Director::getInstance()->getScheduler(); }
ActionManager* Node::actionManager() const { return Director::getInstance()->getActionManager(); }

// The last argument asks for a paused start while the node is not running; onEnter() resumes it.
// schedule() and runAction() do the same.
void Node::scheduleUpdateWithPriority(int priority) { scheduler()->scheduleUpdate(this, priority, !running_); }
void Node::unscheduleUpdate() { scheduler()->unscheduleUpdate(this); }
void Node::schedule(SEL_SCHEDULE selector, float interval) { schedule(selector, interval, kRepeatForever, 0.0f); }
void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned repeat, float delay) {
    scheduler()->schedule(selector, this, interval, repeat, delay, !running_);
}
void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) { schedule(selector, 0.0f, 0, delay); }
void Node::unschedule(SEL_SCHEDULE selector) { scheduler()->unschedule(selector, this); }
void Node::unscheduleAllSelectors() { scheduler()->unscheduleAllForTarget(this); }
bool Node::isScheduled(SEL_SCHEDULE selector) const { return scheduler()->isScheduled(selector, const_cast<Node*>(this)); }

void Node::pauseSchedulerAndActions() {
    scheduler()->pauseTarget(this);
    actionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    scheduler()->resumeTarget(this);
    actionManager()->resumeTarget(this);
}

// ---------------------------------------------------------------- actions

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    actionManager()->addAction(action, this, !running_);
    return action;
}
void Node::stopAllActions() { actionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { actionManager()->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) { return actionManager()->getActionByTag(tag, this); }
unsigned Node::numberOfRunningActions() { return actionManager()->numberOfRunningActionsInTarget(this); }

Camera* Node::getCamera() {
    // Created on first request and owned by the node, which deletes it in its destructor.
    if (!camera_) camera_ = new Camera();
    return camera_;
}

}  // namespace kite
