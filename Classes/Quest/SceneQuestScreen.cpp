// The quest map's nodes: the header, the map drawn from the map arrays
// with its background, squares, icons, pieces, gimmicks, symbols and the
// player's piece, the faces and balloons, the controls, and the header's
// refresh.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSimageListTemp.h"
#include "Common/DarkLayer.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/r4SkeExpBar.h"
#include "Quest/QuestMapCheck.h"
#include "Quest/QuestMapRules.h"
#include "Quest/QuestSquareLayer.h"
#include "Quest/QuestStepRules.h"
#include "Quest/SceneQuest.h"
#include "Resources/ResourceManager.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/ScrollView.h"
#include "Widgets/TutorialLayer.h"
#include "engine/ActionInterval.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "zephra/base/io/ZPPlainFileName.h"

namespace mivet {

namespace {

const char* const kFont = "Arial";
constexpr float kW = 320, kH = 480;
const kite::Rect kHolderCut(0, 0, 29, 50);      // symbol and icon holders, the piece
const kite::Rect kMapSpriteCut(0, 0, 320, 240);

// Returns null when the engine can't make the label, so callers test the result before placing it.
// The text is centred vertically in the box, while align sets it only from side to side.
kite::LabelTTF* label(const char* text, float size, const kite::Size& box, kite::TextAlignment align,
                      const kite::Color3B& colour) {
    kite::LabelTTF* l = kite::LabelTTF::create(text, kFont, size, box, align, kite::kVerticalTextAlignmentCenter);
    if (l) l->setColor(colour);
    return l;
}

// A null parent, a missing tag or a child that is not a label leaves everything as it was. That
// lets _Display_QuestInfo refresh a header whose pictures or labels partly failed to load.
void setText(kite::Node* parent, int tag, const std::string& text) {
    if (auto* l = parent ? dynamic_cast<kite::LabelTTF*>(parent->getChildByTag(tag)) : nullptr) l->setString(text);
}

std::string number(int v) { return std::to_string(v); }

// A hidden balloon picture on the scene with its hidden black text label.
kite::Sprite* addBalloon(kite::Node* scene, const char* picture, const kite::Vec2& at, int tag, float fontSize,
                         const kite::Size& box, const kite::Vec2& labelAt, int labelTag) {
    // Without the picture there is no balloon and null comes back; without the label the balloon
    // is still returned. Balloon and label are hidden separately, so showing a line of text means
    // making both visible.
    kite::Sprite* balloon = mivet::SceneQuest::makeSprite(picture);
    if (!balloon) return nullptr;
    balloon->setPosition(at);
    balloon->setVisible(false);
    scene->addChild(balloon, 0, tag);
    if (kite::LabelTTF* l = label("", fontSize, box, kite::kTextAlignmentLeft, kite::Color3B::black())) {
        l->setPosition(labelAt);
        l->setVisible(false);
        balloon->addChild(l, 1, labelTag);
    }
    return balloon;
}

}  // namespace

// ---------------------------------------------------------------- pictures

kite::Sprite* SceneQuest::makeSprite(const char* name) {
    // A null or empty name takes the same path as a failed load: one message and a null result.
    // Callers can therefore pass on a picture name from the rules without testing it first.
    kite::Sprite* s = name && *name ? kite::Sprite::create(name) : nullptr;
    if (!s) Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
    return s;
}

kite::Sprite* SceneQuest::makeSprite(const char* name, const kite::Rect& cut) {
    kite::Sprite* s = name && *name ? kite::Sprite::create(name, cut) : nullptr;
    if (!s) Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
    return s;
}

// Loads through ResourceManager by resource type, for pictures named by the stage or card data.
// The plain makeSprite overloads load by file name alone.
kite::Sprite* SceneQuest::makeResourceSprite(int type, const std::string& name) {
    kite::Sprite* s = name.empty() ? nullptr : ResourceManager::loadSprite(type, name.c_str());
    if (!s) Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
    return s;
}

// Returns false and leaves the node untouched when it is null or not a sprite, or when the name is
// empty or its texture does not load. The dynamic_cast of a null node gives null, so that case
// needs no test of its own.
bool SceneQuest::changePicture(kite::Node* node, const char* name) {
    auto* s = dynamic_cast<kite::Sprite*>(node);
    kite::Texture2D* t = s && name && *name ? kite::TextureCache::getInstance()->addImage(name) : nullptr;
    if (!t) {
        Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
        return false;
    }
    s->setTexture(t);
    const kite::Size size = t->getContentSize();
    // The new texture may differ in size from the old one, so the cut is reset to the whole
    // picture. Without this the sprite would keep showing the old rectangle. Position, scale and
    // visibility stay as they were.
    s->setTextureRect(kite::Rect(0, 0, size.width, size.height));
    return true;
}

// ---------------------------------------------------------------- the header

void SceneQuest::_Create_MemuBase() {
    kite::Sprite* header = makeSprite("header_menu_base.png");
    // Bars, title and badges are placed from the header's size, so they are made only when its
    // picture loaded. The effects' bar further down does not depend on it.
    if (header) {
        const kite::Size hs = header->getContentSize();
        // Puts the header's top edge on the screen's top edge. With a picture 40 high the centre
        // is at 480 - 20 = 460, and the header covers 440 to 480.
        header->setPosition(kW / 2, kH - hs.height / 2);
        addChild(header, 0, kTagHeader);
        const kite::Color3B white = kite::Color3B::white();
        struct Text {
            int tag;
            const char* text;
            float size, w;
            kite::TextAlignment align;
            kite::Vec2 at;
        };
        // The places are measured from the header's lower left corner. The texts are placeholders
        // until _Display_QuestInfo finds the labels by these tags and fills them.
        const Text texts[] = {
            {kTagPlayerName, "", 8, 140, kite::kTextAlignmentLeft, {168, 19}},
            {kTagLevel, "000", 13, 100, kite::kTextAlignmentLeft, {120, 23}},
            {kTagPoints, "0", 10, 100, kite::kTextAlignmentRight, {197, 15}},
            {kTagMoney, "0", 10, 100, kite::kTextAlignmentRight, {262, 15}},
        };
        for (const Text& t : texts)
            if (kite::LabelTTF* l = label(t.text, t.size, kite::Size(t.w, 15), t.align, white)) {
                l->setPosition(t.at);
                header->addChild(l, 1, t.tag);
            }
        // The bars stand at their screen places: their layer is set back
        // by the header's own corner.
        if (r4SkeExpBar* bars = r4SkeExpBar::create()) {
            // For a header 320 wide and 40 high the corner is at (0, 440), so the layer goes to
            // (0, -440) and a bar at screen height 460 inside it still lands at 460.
            bars->setPosition(-(kW / 2 - hs.width / 2), -(kH - hs.height));
            header->addChild(bars, 0);
            bars->addExpBarMenuBase(makeSprite("header_expbar.png"));
            bars->addSkbBarMenuBase(makeSprite("header_skbbar.png"));
            expBar = bars;
        }
        if (kite::Sprite* title = makeSprite("quest-ttl.png")) {
            const kite::Size ts = title->getContentSize();
            // The title's top edge overlaps the header's lower edge by 3. With a header 40 high,
            // that edge is at 440 and the title's top at 443.
            title->setPosition(kW / 2, kH - hs.height + 3 - ts.height / 2);
            addChild(title, 0, kTagTitle);
            if (kite::LabelTTF* l = label("", 12, kite::Size(128, 15), kite::kTextAlignmentLeft, white)) {
                l->setPosition(82, 11);
                title->addChild(l, 1, kTagStageTitle);
            }
            for (int i = 0; i < 3; ++i) {
                // Both pictures of a slot are made here and hidden. k = 0 is the won badge and k =
                // 1 the empty one, and _Display_QuestInfo later shows one of the two by its tag.
                const char* const names[2] = {"qst_badge_01.png", "qst_badge_00.png"};
                for (int k = 0; k < 2; ++k) {
                    kite::Sprite* badge = makeSprite(names[k]);
                    if (!badge) continue;
                    const kite::Size bs = badge->getContentSize();
                    badge->setPosition(QuestMapRules::badgeSlotX(i, bs.width, ts.width), ts.height - 10);
                    badge->setVisible(false);
                    title->addChild(badge, 1, (k == 0 ? kTagBadgeFirst : kTagBadgeEmptyFirst) + i);
                }
            }
        }
    }
    if (kite::Sprite* bar = makeSprite("icon_bar_2.png")) {
        // An x of 640 is well outside the 320 wide screen. The bar waits there until
        // _Display_MasuEffect finds an effect to show and moves it in.
        bar->setPosition(640, 254);
        addChild(bar, 0, kTagMasuBar);
    }
    _Display_MasuEffect();
}

void SceneQuest::_Display_MasuEffect() {
    kite::Node* bar = getChildByTag(kTagMasuBar);
    if (!bar) return;
    static const float kSlotX[4] = {72, 54, 36, 18};
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        const int effect = questInfo->masuEffects[i];
        if (effect == 0) continue;
        any = true;
        // Slots use tags 1 to 4 inside the bar. The old icon goes first, so that calling this
        // again replaces the picture instead of stacking a second one on it.
        bar->removeChildByTag(i + 1);
        char name[32];
        // The zero is part of the fixed text: effect 3 gives mapicon03.png.
        std::snprintf(name, sizeof name, "mapicon0%d.png", effect);
        if (kite::Sprite* icon = makeSprite(name)) {
            icon->setAnchorPoint(kite::Vec2(0, 0));
            icon->setPosition(kSlotX[i], -2);
            bar->addChild(icon, 0, i + 1);
        }
    }
    // The bar comes onto the screen once at least one of the four effects is not zero. With four
    // zeros it stays where it was.
    if (any) bar->setPosition(275, 254);
}

