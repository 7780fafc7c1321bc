// Shared static helpers of the game: deck rules, the line cost split, the
// player record reader, the device key for request bodies, card sort
// orders, look-ups in the master lists, card and item image names, the
// User-Agent, URL and UTF-8 text helpers, small numeric helpers,
// stopwatches and the script cache cleanup.
//
//   if (UtilFunc::isEnableDeck(*gd->getUserDeck(), 0)) ...;       // slots 1, 4, 7 hold cards
//   int limit = UtilFunc::Get_LineCost(0);                         // from userProfile.maxLineCost
//   UtilFunc::Set_UserData(userObjectText, true);
//   std::sort(cards.begin(), cards.end(), UtilFunc::getCompFairyFunc(UtilFunc::COMP_FAIRY_COST_BIG));
//   std::string big = UtilFunc::getFairyFilename(card, UtilFunc::CARD_SIZE_L1);  // "fairy_7_2_l1.jpg"
//
// Shared results: the image file names, the voice text, the free skill
// name, the User-Agent, the line-break conversion, the device key copy and
// the empty card record live in process-wide storage that the next call of
// the same family overwrites; callers copy what they keep. Look-ups in the
// master lists keep the last matching row (cards, characters, items);
// skills and owned cards take the first.
//
// Game thread only. getFairyParam returns a pointer into the game state's
// list, or to one process-wide empty record for an unknown id.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Common/BathItemInfo.h"
#include "Common/FairyCardInfo.h"
#include "Common/ItemInfo.h"
#include "Common/UserDeck.h"
#include "Common/UserDeckSub.h"
#include "Common/VoiceCardInfo.h"
#include "engine/Types.h"
#include "Common/UtilFuncPopup.h"  // types of the popup block at the end of the class

class UtilFunc {
public:
    // ---- decks
    // The slot holds a card: userFairyId above 0.
    static bool isEnableDeckSub(const UserDeckSub& slot);
    // The deck (0 to 4) is complete: slots 1, 4 and 7, the leader of each
    // line, hold cards. A deck number out of range is never complete.
    static bool isEnableDeck(const UserDeck& decks, int deck);
    // Equal element and equal userFairyId.
    static bool isSameDeck(const UserDeckSub& a, const UserDeckSub& b);
    // Equal userFairyId.
    static bool isSameFairy(const FairyCardInfo& a, const FairyCardInfo& b);
    // Exchanges the two slot values.
    static void swap(UserDeckSub& a, UserDeckSub& b);
    // A slot of one of the five stored decks holds the same card (an empty
    // slot or card never counts as set).
    static bool isDeckSetCard(const UserDeckSub& slot);
    static bool isDeckSetCard(const FairyCardInfo& card);
    // The cost limit of line 0, 1 or 2 from the player's maximum line cost
    // M: M / 3 each, one more for line 0 when M % 3 is 1, one more for
    // lines 0 and 1 when it is 2. Any other line gets M / 3.
    static int Get_LineCost(int line);

    // ---- player record
    // Copies the server's "user" object into gameData::userProfile and
    // iAccType; see the implementation for the reading rules. A null or
    // empty text does nothing, and so does a text that is not one JSON
    // object (the record keeps its values; one log line).
    static void Set_UserData(const char* userJson, bool full);

    // ---- device key
    // A copy of the device key in a process-wide text (the next call
    // overwrites it); empty before the save database made the key.
    static const char* Get_UUID();

    // ---- owned cards and ovals
    // The first owned card with that id, else a process-wide empty record
    // (reset to empty on each miss, so a caller's change never sticks).
    static FairyCardInfo* getFairyParam(int userFairyId);

    struct OvalData {
        int kind;
        int element;
        const char* name;
        int attack;
        int hp;
        int cost;
    };
    // Row 0 to 24 of the built-in oval table; any other row is all zeros.
    static OvalData Get_OvalData(int row);
    // Sums of the bonuses of the ovals that are not negative.
    static int Get_TotalOvalHP(const FairyCardInfo& card);
    static int Get_TotalOvalHP(const UserDeckSub& slot);
    static int Get_TotalOvalATK(const UserDeckSub& slot);
    static int Get_TotalOvalCST(const UserDeckSub& slot);

