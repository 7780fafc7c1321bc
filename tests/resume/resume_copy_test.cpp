// The resume copy: which fields Set_QuestResumeData and Copy_QuestResumeData
// carry, which they leave, and how the counts are held to the arrays.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "resume/ResumeTestKit.h"

using namespace resume_test;

namespace {

// What dst must hold after the resume set of src was copied over before:
// the fields outside the set, the cards' flags and every card, route row and
// battle slot past the held counts stay as before.
QuestInfo_ expectedCopy(const QuestInfo_& src, const QuestInfo_& before) {
    // Holds a count to 0..cap: with a cap of 50, 60 becomes 50 and -4 becomes 0. Inside this
    // function the name hides the kit's held for texts.
    auto held = [](int32_t n, int32_t cap) { return n < 0 ? 0 : n > cap ? cap : n; };
    // Starting from src means a field counts as copied unless it is put back below. A field newly
    // added to the record is therefore expected in the resume set until it is listed here.
    QuestInfo_ e = src;
    e.cardCount = held(src.cardCount, QuestInfo_::kMaxCards);
    e.badgeCount = held(src.badgeCount, QuestInfo_::kMaxBadges);
    e.routeCount = held(src.routeCount, QuestInfo_::kMaxRoutes);
    e.battleCount = held(src.battleCount, QuestInfo_::kMaxBattleDrops);
    for (int i = 0; i < 4; ++i) e.popupFlags[i] = before.popupFlags[i];
    e.textIndex = before.textIndex;
    for (int i = 0; i < 20; ++i) e.levelUpData[i] = before.levelUpData[i];
    for (int i = 0; i < QuestInfo_::kMaxCards; ++i) {
        // Uses the count already held above, so a source count of -4 puts back each card of
        // before.
        if (i >= e.cardCount) {
            e.cards[i] = before.cards[i];
            continue;
        }
        e.cards[i].entryFlag1 = before.cards[i].entryFlag1;
        e.cards[i].entryFlag2 = before.cards[i].entryFlag2;
    }
    // Starts at the held count. The raw one could be INT32_MIN and index in front of the arrays.
    for (int i = e.routeCount; i < QuestInfo_::kMaxRoutes; ++i) {
        e.routeA[i] = before.routeA[i];
        e.routeB[i] = before.routeB[i];
        e.routeC[i] = before.routeC[i];
    }
    for (int i = e.battleCount; i < QuestInfo_::kMaxBattleDrops; ++i) {
        e.battleValues[i] = before.battleValues[i];
        e.setBattleContentType(i, before.battleContentType(i));
        e.setBattleDropName(i, before.battleDropName(i));
    }
    return e;
}

class ResumeCopy : public ResumeTest {};

TEST_F(ResumeCopy, SetCopiesTheResumeSetWithHeldCounts) {
    struct Case {
        const char* name;
        int32_t cards, badges, routes, battles;
    };
    const Case cases[] = {
        {"counts beyond the arrays", 60, 5, 250, 7},
        {"counts inside the arrays", 2, 1, 3, 1},
        {"negative counts", -4, -1, INT32_MIN, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuestInfo_ src;
        fillQuest(src, 3, c.cards);
        src.badgeCount = c.badges;
        src.routeCount = c.routes;
        src.battleCount = c.battles;
        src.setBattleDropName(0, nullptr);  // a slot without a text copies as none
        // The target gets another seed than src, so a field that should have been left alone and
        // one that should have been copied both show.
        fillQuest(gd->questResume, 8, 10);
        const QuestInfo_ before = gd->questResume;
        // Cleared in each round, because the case before has set it.
        gd->resumeStored = false;

        EXPECT_TRUE(gd->Set_QuestResumeData(&src));
        EXPECT_TRUE(gd->resumeStored);
        expectSameQuest(expectedCopy(src, before), gd->questResume);
    }
}

TEST_F(ResumeCopy, CopyBackNeedsAStoredResume) {
    QuestInfo_ target;
    fillQuest(target, 4);
    const QuestInfo_ untouched = target;
    fillQuest(gd->questResume, 5, 7);
    // The record is filled but not marked as stored: the copy has to go by the flag, not by the
    // content.
    gd->resumeStored = false;
    EXPECT_FALSE(gd->Copy_QuestResumeData(&target));
    expectSameQuest(untouched, target);

    QuestInfo_ src;
    fillQuest(src, 6, 9);
    src.routeCount = 12;
    src.battleCount = 2;
    ASSERT_TRUE(gd->Set_QuestResumeData(&src));
    EXPECT_TRUE(gd->Copy_QuestResumeData(&target));
    // The expectation is built from questResume, not src. Fields outside the resume set, such as
    // popupFlags, differ between the two, and the copy reads from questResume.
    expectSameQuest(expectedCopy(gd->questResume, untouched), target);

    EXPECT_FALSE(gd->Copy_QuestResumeData(nullptr));
    EXPECT_FALSE(gd->Set_QuestResumeData(nullptr));
    // The refused null calls must not drop the resume that is already stored.
    EXPECT_TRUE(gd->resumeStored);
}

TEST_F(ResumeCopy, ResetExpClearsOnlyTheTwoCounters) {
    fillQuest(gd->questResume, 2);
    const QuestInfo_ before = gd->questResume;
    gd->Reset_QuestResumeDataExp();
    // Both counters were non-zero after the fill, so the clearing is visible, and comparing the
    // whole record shows that nothing else moved.
    QuestInfo_ expected = before;
    expected.expGainA = 0;
    expected.expGainB = 0;
    expectSameQuest(expected, gd->questResume);
}

}  // namespace