// ---------------------------------------------------------------- the map

kite::Sprite* SceneQuest::getEventItemBase() {
    const std::string& bg = stage.eventItemBg();
    // A stage picture that is named but fails to load gives null, not the default; _Create_Map
    // then leaves the counter out.
    if (!bg.empty()) return makeResourceSprite(RESOURCE_TYPE_MAP, bg);
    return makeSprite("sysbase.png");
}

void SceneQuest::_Create_Map() {
    // 1. The event item's counter.
    if (getEventItemID() >= 1 && mapContainer) {
        if (kite::Sprite* base = getEventItemBase()) {
            base->setAnchorPoint(kite::Vec2(0, 0));
            base->setPosition(2, 130);
            mapContainer->addChild(base, 2, kTagEventItem);
            if (kite::LabelTTF* l = label(number(getEventItemNum()).c_str(), 18, kite::Size(128, 20),
                                          kite::kTextAlignmentRight, kite::Color3B::white())) {
                l->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
                l->setPosition(30, 31);
                base->addChild(l, 1, kTagEventItemLabel);
            }
        }
    }
    // One rectangle places the frame, the map, the dark cover and the box, so they stay aligned
    // when the window moves.
    const kite::Rect window = getMaskingRect();
    // 2. The frame behind the map.
    if (kite::Sprite* frame = makeSprite("sysbase.png")) {
        frame->setAnchorPoint(kite::Vec2(0, 0));
        frame->setPosition(window.origin);
        addChild(frame, 0, kTagMapFrame);
    }
    // 3. The map sprite in its view.
    mapLayer = kite::Node::create();
    mapLayer->setPosition(0, 0);
    mapScrollView = ScrollView::create(kite::Size(320, 240), nullptr);
    if (mapScrollView) {
        mapScrollView->setPosition(0, 2);
        // The height of 538 is provisional. _Generate_Map sets it again from the number of rows
        // once the map arrays have passed their checks.
        mapScrollView->setContentSize(kite::Size(QuestMapRules::kContentWidth, 538));
        mapScrollView->setContentOffset(kite::Vec2(0, 0));
        mapScrollView->setTouchEnabled(false);
        mapScrollView->addChild(mapLayer);
        addChild(mapScrollView);
    }
    kite::Sprite* map = makeSprite("sysbase.png", kMapSpriteCut);
    if (map) {
        // Children of the map sprite are placed in its own units and grow or shrink with this
        // scale. Positions worked out in _Generate_Map are therefore not screen positions.
        map->setScale(QuestMapRules::kMapScale);
        map->setAnchorPoint(kite::Vec2(0, 0));
        map->setPosition(window.origin);
        mapLayer->addChild(map, 0, kTagMapSprite);
        // 4. The grid, then the resume's check and replay.
        if (!_Generate_Map(map)) return;
        // The replay works on the cells and sprites that _Generate_Map has just made, so it can't
        // run earlier. When _Resume_DataCheck says no, the map stays as generated.
        if (resuming) {
            if (_Resume_DataCheck()) _Resume_Map();
        }
    }
    // 5. The dark cover the scripts play over, and the map's box.
    if (kite::Sprite* dark = makeSprite("map_bg_off.png")) {
        dark->setAnchorPoint(kite::Vec2(0, 0));
        dark->setPosition(window.origin.x, window.origin.y - 3);
        addChild(dark, 0, kTagDarkMapCover);
    }
    if (kite::Sprite* box = makeSprite("map_box.png")) {
        box->setAnchorPoint(kite::Vec2(0, 0.5f));
        box->setPosition(window.origin.x, window.midY());
        addChild(box, 0, kTagMapBox);
    }
}

