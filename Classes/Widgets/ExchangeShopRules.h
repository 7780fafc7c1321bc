// The rules the two exchange shops share, apart from their nodes: the price
// order of the offers, the steps between the pictures of the offer strip,
// whether an offer can be bought, the balance texts of the result, a
// selection held inside the list, and which server values pick a label.
// The point exchange (arena points) and the data exchange (room data) call
// them; tests call them without the engine.
//
//   ExchangeShopRules::sortByPrice(offers);                    // cheapest first, equal prices in reply order
//   std::vector<float> steps = ExchangeShopRules::pointSteps(kinds, ExchangeShopRules::KIND_ITEM);
//   float width = ExchangeShopRules::stripWidth(steps, 0);     // 55 + the steps
//   float step = ExchangeShopRules::dataStep(isCardTab);       // 75 on the cards tab, else 80
//   bool live = ExchangeShopRules::canBuy(stock, balance, price);
//   std::string before = ExchangeShopRules::beforeText(300);   // "<col=7>300"
//   std::string after = ExchangeShopRules::afterText(250, -50); // "250(<col=2>-50<col=1>)"
//   int row = ExchangeShopRules::clampIndex(selected, n);      // -1 for an empty list
//
// Point exchange steps: the strip shows one tab's offers, but each entry's
// step looks at the offer that follows it in the whole price order (every
// tab's offers, ovals included): a card 67 points (75 when an item or a
// bath item follows), an item 75 (80 when an item follows), a bath item 75
// (80 when an item or a bath item follows); the last offer of the order
// has nothing after it and takes its own base step. Steps are design
// points. Pure functions; any thread.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

class ExchangeShopRules {
public:
    // An offer's kind as the point exchange's strip reads it.
    enum Kind { KIND_CARD = 0, KIND_ITEM = 1, KIND_BATH_ITEM = 2, KIND_OTHER = 3 };

    static constexpr float kCardStep = 67, kShortStep = 75, kLongStep = 80;
    static constexpr float kStripLead = 55;   // the strip's width before its first step
    static constexpr float kDataMinWidth = 320;

    // Cheapest first; offers of equal price keep the order they came in
    // (the shops promise no order between them). T has an integer price.
    template <class T>
    static void sortByPrice(std::vector<T>& offers) {
        std::stable_sort(offers.begin(), offers.end(), [](const T& a, const T& b) { return a.price < b.price; });
    }

    // The step after each offer of `tab` among `kinds` (every offer's kind,
    // in price order), in that order.
    static std::vector<float> pointSteps(const std::vector<int>& kinds, int tab);
    // The step after one offer of kind `kind` when `next` follows it
    // (KIND_OTHER for an oval or another type; -1 when nothing follows).
    static float pointStep(int kind, int next);
    // The data exchange's step: 75 on the cards tab, 80 on the others.
    static float dataStep(bool cardTab) { return cardTab ? kShortStep : kLongStep; }
    // The strip's content width: the lead plus every step, at least minimum.
    static float stripWidth(const std::vector<float>& steps, float minimum);

    // The stock is not 0 and the balance covers the price (computed wide:
    // no overflow for any pair of 32-bit values).
    static bool canBuy(int64_t stock, int64_t balance, int64_t price) { return stock != 0 && balance - price >= 0; }
    // Stock -1 stands for "unlimited" in the point exchange: no message.
    static bool stockMessageShown(int64_t stock) { return stock != -1; }

    // A selected row held inside a list of n rows: the last row for one
    // beyond its end, -1 for an empty list, a negative row stays -1.
    static int clampIndex(int index, int n);

    // The result's balance texts (colour-tag labels): the balance before,
    // and the balance after with the change.
    static std::string beforeText(int64_t before);
    static std::string afterText(int64_t after, int64_t change);

    // A rarity has a label for 1 to 10; a trademark an element box for 1 to 3.
    static bool rarityShown(int rarity) { return rarity >= 1 && rarity <= 10; }
    static bool trademarkShown(int trademark) { return trademark >= 1 && trademark <= 3; }
};
