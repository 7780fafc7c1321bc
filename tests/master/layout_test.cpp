// Layout tables: rows read from a layout file in the cache, positions in the
// engine frame and z orders, the row cap, reloads, the save and the packed form.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Common/OrderTable.h"
#include "MasterTestKit.h"

using testing_support::writeFile;

namespace {

class Layout : public mastertest::MasterTest {
protected:
    // Load_IniFile takes a bare name and looks in the cache, so both samples have to be there
    // before a test starts.
    void SetUp() override {
        mastertest::MasterTest::SetUp();
        copyToCache("layouts/sample.ini", "mypage.ini");  // a sample under a screen's name
        copyToCache("layouts/statusbar.ini", "statusbar.ini");
    }
    OrderTable table;
};

// Used for rows beyond NumData and for emptied tables: the array has a fixed size, so rows left
// from an earlier load would still be readable if they were not reset.
void expectZeroed(const OT_INFO& row) {
    EXPECT_EQ(row.Tag, 0);
    EXPECT_FALSE(row.Disp);
    EXPECT_EQ(row.Prio, 0);
    EXPECT_EQ(row.Type, 0);
    EXPECT_EQ(row.x + row.y + row.w + row.h + row.a, 0.0f);
    EXPECT_STREQ(row.Filename, "");
}

TEST_F(Layout, RowsPositionsAndZOrdersFromTheLayoutFile) {
    ASSERT_EQ(table.Load_IniFile("mypage.ini"), 1);
    ASSERT_EQ(table.NumData, 5);
    struct Row {
        int tag;
        bool disp;
        int type;
        float x, y;   // engine-frame centre
        int z;
        float w, h;
        const char* file;
    };
    // The file gives a top-left corner with y going down; the engine wants the centre with y going
    // up from the bottom of a 480-high screen. For the banner, x is 10 + 100/2 = 60 and y is 480 -
    // (20 + 40/2) = 440. The z order is 200 minus the priority, so its priority 5 gives 195 and a
    // lower priority number is drawn in front.
    const Row rows[] = {
        {0, true, 1, 160, 240, 200, 320, 480, "myp_bg.jpg"},
        {1, true, 1, 60, 440, 195, 100, 40, "myp_banner.png"},  // x 10, y 20, w 100, h 40
        {2, false, 2, 225.5f, 367.5f, 190, 50, 25, "myp_badge_new.png"},  // keys in lower case
        {3, true, 2, 275, 367.5f, 190, 50, 25, "myp_badge_event.png"},    // same priority: same z
        {4, true, 0, 160, 20, 180, 320, 40, ""},                          // an empty row
    };
    for (int i = 0; i < 5; ++i) {
        const Row& r = rows[i];
        const OT_INFO& info = table.Data[i];
        EXPECT_EQ(info.Tag, r.tag) << i;
        EXPECT_EQ(info.Disp, r.disp) << i;
        EXPECT_EQ(info.Type, r.type) << i;
        EXPECT_EQ(table.Get_Position(i), kite::Point(r.x, r.y)) << i;
        EXPECT_EQ(table.Get_ZOrder(i), r.z) << i;
        EXPECT_EQ(table.Get_Rect(i), kite::Rect(0, 0, r.w, r.h)) << i;
        EXPECT_STREQ(info.Filename, r.file) << i;
    }
    EXPECT_FLOAT_EQ(table.Data[2].a, 0.5f);
    for (int i = 5; i < OrderTable::MAX_ORDER; ++i) expectZeroed(table.Data[i]);
    // Rows outside the table read as zeroed rows.
    EXPECT_EQ(table.Get_Position(-1), kite::Point(0, 480));
    // The 200 expected here is the z order of priority 0, not the index given. In the same way a
    // zeroed row's position is (0, 480), the top-left corner in engine coordinates.
    EXPECT_EQ(table.Get_ZOrder(200), 200);
    EXPECT_EQ(table.Get_Rect(1000), kite::Rect());
}

TEST_F(Layout, LoadingAnotherLayoutClearsTheFirst) {
    ASSERT_EQ(table.Load_IniFile("mypage.ini"), 1);
    // The first layout has five rows and this one three, so rows 3 and 4 would still show the old
    // screen if loading did not clear the table first.
    ASSERT_EQ(table.Load_IniFile("statusbar.ini"), 1);
    EXPECT_EQ(table.NumData, 3);
    EXPECT_STREQ(table.Data[2].Filename, "sts_exp_gauge.png");
    EXPECT_EQ(table.Get_Position(2), kite::Point(124, 444));
    expectZeroed(table.Data[3]);
    expectZeroed(table.Data[4]);
    // A file that cannot be read empties the table as well.
    EXPECT_EQ(table.Load_IniFile("battle_result.ini"), 0);
    // Nothing put this file in the cache. The failed load must not leave the status bar's three
    // rows in place.
    EXPECT_EQ(table.NumData, 0);
    expectZeroed(table.Data[0]);
    EXPECT_TRUE(logged("Load " + cache + "/battle_result.ini file error"));
    EXPECT_TRUE(logged("jni/../../Classes/Common/OrderTable"));
    // Only plain names are looked up in the cache.
    writeFile(dir.file("outside.ini"), "[Form]\r\nNumSection=1\r\n");
    EXPECT_EQ(table.Load_IniFile("../outside.ini"), 0);
    EXPECT_EQ(table.Load_IniFile(nullptr), 0);
}

TEST_F(Layout, RowCountIsCappedAndMayBeZero) {
    std::string big = "[Form]\r\nNumSection=250\r\n";
    // Sections count from 1 and tags from 0, so Section199 fills Data[198] with tag 198. That is
    // the last row taken; the remaining 51 sections are left out and Data[199] stays zeroed.
    for (int i = 1; i <= 250; ++i)
        big += "[Section" + std::to_string(i) + "]\r\nTag=" + std::to_string(i - 1) + "\r\nType=1\r\nPrio=" +
               std::to_string(i % 7) + "\r\n";
    writeFile(cache + "/big.ini", big);
    ASSERT_EQ(table.Load_IniFile("big.ini"), 1);
    EXPECT_EQ(table.NumData, 199);
    EXPECT_EQ(table.Data[198].Tag, 198);
    expectZeroed(table.Data[199]);
    EXPECT_TRUE(logged("NumData = 250 > MAX_ORDER"));

    struct Row {
        const char* name;
        const char* text;
    };
    // The count in [Form] decides, not the sections present: the first two texts have a Section1
    // that is not loaded. A missing count reads as 0 and -3 becomes 0. These are still successful
    // loads that return 1.
    const Row empty[] = {
        {"zero rows", "[Form]\r\nNumSection=0\r\n[Section1]\r\nType=1\r\n"},
        {"no form", "[Section1]\r\nType=1\r\n"},
        {"negative", "[Form]\r\nNumSection=-3\r\n"},
    };
    for (const Row& r : empty) {
        writeFile(cache + "/empty.ini", r.text);
        ASSERT_EQ(table.Load_IniFile("empty.ini"), 1) << r.name;
        EXPECT_EQ(table.NumData, 0) << r.name;
        expectZeroed(table.Data[0]);
    }
}

TEST_F(Layout, SaveReadsBackTheSameRows) {
    ASSERT_EQ(table.Load_IniFile("mypage.ini"), 1);
    std::string name(70, 'f');
    // The name of 70 characters is cut to 63 when it is copied into the row.
    writeFile(cache + "/long.ini", "[Form]\r\nNumSection=1\r\n[Section1]\r\nFilename=" + name + "\r\n");
    OrderTable cut;
    ASSERT_EQ(cut.Load_IniFile("long.ini"), 1);
    EXPECT_EQ(std::string(cut.Data[0].Filename), std::string(63, 'f'));

    // Save_IniFile takes a full path while Load_IniFile takes a bare name, so the file is saved
    // into the cache for the load to find it.
    std::string path = cache + "/saved.ini";
    ASSERT_EQ(table.Save_IniFile(path.c_str()), 1);
    OrderTable back;
    ASSERT_EQ(back.Load_IniFile("saved.ini"), 1);
    ASSERT_EQ(back.NumData, table.NumData);
    for (int i = 0; i < table.NumData; ++i) {
        const OT_INFO &a = table.Data[i], &b = back.Data[i];
        EXPECT_EQ(a.Tag, b.Tag);
        EXPECT_EQ(a.Disp, b.Disp);
        EXPECT_EQ(a.Prio, b.Prio);
        EXPECT_EQ(a.Type, b.Type);
        EXPECT_EQ(table.Get_Position(i), back.Get_Position(i));
        EXPECT_EQ(a.a, b.a);
        EXPECT_STREQ(a.Filename, b.Filename);
    }
    EXPECT_EQ(table.Save_IniFile(dir.file("no/dir/x.ini").c_str()), 0);

    table.Log_Data();
    EXPECT_TRUE(logged("FileName=myp_banner.png"));
    EXPECT_TRUE(logged("Tag=1  Disp=1  Prio=5  Type=1"));
    EXPECT_TRUE(logged("x=10.000000  y=20.000000  w=100.000000  h=40.000000  a=1.000000"));
}

// The packed form: 16-bit little-endian values, a name as 16-bit characters.
std::string packed(const std::vector<std::pair<std::string, std::vector<int16_t>>>& rows, int16_t count) {
    std::string out;
    auto put = [&out](int16_t v) {
        // The low byte goes first. Negative values keep their two's complement bits: -3 is written
        // as fd ff.
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>((v >> 8) & 0xff);
    };
    put(count);
    for (const auto& row : rows) {
        const std::vector<int16_t>& v = row.second;  // tag, disp, prio, type, x, y, w, h, a
        // Four values come before the name and five after it, so a wrong name length would shift
        // the values that follow.
        for (int i = 0; i < 4; ++i) put(v[i]);
        // The length is in bytes, two for each character: "x.png" is written as 10.
        put(static_cast<int16_t>(row.first.size() * 2));
        // Sets bits in the high byte, so 'c' (0x63) becomes 0x3063. The test expects the plain
        // name back, which means the loader has to drop the high byte.
        for (char c : row.first) put(static_cast<int16_t>(static_cast<unsigned char>(c) | 0x3000));
        for (int i = 4; i < 9; ++i) put(v[i]);
    }
    return out;
}

TEST_F(Layout, PackedTables) {
    std::string path = dir.file("table.bin");
    writeFile(path, packed({{"cmm_btn.png", {7, 1, 5, 2, 10, 20, 100, 40, 1}}, {"x.png", {8, 0, -3, 1, -5, 0, 2, 2, 0}}}, 2));
    ASSERT_EQ(table.loadData(path.c_str()), 1);
    ASSERT_EQ(table.NumData, 2);
    EXPECT_EQ(table.Data[0].Tag, 7);
    EXPECT_TRUE(table.Data[0].Disp);
    EXPECT_STREQ(table.Data[0].Filename, "cmm_btn.png");
    EXPECT_EQ(table.Get_Position(0), kite::Point(60, 440));
    // A negative priority raises the row: 200 - (-3) = 203.
    EXPECT_EQ(table.Get_ZOrder(1), 203);
    EXPECT_FALSE(table.Data[1].Disp);
    EXPECT_EQ(table.Data[1].x, -5.0f);

    // The whole table is 44 bytes: 2 for the count, 8 for the first values, 2 for the length, 22
    // for the name and 10 for the rest. The broken ones lack the last byte, end right after the
    // name length, hold half a count, or announce three rows and give none.
    std::string whole = packed({{"cmm_btn.png", {7, 1, 5, 2, 10, 20, 100, 40, 1}}}, 1);
    const std::string broken[] = {whole.substr(0, whole.size() - 1), whole.substr(0, 12), std::string("\x01", 1),
                                  packed({}, 3)};
    for (const std::string& bytes : broken) {
        writeFile(path, bytes);
        // The first broken table fails on its final byte, after nearly a full row was read. Even
        // then no part of the row may remain.
        EXPECT_EQ(table.loadData(path.c_str()), 0) << bytes.size();
        EXPECT_EQ(table.NumData, 0);
        expectZeroed(table.Data[0]);
    }
    EXPECT_EQ(table.loadData(dir.file("missing.bin").c_str()), 0);
}

}  // namespace
