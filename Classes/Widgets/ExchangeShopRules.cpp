/*
 * Works out strip steps, strip width, a held selection and balance texts from plain values,
 * keeping no state between calls.
 */
#include "Widgets/ExchangeShopRules.h"

float ExchangeShopRules::pointStep(int kind, int next) {
    switch (kind) {
        case KIND_CARD: return next == KIND_ITEM || next == KIND_BATH_ITEM ? kShortStep : kCardStep;
        case KIND_ITEM: return next == KIND_ITEM ? kLongStep : kShortStep;
        case KIND_BATH_ITEM: return next == KIND_ITEM || next == KIND_BATH_ITEM ? kLongStep : kShortStep;
        default: return kShortStep;
    }
}

std::vector<float> ExchangeShopRules::pointSteps(const std::vector<int>& kinds, int tab) {
    std::vector<float> steps;
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != tab) continue;
        // Looks at the next offer of any tab: for kinds {0, 1, 1} and tab 0 the one step is 75,
        // not 67. The -1 after the last offer matches no kind.
        const int next = i + 1 < kinds.size() ? kinds[i + 1] : -1;
        steps.push_back(pointStep(kinds[i], next));
    }
    return steps;
}

float ExchangeShopRules::stripWidth(const std::vector<float>& steps, float minimum) {
    float width = kStripLead;
    for (float s : steps) width += s;
    // Steps 67 and 75 give 55 + 142 = 197, or 320 when that is the minimum.
    return std::max(width, minimum);
}

int ExchangeShopRules::clampIndex(int index, int n) {
    if (n <= 0 || index < 0) return -1;
    return index >= n ? n - 1 : index;
}

std::string ExchangeShopRules::beforeText(int64_t before) { return "<col=7>" + std::to_string(before); }

std::string ExchangeShopRules::afterText(int64_t after, int64_t change) {
    return std::to_string(after) + "(<col=2>" + std::to_string(change) + "<col=1>)";
}
