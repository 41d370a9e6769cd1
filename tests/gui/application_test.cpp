#include <gtest/gtest.h>

#include "fixture.h"

// The test program carries the product's main icon resource (see
// CMakeLists.txt), as the product does. Wine answers WM_GETICON from another
// process with no icon for every window, so this is read in the process.
TEST_F(GuiTest, TheApplicationWindowCarriesTheMainIconLargeAndSmall) {
    const auto big = reinterpret_cast<HICON>(SendMessageW(app.Handle(), WM_GETICON, ICON_BIG, 0));
    const auto smallIcon =
        reinterpret_cast<HICON>(SendMessageW(app.Handle(), WM_GETICON, ICON_SMALL, 0));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(smallIcon, big);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(big, &info));
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
}