kite::Sprite* SceneQuest::_Create_BGBottom() {
    const std::string& name = questInfo->questTexts[5];
    return name.empty() ? makeSprite("map_bg2.jpg") : makeResourceSprite(RESOURCE_TYPE_MAP, name);
}

// Makes a new sprite on each call, because a node can have only one parent and the background
// needs one node per tile.
kite::Sprite* SceneQuest::_Create_BGTile() {
    const std::string& name = questInfo->questTexts[6];
    return name.empty() ? makeSprite("map_bg.jpg") : makeResourceSprite(RESOURCE_TYPE_MAP, name);
}

bool SceneQuest::_Generate_Map(kite::Sprite* map) {
    // 1. The model, once its arrays are found sound.
    const RawWords mapWords = wordsOf(mapRaw), gimmickWords = wordsOf(gimmickRaw), symbolWords = wordsOf(symbolRaw);
    // The checks run in two stages. The raw arrays are tested first because the model is built
    // from them, and the walks are tested on the finished model. An empty string means no
    // objection; otherwise it carries the reason to _Refuse_Stage.
    std::string why = QuestMapCheck::check(mapWords, gimmickWords, symbolWords);
    if (why.empty()) {
        chip = std::make_unique<r4QuestChip>(mapWords, gimmickWords, symbolWords);
        why = QuestMapCheck::checkWalks(*chip);
    }
    if (!why.empty()) {
        // Dropping the model makes setSymbols, which tests chip, return at once for a refused
        // stage.
        chip.reset();
        _Refuse_Stage(why);
        return false;
    }
    const bool boss = isBossActive();
    const ChMap& cells = *chip->map;
    const int w = cells.width(), h = cells.height();
    if (mapScrollView) mapScrollView->setContentSize(kite::Size(QuestMapRules::kContentWidth, QuestMapRules::contentHeight(h)));

    // 2. The background: the bottom, then tiles up to the top row.
    const float bgScale = QuestMapRules::kBackgroundScale;
    // Holds the unscaled height, and stays 0 when the bottom picture is missing, so the first tile
    // then starts at the map's lower edge.
    float bottomHeight = 0;
    if (kite::Sprite* bottom = _Create_BGBottom()) {
        bottom->setScale(bgScale);
        bottom->setAnchorPoint(kite::Vec2(0, 0));
        bottom->setPosition(0, 0);
        map->addChild(bottom);
        bottomHeight = bottom->getContentSize().height;
    }
    if (kite::Sprite* tile = _Create_BGTile()) {
        const float tileHeight = tile->getContentSize().height;
        tile->setScale(bgScale);
        tile->setAnchorPoint(kite::Vec2(0, 0));
        // getContentSize ignores the scale, so the height is scaled by hand. With a height of 100
        // and a scale of 0.5, the first tile would start at 50.
        tile->setPosition(0, bottomHeight * bgScale);
        map->addChild(tile);
        // A tile without height covers nothing: no further ones.
        const int n = QuestMapRules::backgroundTileCount(h, tileHeight);
        // The first tile is already in place, so index 0 here is the second tile. A failed load
        // ends the loop and leaves the rest of the background uncovered.
        for (int i = 0; i < n; ++i) {
            kite::Sprite* more = _Create_BGTile();
            if (!more) break;
            more->setScale(bgScale);
            more->setAnchorPoint(kite::Vec2(0, 0));
            more->setPosition(0, QuestMapRules::backgroundTileY(i, tileHeight, bottomHeight));
            map->addChild(more);
        }
    }

    // 3. The square layer, shown once play starts.
    kite::Node* layer = QuestSquareLayer::create();
    // A hidden parent hides its whole subtree, so the visible flags set on tiles and icons below
    // take effect when the layer itself is shown.
    layer->setVisible(false);
    map->addChild(layer, 0, kTagSquareLayer);
    // The layer's children go in by z order once they are all made, in the
    // order of the cells within each z (the order they draw in either way):
    // a large map then never moves the children already in.
    std::vector<std::pair<kite::Node*, int>> adds;
    // Reserves room for two nodes per cell; the list can still grow past that. The factors are
    // widened before multiplying, so the product is not formed in int. The list holds bare
    // pointers to nodes without a parent, which must reach the layer before this function ends.
    adds.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 2);
    auto add = [&adds](kite::Node* node, int z) { adds.emplace_back(node, z); };
    kite::Node* piece = nullptr;
    // Tells whether the stage's saved record marks a cell as visited. A cell without a record
    // counts as not visited.
    auto checked = [this](int x, int y) {
        const ChipInfo* c = stage.chipRecordAt(x, y);
        return c && c->check != 0;
    };

    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            MapObj* cell = cells.cellAt(i, j);
            // Missing cells and cells of type 0 draw nothing. Gimmicks and symbols placed on them
            // get no sprite either, which is why later steps test the sprite first.
            if (!cell || cell->type == 0) continue;
            const int type = cell->type;
            const bool square = ChMap::isSquare(type);
            const kite::Vec2 at = QuestMapRules::tilePosition(i, j, h);
            const bool visited = checked(i, j);
            // 4. The tile, lit already when visited; its icon.
            const char* lit = square && visited ? QuestMapRules::visitedTile(type) : nullptr;
            // A visited square takes its lit tile, falling back to the normal one when visitedTile
            // has none for the type. Cells that are not squares use the piece pictures, visited or
            // not.
            const char* picture = lit ? lit : square ? QuestMapRules::squareTile(type) : QuestMapRules::pieceTile(type);
            // The cell keeps its own grid place. Step 8 needs it to look up the visit record of a
            // switch's target and to find other gimmicks on the same cell.
            cell->x = i;
            cell->y = j;
            if (kite::Sprite* tile = makeSprite(picture)) {
                tile->setPosition(at);
                tile->setScale(square ? QuestMapRules::kSquareScale : QuestMapRules::kPieceScale);
                // Hidden cells get their sprites too, so a switch can reveal them later by
                // changing visibility alone.
                tile->setVisible(cell->visible != 0);
                // The layer's z order is 1 for pieces between squares, 3 for squares and gimmicks,
                // 4 for icon and symbol holders, and 5 for the player's piece.
                add(tile, square ? 3 : 1);
                cell->sprite = tile;
            }
            const char* icon = square ? QuestMapRules::squareIcon(type, boss) : nullptr;
            if (icon) {
                if (kite::Sprite* holder = makeSprite("sysbase.png", kHolderCut)) {
                    const kite::Size hs = holder->getContentSize();
                    holder->setPosition(at.x, at.y + 8);
                    holder->setScale(0.4f);
                    holder->setVisible(cell->visible != 0);
                    add(holder, 4);
                    cell->iconSprite = holder;
                    if (QuestMapRules::squareIconJumps(type))
                        if (kite::Sprite* shadow = makeSprite("point_sdw.png")) {
                            // The holder is cut to 29 by 50, which puts the shadow at (14.5, 11)
                            // and the mark at (14.5, 21) in holder units. The shadow is added
                            // first to draw beneath the mark, and it stays still while the mark
                            // jumps.
                            shadow->setPosition(hs.width / 2, hs.height / 2 - 14);
                            holder->addChild(shadow);
                        }
                    if (kite::Sprite* mark = makeSprite(icon)) {
                        mark->setPosition(hs.width / 2, hs.height / 2 - 4);
                        holder->addChild(mark);
                        // A jump by (0, 0) ends where it began, so it can repeat without drifting.
                        // Two jumps in 10 seconds make 5 seconds for each, to a height of 11.
                        if (QuestMapRules::squareIconJumps(type))
                            mark->runAction(kite::RepeatForever::create(kite::JumpBy::create(10.0f, kite::Vec2(0, 0), 11, 2)));
                    }
                }
            }
            // 5. The start (where the piece stands) and the goal.
            if (type == ChMap::kStart) {
                // Slot 0 of questHeader takes the start's row and slot 1 the goal's. If there are
                // several, the last one met in row order stays.
                questInfo->questHeader[0] = j;
                chip->Copy_ToCurrentPointData(cell);
                // The list of stops starts again from this cell, so a later start square also
                // discards the stop left by an earlier one.
                chip->stops.clear();
                chip->stops.push_back(cell);
                if (kite::Sprite* own = makeSprite("own.png")) {
                    if (kite::Sprite* holder = makeSprite("sysbase.png", kHolderCut)) {
                        const kite::Size ps = holder->getContentSize();
                        holder->setPosition(at);
                        holder->setScale(0.4f);
                        own->setPosition(ps.width / 2 + 2, ps.height - 14);
                        holder->addChild(own);
                        own->runAction(kite::RepeatForever::create(kite::JumpBy::create(1.0f, kite::Vec2(0, 0), 5, 2)));
                        piece = holder;  // a later start square takes the piece
                        // The current point's sprite is the holder, not own.png itself. Moving the
                        // holder carries the picture along, while the picture goes on jumping
                        // inside it.
                        chip->current->sprite = holder;
                    }
                }
            } else if (type == ChMap::kGoal) {
                questInfo->questHeader[1] = j;
            }
            // 6. Gimmicks on the square, and the symbols that start there.
            for (const std::unique_ptr<MapObj>& g : chip->gimmick->objects()) {
                // The sprite test keeps a gimmick that already has a picture from getting a second
                // one.
                if (g->x != i || g->y != j || g->sprite) continue;
                // Two flags with different jobs meet here: the gimmick's own visible chooses which
                // picture it has, while the cell's visible decides whether it is seen.
                if (kite::Sprite* p = makeSprite(QuestMapRules::gimmickPicture(g->type, g->visible != 0))) {
                    p->setPosition(at);
                    p->setScale(cell->sprite ? cell->sprite->getScale() : QuestMapRules::kSquareScale);
                    p->setVisible(cell->visible != 0);
                    add(p, 3);
                    g->sprite = p;
                }
            }
            for (const std::unique_ptr<MapObj>& y : chip->symbol->objects()) {
                if (y->x != i || y->y != j || y->sprite) continue;
                if (kite::Sprite* holder = makeSprite("sysbase.png", kHolderCut)) {
                    holder->setPosition(at);
                    holder->setScale(cell->sprite ? cell->sprite->getScale() : QuestMapRules::kSquareScale);
                    add(holder, 4);
                    // The holder is only a mount. setSymbols adds the character to it later and
                    // skips symbols whose holder was not made.
                    y->sprite = holder;
                    y->visible = 1;
                }
            }
            // 7. What a visit left: icons taken, gimmicks fired.
            if (visited) {
                if (cell->iconSprite && !QuestMapRules::visitedKeepsIcon(type)) cell->iconSprite->setVisible(false);
                // The gimmick's picture was chosen above with the flag still as loaded. Clearing
                // it now marks the gimmick as used, and step 8 then gives warps and turn arrows
                // the matching picture.
                for (const std::unique_ptr<MapObj>& g : chip->gimmick->objects())
                    if (g->x == i && g->y == j) g->visible = 0;
            }
        }
    }
    // The piece is added once, after the scan, so with two start squares only the last holder made
    // enters the layer.
    if (piece) add(piece, 5);
    // The sort must be stable: nodes with equal z keep the order of their cells, which decides
    // which one draws on top. For example, tile A (3), icon a (4), tile B (3) become A, B, a.
    std::stable_sort(adds.begin(), adds.end(),
                     [](const std::pair<kite::Node*, int>& a, const std::pair<kite::Node*, int>& b) { return a.second < b.second; });
    // This form of addChild sets the tag as well, so other nodes are passed their own tag back and
    // the piece gets the one it is looked up by.
    for (const auto& a : adds) layer->addChild(a.first, a.second, a.first == piece ? kTagPiece : a.first->getTag());

    // 8. The gimmicks' pictures as their state says.
    for (const std::unique_ptr<MapObj>& g : chip->gimmick->objects()) {
        MapObj* under = cells.cellAt(g->x, g->y);
        const bool visitedUnder = checked(g->x, g->y);
        if (g->type == Gimmick::kWarp) {
            if (g->sprite) {
                // Step 7 may have cleared the flag since the sprite was made, so the picture is
                // chosen again. changePicture leaves the scale alone, and the next line sets it
                // whatever the tile's scale was.
                changePicture(g->sprite, QuestMapRules::gimmickPicture(Gimmick::kWarp, g->visible != 0));
                g->sprite->setScale(QuestMapRules::kSquareScale);
                g->sprite->setVisible((under && under->visible) || visitedUnder);
            }
        } else if (g->type == Gimmick::kSwitch && visitedUnder) {
            if (under && under->sprite) changePicture(under->sprite, "grid_on.png");
            // The path is a flat list of x, y pairs, and a leftover last number is ignored. A path
            // of 2, 5, 3, 5, 7 reveals the cells (2, 5) and (3, 5).
            for (std::size_t p = 0; p + 1 < g->path.size(); p += 2) {
                MapObj* target = cells.cellAt(g->path[p], g->path[p + 1]);
                if (!target) continue;
                // Repeats the effect of a switch pressed on an earlier visit. A warp later in the
                // list sees the new flag when its turn comes; one already handled is shown by the
                // inner loop below, so the gimmicks' order does not matter.
                target->visible = 1;
                if (target->sprite) target->sprite->setVisible(true);
                // The icon of a visited target is left as step 7 decided, or an icon already taken
                // would come back.
                if (target->iconSprite && !checked(target->x, target->y)) target->iconSprite->setVisible(true);
                for (const std::unique_ptr<MapObj>& other : chip->gimmick->objects())
                    if (other->x == target->x && other->y == target->y && other->sprite) other->sprite->setVisible(true);
            }
        } else if (g->type == Gimmick::kTurnArrow && g->sprite) {
            // The counter is an index into the path, and outside the path the value is 0. With the
            // path 1, 3 a count of 1 gives 3, while 2 or -1 gives 0. The sign is tested before the
            // cast, since a negative count would turn into a huge index.
            const int count = g->counter("count");
            const int value = count >= 0 && static_cast<std::size_t>(count) < g->path.size() ? g->path[count] : 0;
            if (const char* name = QuestMapRules::turnArrowPicture(value, g->visible != 0))
                changePicture(g->sprite, name);
            else
                Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
        }
    }
    return true;
}