    // ---- card sort orders
    // Every order answers whether the first card sorts before the second:
    // "Big" descending, "Less" ascending, no secondary key.
    typedef bool (*CompFairyFunc)(const FairyCardInfo& a, const FairyCardInfo& b);
    enum CompFairyType {
        COMP_FAIRY_TOTAL_ABILITY_BIG = 0,
        COMP_FAIRY_TOTAL_ABILITY_LESS = 1,
        COMP_FAIRY_COST_BIG = 2,
        COMP_FAIRY_COST_LESS = 3,
        COMP_FAIRY_ATK_BIG = 4,
        COMP_FAIRY_ATK_LESS = 5,
        COMP_FAIRY_HP_BIG = 6,
        COMP_FAIRY_HP_LESS = 7,
        COMP_FAIRY_RARE_BIG = 8,
        COMP_FAIRY_RARE_LESS = 9,
        COMP_FAIRY_LEVEL_BIG = 10,
        COMP_FAIRY_LEVEL_LESS = 11,
        COMP_FAIRY_DATA_ADD = 12,
    };
    enum WebCompFairyType {
        WEB_COMP_FAIRY_MIVETID_LESS = 0,
        WEB_COMP_FAIRY_TOTAL_ABILITY_BIG = 1,
        WEB_COMP_FAIRY_TOTAL_ABILITY_LESS = 2,
        WEB_COMP_FAIRY_RARE_BIG = 3,
        WEB_COMP_FAIRY_RARE_LESS = 4,
        WEB_COMP_FAIRY_COST_BIG = 5,
        WEB_COMP_FAIRY_COST_LESS = 6,
        WEB_COMP_FAIRY_LEVEL_BIG = 7,
        WEB_COMP_FAIRY_LEVEL_LESS = 8,
        WEB_COMP_FAIRY_ATK_BIG = 9,
        WEB_COMP_FAIRY_ATK_LESS = 10,
        WEB_COMP_FAIRY_HP_BIG = 11,
        WEB_COMP_FAIRY_HP_LESS = 12,
        WEB_COMP_FAIRY_DATA_ADD = 13,
        WEB_COMP_FAIRY_DATA_LESS = 14,
        WEB_COMP_FAIRY_SKILL_HAS = 15,
    };
    static bool CompFairyTotalAbilityBig(const FairyCardInfo& a, const FairyCardInfo& b);   // hp + attack
    static bool CompFairyTotalAbilityLess(const FairyCardInfo& a, const FairyCardInfo& b);
    static bool CompFairyCostBig(const FairyCardInfo& a, const FairyCardInfo& b);
    static bool CompFairyCostLess(const FairyCardInfo& a, const FairyCardInfo& b);
    static bool CompFairyAtkBig(const FairyCardInfo& a, const FairyCardInfo& b);
    static bool CompFairyAtkLess(const FairyCardInfo& a, const FairyCardInfo& b);
    static bool CompFairyHpBig(const FairyCardInfo& a, const FairyCardInfo& b);
    static bool CompFairyHpLess(const FairyCardInfo& a, const FairyCardInfo& b);
    static bool CompFairyRareBig(const FairyCardInfo& a, const FairyCardInfo& b);
    static bool CompFairyRareLess(const FairyCardInfo& a, const FairyCardInfo& b);
    static bool CompFairyLevelBig(const FairyCardInfo& a, const FairyCardInfo& b);
    static bool CompFairyLevelLess(const FairyCardInfo& a, const FairyCardInfo& b);
    static bool CompFairyDataAdd(const FairyCardInfo& a, const FairyCardInfo& b);       // userFairyId, newest first
    static bool CompFairyDataLess(const FairyCardInfo& a, const FairyCardInfo& b);      // userFairyId, oldest first
    static bool CompFairyMivetidLess(const FairyCardInfo& a, const FairyCardInfo& b);   // mivetId
    static bool CompFairySkillHas(const FairyCardInfo& a, const FairyCardInfo& b);      // freeSkillId, descending
    // The order's display text (a message) and function; an order outside
    // 0 to 12 is order 12.
    static const char* getSortText(int order);
    static CompFairyFunc getCompFairyFunc(int order);
    // The same over the web page orders; outside 0 to 15 is order 0.
    static const char* getWebSortText(int order);
    static CompFairyFunc getWebCompFairyFunc(int order);

