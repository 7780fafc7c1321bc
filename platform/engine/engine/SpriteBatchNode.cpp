/*
 * Holds a reference to one texture until another is set or the node is destroyed; a missing
 * texture makes the factories return null.
 */
#include "engine/SpriteBatchNode.h"

#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace kite {

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileName, unsigned capacity) {
    return createWithTexture(TextureCache::getInstance()->addImage(fileName), capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, unsigned capacity) {
    auto* b = new SpriteBatchNode();
    if (b->initWithTexture(texture, capacity)) return static_cast<SpriteBatchNode*>(b->autorelease());
    delete b;
    return nullptr;
}

SpriteBatchNode::~SpriteBatchNode() {
    if (texture_) texture_->release();
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, unsigned capacity) {
    if (!texture) return false;
    setTexture(texture);
    capacity_ = capacity;
    return true;
}

void SpriteBatchNode::setTexture(Texture2D* texture) {
    // There is no early return for the same texture, so retaining first keeps it alive when this
    // node holds the last reference.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

}  // namespace kite
