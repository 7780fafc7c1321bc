// A sprite batch node: holds one texture for the sprites made from it (a GL
// engine would draw them in one call). Its children are drawn as usual.
//
//   auto* batch = kite::SpriteBatchNode::create("dh_grid_1.png", 29);
//   layer->addChild(batch);
//   auto* tile = kite::Sprite::createWithTexture(batch->getTexture());
//
// Game thread only.
#pragma once
#include <string>

#include "engine/Node.h"

namespace kite {

class Texture2D;

class SpriteBatchNode : public Node {
public:
    static constexpr unsigned kDefaultCapacity = 29;
    static SpriteBatchNode* create(const std::string& fileName, unsigned capacity = kDefaultCapacity);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, unsigned capacity = kDefaultCapacity);
    ~SpriteBatchNode() override;
    bool initWithTexture(Texture2D* texture, unsigned capacity);
    Texture2D* getTexture() const { return texture_; }
    void setTexture(Texture2D* texture);
    unsigned getCapacity() const { return capacity_; }

private:
    Texture2D* texture_ = nullptr;
    unsigned capacity_ = kDefaultCapacity;
};

}  // namespace kite