void SceneQuest::setSymbols() {
    // Needs the holders that _Generate_Map made, so it must run after it.
    if (!chip) return;
    const std::size_t symbols = chip->symbol->count();
    for (std::size_t i = 0; i < symbols; ++i) {
        MapObj& s = *chip->symbol->at(i);
        if (!s.sprite) continue;
        const SymbolInfo info = symbolCheck(s.id);
        const kite::Size hs = s.sprite->getContentSize();
        kite::Node* look = nullptr;
        if (s.type == Symbol::kKagami || s.type == Symbol::kMikoShop) {
            // The temporary image list is shared, so copying, replacing the name and loading must
            // stay in this order for each symbol. Loading before the replacement would show the
            // placeholder.
            SSimageListTemp::Copy_List(SSController::getPlayerSSimage(kAnimSymbol));
            // An empty name, or one that isPlain turns down, leaves the placeholder in the list.
            if (!info.symbolFile.empty() && zephraBase::IO::PlainFileName::isPlain(info.symbolFile.c_str()))
                SSimageListTemp::Replace_Name(kChibiPlaceholder, info.symbolFile.c_str());
            // The slot follows the symbol's index, counting symbols that have no holder or need no
            // animation. Slots may stay unused, but two symbols can't share one.
            if (SSPlayer* p = SSController::load(kSlotSymbolFirst + static_cast<int>(i), kAnimSymbol,
                                                 SSimageListTemp::Get_ImageList())) {
                p->setLoop(0);
                look = p;
            }
        } else if (s.type == Symbol::kGreeting || s.type == Symbol::kRaidBoss) {
            if (kite::Sprite* p = makeSprite(s.type == Symbol::kGreeting ? "point_friend3.png" : "point_enemy3.png")) {
                // The anchor at the middle of the lower edge makes the picture stand on the point
                // set below, whatever its height.
                p->setAnchorPoint(kite::Vec2(0.5f, 0));
                look = p;
            }
        }
        if (look) {
            // In a holder 29 by 50 this is (14.5, 25), its centre. Symbols of other types have no
            // look, and their holder stays empty.
            look->setPosition(hs.width / 2, 25);
            s.sprite->addChild(look);
        }
    }
    // The mini characters: each in a slot after the symbols', below the die's.
    const std::vector<QuestStageData::MiniMivet>& minis = stage.miniMivets();
    for (std::size_t k = 0; k < minis.size(); ++k) {
        const QuestStageData::MiniMivet& m = minis[k];
        // With 4 symbols, the mini character at index 2 takes kSlotSymbolFirst + 6.
        const int slot = kSlotSymbolFirst + static_cast<int>(symbols) + static_cast<int>(k);
        MapObj* cell = chip->map->cellAt(m.x, m.y);
        // A slot from kSlotDie on would collide with the die's player or lie beyond it, so that
        // character is left out. The cell must also be a square with a sprite, because the
        // character is hung on the tile.
        if (slot >= kSlotDie || !cell || !ChMap::isSquare(cell->type) || !cell->sprite) {
            Print_Msg(3, kSourcePath, __LINE__, "mini character %d at %d,%d left out (slot %d)", m.id, m.x, m.y, slot);
            continue;
        }
        char name[40];
        // The id is padded to eight digits: 123 gives chibi_d_00000123_l.png. The longest int
        // still fits in the 40 bytes.
        std::snprintf(name, sizeof name, "chibi_d_%08d_l.png", m.id);
        SSimageListTemp::Copy_List(SSController::getPlayerSSimage(kAnimMiniMivet));
        SSimageListTemp::Replace_Name(kChibiPlaceholder, name);
        SSPlayer* p = SSController::load(slot, kAnimMiniMivet, SSimageListTemp::Get_ImageList());
        if (!p) continue;
        p->setLoop(0);
        const float tileWidth = cell->sprite->getContentSize().width;
        // Even indexes stand 30 to the left of the tile's centre and odd ones 30 to the right. The
        // side follows the place in the whole list, not the number of characters on the tile. As a
        // child of the tile, the character shares its scale and visibility.
        p->setPosition(tileWidth / 2 + (k % 2 == 0 ? -30.0f : 30.0f), 0);
        cell->sprite->addChild(p);
    }
}

