// A card's name with its sub-name, in one of six layouts.
//
//   FairyNameLabel* n = FairyNameLabel::create(card, FairyNameLabel::kTwoLines, 14, 1, 1);
//   n->setCardInfo("月光精靈", "夜之", FairyNameLabel::kOneLine, 12, 1, 0);
//   FairyNameLabel::maxCheckLabel(label, 120);   // shrink to fit
//
// Children: tag 0 the name, tag 1 the sub-name (layout 5: tag 1 is a small
// 10-point sub-name and the normal one stays hidden under tag 2). Texts are
// cut to 80 characters. Alignments: vertical 0 top, 1 centre, 2 bottom;
// horizontal 0 left, 1 centre, 2 right. Game thread only.
#pragma once
#include "engine/Layer.h"

struct FairyCardInfo;

class FairyNameLabel : public kite::Layer {
public:
    enum DisplayNameType {
        kTwoLines = 0,
        kOneLine = 1,
        kTwoLinesAlt = 2,
        kTwoLinesLeft = 3,
        kOneLineBottomLeft = 4,
        kTwoLinesSmallSub = 5,
    };

    static FairyNameLabel* create();
    static FairyNameLabel* create(const FairyCardInfo& card, int type, int fontSize, int vAlign, int hAlign);
    void setCardInfo(const FairyCardInfo& card, int type, int fontSize, int vAlign, int hAlign);
    void setCardInfo(const char* name, const char* subName, int type, int fontSize, int vAlign, int hAlign);
    static void maxCheckLabel(kite::Node* label, float maxWidth);

private:
    int vAlign_ = 1, hAlign_ = 1, type_ = 0, fontSize_ = 12;
};
