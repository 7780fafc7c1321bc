// The shared working list with which a scene swaps placeholder texture
// names before it loads an animation.
//
//   SSimageListTemp::Copy_List(SSController::getPlayerSSimage(16));
//   SSimageListTemp::Replace_Name("fairy_00000000_l1.jpg", cardImage);
//   SSController::load(slot, 16, SSimageListTemp::Get_ImageList());
//
// At most 63 names of at most 127 characters (longer names are cut).
// Static state, game thread only.
#pragma once

class SSimageListTemp {
public:
    static constexpr int kMaxImages = 63;
    static constexpr int kMaxName = 127;

    static void Copy_List(const char* const* names);
    static void Replace_Name(const char* prefix, const char* name);
    // Null-terminated list of the working names.
    static const char* const* Get_ImageList();
    static int Get_NumImage();
    static void Set_NameIndex(int i, const char* name);
    static const char* Get_NameIndex(int i);

private:
    static void _Clear();
};