// ---------------------------------------------------------------- faces and balloons

void SceneQuest::_Create_Other1() {
    const int deck = questInfo->deckIndex;
    kite::Sprite* balloon = addBalloon(this, "cmm_balloon_1.png", kite::Vec2(), kTagLeaderBalloon, 12,
                                       kite::Size(300, 40), kite::Vec2(163, 27), kTagLeaderLine);
    if (balloon) {
        const kite::Size bs = balloon->getContentSize();
        // The balloon's size is known only once it is made, so it is placed in a second step, with
        // its lower left corner at (72, 255).
        balloon->setPosition(bs.width / 2 + 72, bs.height / 2 + 255);
    }
    for (int line = 0; line < UserDeck::kLines; ++line) {
        // Takes slots 1, 4, 7 and so on, one for each line of the deck.
        const UserDeckSub& slot = userDeck.slot(deck, 3 * line + 1);
        if (!UtilFunc::isEnableDeckSub(slot)) continue;
        const FairyCardInfo* card = UtilFunc::getFairyParam(slot.userFairyId);
        if (line == 0) {
            guideCharacterId = card->mivetId;
            guideCardId = card->fairyId;
            if (balloon) {
                const kite::Size bs = balloon->getContentSize();
                if (kite::LabelTTF* name = label(UtilFunc::Get_MivetName(card->mivetId), 11, kite::Size(150, 20),
                                                 kite::kTextAlignmentCenter, kite::Color3B::black())) {
                    name->setPosition(73, bs.height - 18);
                    balloon->addChild(name, 1, kTagLeaderName);
                }
            }
        }
        kite::Sprite* face = makeResourceSprite(RESOURCE_TYPE_CARD, UtilFunc::getFairyFilename(slot.userFairyId, 0));
        if (!face) continue;
        const kite::Size fs = face->getContentSize();
        const float scale = 0.8f;
        face->setScale(scale);
        face->setPosition(fs.width / 2 + 5, -(fs.height * scale + 8) * line + 247 + fs.height * scale / 2 + 8);
        face->setVisible(false);
        addChild(face, 0, kTagFaceFirst + line);
    }
}