    // ---- master look-ups (lists of the game state)
    // The last master card with that id; without one, one level-2 line and
    // the first master card (an empty record when there are none).
    static FairyCardInfo* Get_MasterFairy(int fairyId);
    // The last character's name with that id; without one, one level-2 line
    // and the first character's name ("" when there are none).
    static const char* Get_MivetName(int mivetId);
    // The first skill with that id, else "none".
    static const char* Get_SkillName(int id);
    static const char* Get_SkillDesc(int id);
    enum SetSkillType { SKILL_TYPE_LEADER = 0, SKILL_TYPE_FREE = 1, SKILL_TYPE_UNIQUE = 2 };
    // Leader: its name when the card has it. Free: "name Lv<level>" (or the
    // name alone with noLevel) when the card has it, in a shared 128-byte
    // text. Unique: for a card with a unique skill id, its name when the
    // card has it, else "????". Otherwise message 1058; another type "".
    static const char* Get_FairySkillName(const FairyCardInfo& card, int type, bool noLevel);
    // Leader and free: the description when the card has the skill, else "".
    // Unique: "" without a unique skill id, its description when the card
    // has it, else "????". Another type: message 1058.
    static const char* Get_FairySkillDesc(const FairyCardInfo& card, int type);
    // lbDescription once the limit breaks are complete, else description.
    static const char* Get_FairyDescription(const FairyCardInfo& card);
    // The first file of the card's category-2400 voices before the limit
    // breaks are complete (or when it has none to make), else of its
    // category-2500 voices; "" when that list is empty. Shared text.
    static const char* Get_FairyVoiceDesc(const FairyCardInfo& card, const VoiceCardInfo& voices);
    static bool isSozaiCard(const FairyCardInfo& card);
    static bool isSubNameFairyCard(const FairyCardInfo& card);
    // Some evolution row starts from that card.
    static bool isEvolveFairy(int fairyId);
    // The last master item with that id (empty texts when none), with the
    // item's two image names.
    static ItemInfo getItemInfo(int id);
    static BathItemInfo Get_BathItemInfo(int id);
    // 4 "ContentItem", else 2 "Item", else 1 "Fairy", 3 "Oval", 0 otherwise
    // (each a substring test, in this order).
    static int getContentTypeEnum(const std::string& type);
    // The master data version; "0" until the master tables are loaded.
    static void Set_DBVersion(const char* version);
    static const char* Get_DBVersion();

    // ---- image file names (one shared text)
    enum CardSizeType {
        CARD_SIZE_T1 = 0,  // "_t1.jpg"
        CARD_SIZE_L3 = 1,  // "_l3.jpg"
        CARD_SIZE_L1 = 2,  // "_l1.jpg"
        CARD_SIZE_L2 = 3,  // "_l2.jpg" (7 too)
        CARD_SIZE_C1 = 4,  // "_c1.png"
        CARD_SIZE_C2 = 5,  // "_c2.png"
        CARD_SIZE_W = 6,   // "_w.jpg"
        CARD_SIZE_L2_B = 7,
    };
    // The suffix of a size type; "" for any other value.
    static const char* getCardSizeSuffix(int sizeType);
    // "fairy_<id>_<variant>" and the suffix.
    static const char* getMasterFairyFilename(int fairyId, int sizeType, int variant);
    // The card's picture: its fairyId with its limitBreakCount as variant.
    static const char* getFairyFilename(const FairyCardInfo& card, int sizeType);
    static const char* getFairyFilename(int userFairyId, int sizeType);  // the owned card
    static const char* getCardSpriteFilename(const UserDeckSub& slot, int sizeType);
    static const char* getGiftFilename(int id);  // "contentitem_%05d_t1.jpg"
    // "" for 0 and any value outside 1 to 10, else "N", "HN", "R", "HR",
    // "SR", "SSR", "UR", "SUR", "FR", "SFR".
    static const char* getCardRarityName(int rarity);

    // ---- User-Agent
    // "mivet/<app version> (Android; <OS version>; <model>; DB<master data
    // version>)", at most 127 bytes, in a shared text.
    static const char* Get_UserAgent();

