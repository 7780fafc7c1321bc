// The engine benchmarks' scene: 2,000 nodes under one layer (1,180 sprites,
// 300 TrueType labels and 40 menus of 4 sprite items with 2 pictures each,
// 13 nodes a menu), 500 of them running actions, on a fresh director at
// 640 x 960 (the design frame at content scale 2), after its first frame.
//
//   bench_scene::Counts n;
//   kite::Scene* scene = bench_scene::build(&n);
#pragma once
#include <vector>

#include "engine/kite.h"

namespace bench_scene {

// A card picture: a gradient, so no two neighbouring texels are alike, with
// a transparent one-texel rim as drawn pictures have.
inline kite::Texture2D* makeTexture() {
    std::vector<uint8_t> px(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &px[static_cast<size_t>(y * 64 + x) * 4];
            p[0] = static_cast<uint8_t>(x * 4);
            p[1] = static_cast<uint8_t>(y * 4);
            p[2] = static_cast<uint8_t>(255 - x * 2);
            p[3] = x == 0 || y == 0 || x == 63 || y == 63 ? 0 : 255;
        }
    auto* img = new kite::Image();
    img->initWithRawData(px.data(), 64, 64);
    kite::Texture2D* t = kite::TextureCache::getInstance()->addUIImage(img, "bench_card.png");
    img->release();
    return t;
}

struct Counts {
    int nodes = 0, actions = 0;
};

// A fresh director on the phone's surface: 640 x 960, the design frame
// 320 x 480 at content scale 2, 60 frames a second.
inline kite::Director* resetDirector() {
    using namespace kite;
    Director* d = Director::getInstance();
    d->reset();
    d->setOpenGLView(GLView::sharedOpenGLView());
    GLView::sharedOpenGLView()->setFrameSize(640, 960);
    GLView::sharedOpenGLView()->setDesignResolutionSize(320, 480, kResolutionShowAll);
    d->setContentScaleFactor(2);
    d->setAnimationInterval(1.0 / 60);
    return d;
}

inline kite::Scene* build(Counts* n) {
    using namespace kite;
    Director* d = resetDirector();
    Texture2D* tex = makeTexture();
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    auto act = [&](Node* node, int i) {
        if (n->actions >= 500) return;
        ++n->actions;
        if (i % 2)
            node->runAction(RepeatForever::create(RotateBy::create(1, 90)));
        else
            node->runAction(RepeatForever::create(static_cast<ActionInterval*>(
                Sequence::create(MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {-10, 0}), nullptr))));
    };
    for (int i = 0; i < 1180; ++i) {
        Sprite* s = Sprite::createWithTexture(tex, Rect(0, 0, 16, 16));
        s->setPosition(Vec2(static_cast<float>(i % 20) * 16, static_cast<float>(i / 20) * 8));
        layer->addChild(s, i % 3);
        ++n->nodes;
        if (i % 3 == 0) act(s, i);
    }
    for (int i = 0; i < 300; ++i) {
        LabelTTF* l = LabelTTF::create("Lv 12 / \xe5\x8d\xa1\xe7\x89\x87", "Arial", 10.5f);
        l->setPosition(Vec2(static_cast<float>(i % 10) * 32, static_cast<float>(i / 10) * 16));
        layer->addChild(l, 5);
        ++n->nodes;
        if (i % 2 == 0) act(l, i);
    }
    for (int m = 0; m < 40; ++m) {
        std::vector<MenuItem*> items;
        for (int k = 0; k < 4; ++k) {
            Sprite* normal = Sprite::createWithTexture(tex, Rect(0, 0, 32, 16));
            Sprite* pressed = Sprite::createWithTexture(tex, Rect(0, 0, 32, 16));
            pressed->setColor(Color3B(166, 166, 166));
            MenuItemSprite* item = MenuItemSprite::create(normal, pressed);
            item->setPosition(Vec2(static_cast<float>(k) * 34, 0));
            items.push_back(item);
            n->nodes += 3;
        }
        Menu* menu = Menu::createWithArray(items);
        menu->setPosition(Vec2(20, static_cast<float>(m) * 12));
        layer->addChild(menu, 10);
        ++n->nodes;
        act(menu, m);
    }
    d->runWithScene(scene);
    d->mainLoop();
    return scene;
}

}  // namespace bench_scene