// ---------------------------------------------------------------- controls

void SceneQuest::_Create_Other2() {
    // 1. The fork arrows and their glows.
    MenuEx* arrows = MenuEx::create();
    if (arrows) {
        arrows->setPosition(0, 0);
        addChild(arrows, 0, kTagArrowMenu);
    }
    for (int i = 0; i < QuestStepRules::kArrows; ++i) {
        const QuestStepRules::ArrowPlace& a = QuestStepRules::kArrowTable[i];
        // The arrow and its glow share one table row, so they cover each other exactly. Both start
        // hidden and slightly see-through, at 220 of 255.
        auto place = [&a](kite::Node* n) {
            n->setPosition(a.at);
            n->setScaleX(a.scaleX);
            n->setScaleY(a.scaleY);
            n->setRotation(a.rotation);
            n->setOpacity(220);
            n->setVisible(false);
        };
        MenuItemImageEx* item = MenuItemImageEx::create("btn_up.png", "btn_up.png", this,
                                                        menu_selector(SceneQuest::_Click_SelectArraw));
        if (item && arrows) {
            place(item);
            // The index i links the arrow, its glow and its row in the table through their tags.
            arrows->addChild(item, 0, kTagArrowFirst + i);
        } else {
            Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
        }
        if (kite::Sprite* glow = makeSprite("btn_up_w.png")) {
            place(glow);
            addChild(glow, 0, kTagArrowGlowFirst + i);
        }
    }
    // 2. The Go button, its glow, and the die at the same place.
    const kite::Vec2 goAt(kW / 2, kH / 2 - 190);
    // The button, its glow and the die are centred at (160, 50) and start hidden, so whichever is
    // made visible appears at that spot.
    if (kite::Sprite* go = makeSprite("btn_go.png")) {
        go->setPosition(goAt);
        go->setVisible(false);
        addChild(go, 0, kTagGo);
    }
    if (kite::Sprite* glow = makeSprite("btn_go_w.png")) {
        glow->setPosition(goAt);
        glow->setVisible(false);
        addChild(glow, 0, kTagGoGlow);
    }
    if (SSPlayer* die = SSController::load(kSlotDie, kAnimDie, nullptr)) {
        die->setPosition(goAt);
        die->setVisible(false);
        die->setLoop(1);
        die->setStep(0);
        // The die's animation reports its user data to this scene through userDataCallback.
        die->setCallbackForUserdata(this, callfuncND_selector(SceneQuest::userDataCallback));
        addChild(die, 0, kTagDie);
    } else {
        Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
    }
    // 3. The header's menu and drop-list buttons.
    MenuEx* header = MenuEx::create();
    if (header) {
        header->setPosition(0, 0);
        addChild(header, 0, kTagHeaderMenu);
        if (MenuItemImageEx* menu = MenuItemImageEx::create("header_menu_on.png", "header_menu_blank.png",
                                                            "header_menu_blank.png", this,
                                                            menu_selector(SceneQuest::pushMenuButton))) {
            menu->setPosition(26, 467);
            // The menu button does not respond during the tutorial stage.
            menu->setEnabled(questInfo->stageId != kTutorialStage);
            header->addChild(menu, 0, kTagMenuButton);
        } else {
            Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
        }
        if (MenuItemImageEx* list = MenuItemImageEx::create("qst_lits_bass.png", "qst_lits_bass.png", this,
                                                            menu_selector(SceneQuest::pushListButton))) {
            list->setPosition(kW - 51, kH - 40);
            header->addChild(list, 0, kTagDropListButton);
            static const char* const kIcons[3] = {"qst_lits_item.png", "qst_lits_card1.png", "qst_lits_card2.png"};
            static const float kIconX[3] = {11, 38, 65};
            static const float kCounterX[3] = {25, 51, 77};
            // The order is items, normal cards, rare cards, and _Display_QuestInfo fills the
            // counters in the same order. These x positions are provisional, as that function
            // moves icons and labels to suit the counts. Both hang on the list button and move
            // with it.
            for (int k = 0; k < 3; ++k) {
                if (kite::Sprite* icon = makeSprite(kIcons[k])) {
                    icon->setPosition(kIconX[k], 10);
                    list->addChild(icon, 1, kTagDropIconFirst + k);
                }
                if (kite::LabelTTF* l =
                        label("", 9, kite::Size(30, 20), kite::kTextAlignmentLeft, kite::Color3B::white())) {
                    l->setPosition(kCounterX[k], 10);
                    list->addChild(l, 1, kTagCounterFirst + k);
                }
            }
            if (kite::Sprite* arrow = makeSprite("qst_lits_arrow.png")) {
                arrow->setPosition(96, 10);
                list->addChild(arrow, 1);
            }
        } else {
            Print_Msg(2, kSourcePath, __LINE__, "Create sprite error");
        }
    }
    // 4. The two balloons, the header's values.
    addBalloon(this, "cmm_balloon_5.png", kite::Vec2(kW / 2, kH / 2 + 33), kTagWhiteBalloon, 12, kite::Size(300, 40),
               kite::Vec2(160, 22), kTagWhiteBalloonLabel);
    // Has to come after the header menu is made, because it returns without filling anything when
    // that menu, the header or the title is missing.
    _Display_QuestInfo();
    addBalloon(this, "cmm_baloon_blue.png", kite::Vec2(kW / 2 - 80, kH / 2 + 35), kTagBlueBalloon, 11,
               kite::Size(140, 40), kite::Vec2(80, 19), kTagBlueBalloonLabel);
    // 5. The white cover the opening fades out.
    if (kite::LayerColor* cover = kite::LayerColor::create(kite::Color4B(255, 255, 255, 255), kW, kH)) {
        cover->setPosition(0, 0);
        // Added after the other children at z order 0, so it draws over them.
        addChild(cover, 0, kTagWhiteCover);
    }
    // 6. The walk's timings.
    legDuration = 0.4f;
    gimmickTurnDuration = 0.1f;
    symbolMoveDuration = 0.1f;
    // 7. The tutorial's guide, the dimming under popups, the effects' layer.
    tutorialGuide = new TutorialLayer();
    tutorialGuide->create(guideCardId);
    tutorialGuide->autorelease();  // the tree keeps it
    addChild(tutorialGuide, kZTutorialGuide);
    if (DarkLayer* dark = DarkLayer::create()) addChild(dark, kZDarkLayer, kTagDarkLayer);
    if ((effectLayer = kite::Layer::create())) addChild(effectLayer, kZEffectLayer);
}