    // ---- text helpers; none reads past a text's terminating NUL, even
    // inside a cut UTF-8 sequence
    // UTF-8 characters (a leading byte-order mark skipped); null gives 0.
    static int strlen_utf8(const char* text);
    // Display width in half-width units: one-byte characters and half-width
    // katakana (EF BD A1 to EF BE 9F) count 1, everything else 2.
    static int strcount_utf8(const char* text);
    // Decimal digits of the absolute value, plus 1 when negative (0 gives 1).
    static int getKeta(int value);
    // Writes at most size - 1 leading digits of value and a NUL; returns the
    // position of the NUL (buffer itself when size is below 1: nothing written).
    static char* ultos(char* buffer, unsigned value, int size);
    // Each backslash-n becomes a line break, in a shared 1024-byte text
    // (longer texts cut on a character boundary); null gives "".
    static const char* Replace_LineBreak(const char* text);
    // Replaces every occurrence of from, left to right; an empty from does nothing.
    static void strReplace(std::string& text, const std::string& from, const std::string& to);
    // Appends every piece between separators, empty pieces and the last included.
    static void splitString(std::vector<std::string>* out, const std::string& text, const std::string& separator);
    // Counts separators from start the way the reward labels need (three
    // lines give 2 with or without a final separator; an empty text -1).
    // It changes the text: a separator right at the scan position loses
    // its first character.
    static int CountString(std::string& text, int start, std::string separator);
    // Appends the text percent-encoded: letters, digits, "-", ".", "_", "*"
    // kept, a space as "+", every other byte "%XX" (upper case).
    static void url_encode(const char* text, std::string& out);
    // Appends the decoded text: "+" a space, "%XX" (either case) one byte;
    // a "%" not followed by two hexadecimal digits is copied as it is.
    static void url_decode(const char* text, std::string& out);
    // Like url_decode, and every encoded line break (%0A, %0D, %0D%0A)
    // becomes one "\n".
    static std::string decodeURLString(const std::string& text);
    // What follows the first occurrence of key (keyLength bytes after its
    // start) up to the first delimiter or the end; "" when key does not occur.
    static std::string getQueryParam(const std::string& text, const char* key, int keyLength, const char* delimiter);
    static std::string getQueryParam(const std::string& text, const std::string& key, const std::string& delimiter);

    // ---- numbers and geometry
    // Wraps the value into [lower, upper) by one period.
    template <typename T>
    static void repeatCheck(T* value, T upper, T lower) {
        if (!value) return;
        if (*value >= upper) *value = *value - upper + lower;
        if (*value < lower) *value = upper + *value - lower;
    }
    // Clamps the value to [lower, upper]: first to at most upper, then to at least lower.
    template <typename T>
    static void limitCheck(T* value, T upper, T lower) {
        if (!value) return;
        if (*value > upper) *value = upper;
        if (*value < lower) *value = lower;
    }
    // The bottom-left corner of a w x h box centred in the window.
    static kite::Point getLeftDownPosForRect(float w, float h);
    // (x, 480 - y).
    static kite::Point changeOriginFromLeftUpToLeftDown(const kite::Point& point);

    // ---- stopwatches: ten process-wide slots
    static constexpr int kStopwatches = 10;
    // The first free slot, started now; -1 when all ten run.
    static int startMeasureSecond();
    // Seconds since the slot started; 0 for a slot that is not running.
    static float nowMeasureSecond(int slot);
    // The same, and the slot is free again.
    static float endMeasureSecond(int slot);
    static void clearMeasureInfo();
    // The current time's whole seconds, or its microseconds part.
    static long getCurrentTime(bool micro);
    // The clock of the stopwatches and getCurrentTime: microseconds since
    // the epoch. Unset (or reset with an empty function): the system clock.
    // Tests install a manual one so long presses and countdowns need no
    // waiting.
    typedef std::function<int64_t()> Clock;
    static void setClock(Clock clock);

    // ---- script cache cleanup
    // Removes the cached area and stage scripts and the story images
    // ("area_st_10%02d.sc", "area_ed_10%02d.sc", "stage_st_10%02d_%02d.sc",
    // "stage_bs_10%02d_%02d.sc", "bg_%03d.jpg", "chara_mivet_%03d.png",
    // "chara_human_%03d.png") from the cache directory; the count removed.
    static int deleteScriptCaches();

