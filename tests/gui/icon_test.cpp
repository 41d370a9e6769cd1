/*
 * Tests how icons are loaded, copied and released by asking the system about the raw handles.
 * IsIcon and ExpectSize both rest on IconSize, whose 0 by 0 answer for a dead handle lets the
 * tests see that an icon was destroyed.
 */
#include "gui/icon.h"

#include <gtest/gtest.h>

namespace {

// The icon's size in pixels; 0 by 0 when it is no icon.
SIZE IconSize(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return {0, 0};
    BITMAP bitmap{};
    // A 32 by 64 mask without a colour bitmap therefore counts as 32 by 32.
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    // A monochrome icon's mask holds the AND and XOR halves one above the other.
    const LONG height = info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2;
    // GetIconInfo creates both bitmaps for the caller, who must delete them.
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return {bitmap.bmWidth, height};
}

bool IsIcon(HICON icon) {
    return IconSize(icon).cx > 0;
}

void ExpectSize(HICON icon, TIconSize size) {
    const SIZE expected = IconPixels(size);
    const SIZE found = IconSize(icon);
    EXPECT_EQ(found.cx, expected.cx);
    EXPECT_EQ(found.cy, expected.cy);
}

TEST(Icon, TheTwoSizesAreTheSystemsOwn) {
    EXPECT_EQ(IconPixels(TIconSize::Large).cx, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(IconPixels(TIconSize::Large).cy, GetSystemMetrics(SM_CYICON));
    EXPECT_EQ(IconPixels(TIconSize::Small).cx, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(IconPixels(TIconSize::Small).cy, GetSystemMetrics(SM_CYSMICON));
    EXPECT_LT(IconPixels(TIconSize::Small).cx, IconPixels(TIconSize::Large).cx);
}

TEST(Icon, AssignMakesAnIndependentCopyAtTheSizeAskedForAndNothingEmptiesIt) {
    TIcon copy;
    // Kept outside the loop, so the last source's handle can be probed once that source is gone.
    HICON sourceHandle = nullptr;
    for (const TIconSize size : {TIconSize::Small, TIconSize::Large}) {
        TIcon source;
        // The icon from LoadIconA is shared and must not be destroyed, so the source gets a copy
        // of its own.
        source.SetHandle(CopyIcon(LoadIconA(nullptr, IDI_APPLICATION)));
        sourceHandle = source.Handle();
        ASSERT_TRUE(IsIcon(sourceHandle));
        copy.Assign(&source, size);
        EXPECT_NE(copy.Handle(), sourceHandle);
        ExpectSize(copy.Handle(), size);
    }
    EXPECT_FALSE(IsIcon(sourceHandle)) << "the source destroyed its own handle";
    EXPECT_TRUE(IsIcon(copy.Handle())) << "the copy outlives it";

    const HICON copied = copy.Handle();
    // The loop left the copy at the large size; assigning it to itself keeps the handle even
    // though the small size is asked for.
    copy.Assign(&copy, TIconSize::Small);
    EXPECT_EQ(copy.Handle(), copied);

    TIcon empty;
    copy.Assign(&empty, TIconSize::Small);
    EXPECT_TRUE(copy.Empty());
    EXPECT_FALSE(IsIcon(copied)) << "the replaced handle was released";

    // Filled again, so that the null source has something to empty.
    copy.SetHandle(CopyIcon(LoadIconA(nullptr, IDI_APPLICATION)));
    copy.Assign(nullptr, TIconSize::Large);
    EXPECT_TRUE(copy.Empty());
}

TEST(Icon, LoadsFromAResourceNameAtEitherSizeOrKeepsItsPicture) {
    TIcon icon;
    // user32 carries the system's standard icons as resources.
    const HINSTANCE user32 = GetModuleHandleA("user32.dll");
    for (const TIconSize size : {TIconSize::Small, TIconSize::Large}) {
        ASSERT_TRUE(icon.LoadFromResourceName(user32, MAKEINTRESOURCEA(32512), size));
        ExpectSize(icon.Handle(), size);
    }
    const HICON loaded = icon.Handle();
    EXPECT_FALSE(icon.LoadFromResourceName(GetModuleHandleA(nullptr), "NOSUCHICON"));
    EXPECT_EQ(icon.Handle(), loaded);
}

}  // namespace