// ---------------------------------------------------------------- the header's values

void SceneQuest::_Display_QuestInfo() {
    kite::Node* header = getChildByTag(kTagHeader);
    kite::Node* title = getChildByTag(kTagTitle);
    kite::Node* menu = getChildByTag(kTagHeaderMenu);
    if (!header || !title || !menu) return;
    const UserProfile& me = gameData::getInstance()->userProfile;
    setText(header, kTagPlayerName, me.name);
    setText(header, kTagLevel, number(me.level));
    setText(header, kTagPoints, number(me.dpoint));
    // Caps the number shown; the profile's own amount is not changed.
    setText(header, kTagMoney, number(me.money > QuestMapRules::kMaxShownMoney ? QuestMapRules::kMaxShownMoney : me.money));
    setText(title, kTagStageTitle, questInfo->questTexts[0]);
    for (int i = 0; i < 3; ++i) {
        // With 2 badges won, slots 0 and 1 show the won picture and slot 2 the empty one. Setting
        // both pictures each time keeps a repeated refresh correct.
        const bool won = i < questInfo->badgesWon;
        if (kite::Node* b = title->getChildByTag(kTagBadgeFirst + i)) b->setVisible(won);
        if (kite::Node* b = title->getChildByTag(kTagBadgeEmptyFirst + i)) b->setVisible(!won);
    }
    if (kite::Node* list = menu->getChildByTag(kTagDropListButton)) {
        const int normal = getNormalCardNum();
        // The places depend on the normal card count alone, so icons and labels are moved again on
        // each refresh, when that count may have changed.
        const QuestMapRules::CounterPlaces places = QuestMapRules::counterPlaces(normal);
        const int counts[3] = {getItemNum(), normal, getRareCardNum()};
        const float labelX[3] = {places.itemLabel, places.normalLabel, places.rareLabel};
        const float iconX[3] = {places.itemIcon, places.normalIcon, places.rareIcon};
        for (int k = 0; k < 3; ++k) {
            if (kite::Node* l = list->getChildByTag(kTagCounterFirst + k)) {
                setText(list, kTagCounterFirst + k, "\xC3\x97" + number(counts[k]));  // "×%d"
                l->setPositionX(labelX[k]);
            }
            if (kite::Node* icon = list->getChildByTag(kTagDropIconFirst + k)) icon->setPositionX(iconX[k]);
        }
    }
    // The counter exists only for a stage with an event item. Without it, or without the
    // container, this step is skipped.
    if (kite::Node* counter = mapContainer ? mapContainer->getChildByTag(kTagEventItem) : nullptr)
        setText(counter, kTagEventItemLabel, number(getEventItemNum()));
}

}  // namespace mivet