    // ==== popups and common windows (definitions in UtilFuncPopup.cpp) ====
    // Every node is autoreleased and owned by the parent it is added to;
    // sizes are engine content sizes in the 320 x 480 design frame with the
    // origin at the bottom left. Image names are the built-in popup
    // pictures or come from callers; only plain file names are opened.
    enum CommonWindowFrameColor { COMMON_WINDOW_FRAME_NORMAL = 0, COMMON_WINDOW_FRAME_ALERT = 1 };
    // 1: the slide decelerates (exponential ease-out); any other value is linear.
    enum EaseType { EASE_TYPE_LINEAR = 0, EASE_TYPE_EXPONENTIAL_OUT = 1 };
    // Web page menus: bits 0-1 header shown or shown disabled, bits 2-3 the footer.
    static constexpr int WEB_VIEW_MENU_TYPE_NONE = 0;
    static constexpr int WEB_VIEW_MENU_TYPE_HEADER = 1;
    static constexpr int WEB_VIEW_MENU_TYPE_DISABLE_HEADER = 2;
    static constexpr int WEB_VIEW_MENU_TYPE_HEADER_MASK = 3;
    static constexpr int WEB_VIEW_MENU_TYPE_FOOTER = 4;
    static constexpr int WEB_VIEW_MENU_TYPE_ALL = 5;
    static constexpr int WEB_VIEW_MENU_TYPE_DISABLE_FOOTER = 8;
    static constexpr int WEB_VIEW_MENU_TYPE_DISABLE_ALL = 10;
    static constexpr int WEB_VIEW_MENU_TYPE_FOOTER_MASK = 12;

    // A data-driven popup; see makeBundleCommonWindow.
    struct BundleCommonWindowDesc {
        int windowTag = -1;  // -1: the frame keeps its default tag
        int menuTag = -1;    // -1: the button menu keeps its default tag
        CommonWindowFrameColor frameColor = COMMON_WINDOW_FRAME_NORMAL;
        int titleType = 0;              // 0 none, 1 image, 2 image on the plate, 3 text on the plate
        const char* title = nullptr;
        const char* message = nullptr;  // null or empty: no body
        float fontSize = 12;
        int alignment = 1;              // 0 left, 1 centre, 2 right
        float margin = 0;
        kite::Size messageSize{0, 0};   // (0, 0): sized from the text
        int button1Type = 0;            // 0 none, 1 image file, 2 common style 0, 3 common style 1
        const char* button1Text = nullptr;
        kite::Ref* button1Target = nullptr;
        kite::SEL_MenuHandler button1Selector = nullptr;
        int button2Type = 0;            // only used when button 1 exists
        const char* button2Text = nullptr;
        kite::Ref* button2Target = nullptr;
        kite::SEL_MenuHandler button2Selector = nullptr;
        int hasCloseButton = 0;         // 1: a close button below the frame (sound 3)
        kite::Ref* closeTarget = nullptr;
        kite::SEL_MenuHandler closeSelector = nullptr;
    };
    static constexpr float kCommonWindowWidth = 283;

    // Frame (283 x height, anchor and position (0, 0)) of a top, a
    // vertically stretched middle and a bottom picture. A height below the
    // top and bottom together gives a negative middle scale.
    static kite::Layer* makeWindow(int height, CommonWindowFrameColor color);
    static kite::Layer* makeWindow2(int height);
    static void setCommonWindowTitle(kite::Node* layer, const char* text, const char* font, int size);
    static void addCommonTitleLabel(kite::Node* sprite, const char* text, const char* font, int size);
    // 0.2 s slides from the right edge to the centre and back, then the
    // callback action when not null. A null layer does nothing.
    static void setCommonWindowInEaseAction(kite::Node* layer, kite::FiniteTimeAction* callback, int easeType);
    static void setCommonWindowOutEaseAction(kite::Node* layer, kite::FiniteTimeAction* callback, int easeType);

