// The horizontal scroll list of the exchange shops: a ScrollViewMenu whose
// owner keeps two arrows and two end marks in step with the scroll, and
// that ticks the scroll sound as it moves.
//
//   ScrollViewMenu::SpriteSetting2 rows[] = {{"exchange_card_1.png", {90, 0}, RESOURCE_TYPE_BATTLE_ARENA}, ...};
//   auto* list = ExchangeScrollViewMenu::createWithSpriteUsingResourceManager(rows, kite::Vec2(50, 60), n,
//                                                                            kite::Size(300, 120));
//   list->setDirection(kite::kScrollViewDirectionHorizontal);
//   list->setTappedCallback(this, callfunc_selector(MyScene::onPick));
//   // every frame:
//   list->scrollProc(300, n, leftArrow, rightArrow, leftMark, rightMark);
//
// scrollProc: with both arrows given all four nodes are shown, then those
// of an end already in view are hidden (fraction <= 0: the start's, >= 1:
// the end's); no entries, or content no wider than the limit, hides all
// four. With entries it plays the scroll tick (sound effect 12) each time
// the horizontal offset has moved more than 60 points since the last tick.
// Null nodes are skipped. The nodes belong to the owner.
//
// Autoreleased, owned by its parent. Game thread only.
#pragma once
#include "Widgets/ScrollViewMenu.h"

class ExchangeScrollViewMenu : public ScrollViewMenu {
public:
    static constexpr int kScrollTickDistance = 60;

    static ExchangeScrollViewMenu* create(kite::Node* container, const kite::Size& viewSize);
    static ExchangeScrollViewMenu* createWithSpriteUsingResourceManager(const SpriteSetting2* rows,
                                                                        const kite::Vec2& start, int count,
                                                                        const kite::Size& viewSize);

    void scrollProc(float limit, int count, kite::Node* startArrow, kite::Node* endArrow, kite::Node* startMark,
                    kite::Node* endMark);
};