    // Nine-slice "cmm_bacebtn1.png" (style 0) or "cmm_bacebtn2.png" (style
    // 1), 96 x 27; null for other styles.
    static kite::Scale9Sprite* getCommonButtonSprite(int style);
    static MenuItemSpriteEx* getMenuItemCommonButton(int style, bool withDisabled, kite::Ref* target,
                                                     kite::SEL_MenuHandler selector);
    static void addCommonButtonLabel(kite::MenuItemSprite* item, const char* text, const char* font, int size,
                                     const kite::Color3B& colour);
    static void setCommonButtonContentSize(kite::MenuItemSprite* item, const kite::Size& size);
    static void setCommonButtonSetting(kite::MenuItemSprite* item);
    static void setButtonSetting(kite::MenuItemSprite* imageItem);
    // The layer's child spriteTag (a layout sprite) becomes a button of its
    // picture at its place (pressed and disabled tinted 166), tag itemTag,
    // in a new menu at (0, 0) of the same tag added at z. Null without
    // such a sprite child.
    static MenuItemSpriteEx* setButtonOnLayer(kite::Node* layer, int z, int spriteTag, int itemTag);
    // The same without the menu; the caller adds the item.
    static MenuItemSpriteEx* Create_MenuItem(kite::Node* layer, int z, int spriteTag, int itemTag);
    static void setOffsetPosition(kite::Node* node, const kite::Point& offset, bool apply);

    // The data-driven popup's frame with its title, body, buttons and
    // close button; the caller adds it to its popup layer and slides it in.
    static kite::Layer* makeBundleCommonWindow(const BundleCommonWindowDesc& desc);
    // An ask dialog's description on target: the title on the plate when
    // given, the message, a common-style button for each label given (the
    // second only with a first), and a close button when close is set.
    static BundleCommonWindowDesc askDialogDesc(kite::Ref* target, const char* title, const char* message,
                                                const char* label1, kite::SEL_MenuHandler selector1,
                                                const char* label2, kite::SEL_MenuHandler selector2,
                                                kite::SEL_MenuHandler close);

    // The ask window of the game-server client's error dialog and of the
    // download layer's retry dialog: a 283 x 220 frame (tag, scale 0,
    // invisible, at (18.5, 130)) with the title on its plate
    // "cmm_popuptitlebg.png", the text (Arial 10, 253 x 70, left and top,
    // white) and a menu tagged menuTag of one common button (label1,
    // selector1 on target1) or two (label2, selector2 on target2; Arial 15,
    // colour (255, 81, 167)). A button whose picture is missing becomes a
    // plain label button. Autoreleased, added to nothing; null when the
    // frame cannot be made.
    static kite::Layer* makeAskWindow(int tag, int menuTag, const char* title, const char* text, const char* label1,
                                      kite::Ref* target1, kite::SEL_MenuHandler selector1, const char* label2,
                                      kite::Ref* target2, kite::SEL_MenuHandler selector2);
    // The ask window growing out of the screen centre to its place, and
    // shrinking back into it (0.3 s each).
    static kite::Spawn* askWindowOpening();
    static kite::Spawn* askWindowClosing();

    // Track (6 x height) with the slider (tag 0); ratio -1 (top) to 0 (bottom).
    static kite::Layer* makeScrollBar(int height);
    static void setScrollBar(kite::Node* track, float ratio);
    // Plays the scroll tick (12) each time the horizontal offset moved more
    // than distance since the last tick; reset starts over at 0.
    static void scrollSeUpdate(kite::ScrollView* scrollView, int distance, bool reset);

    // Count badge; hidden below 1, "99+" above 99.
    static kite::Scale9Sprite* Create_NewsCount(int count);
    static void addLimitBreakForStatus(kite::Node* node, int count, int remaining, int max, bool raised);

    // Leaves the running scene for a game-server page in the web page
    // scene, with the session appended as "_masquerade_session" only for
    // the game server's own pages: a path without a scheme that does not
    // start with "//" or a backslash, or an address on the game server's
    // origin (scheme, host and port, case aside). Any other page gets none. Pending game-server callbacks are
    // cancelled first: the scene left here never runs its termScene.
    static void callWebView(const char* url, int menuType, bool flag);
    // Sets gameData::tutorialInProgress and leaves for a new quest select.
    static void callTutorialQuest();
    // ==== end of popups and common windows ====
};
