#include "gui/icon.h"

#include <gtest/gtest.h>

namespace {

bool IsIcon(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return false;
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return true;
}

TEST(Icon, AssignMakesAnIndependentCopyAndNothingEmptiesIt) {
    TIcon copy;
    HICON sourceHandle = nullptr;
    {
        TIcon source;
        source.SetHandle(CopyIcon(LoadIconA(nullptr, IDI_APPLICATION)));
        sourceHandle = source.Handle();
        ASSERT_TRUE(IsIcon(sourceHandle));
        copy.Assign(&source);
        EXPECT_NE(copy.Handle(), sourceHandle);
    }
    EXPECT_FALSE(IsIcon(sourceHandle)) << "the source destroyed its own handle";
    EXPECT_TRUE(IsIcon(copy.Handle())) << "the copy outlives it";

    const HICON copied = copy.Handle();
    copy.Assign(&copy);
    EXPECT_EQ(copy.Handle(), copied);

    TIcon empty;
    copy.Assign(&empty);
    EXPECT_TRUE(copy.Empty());
    EXPECT_FALSE(IsIcon(copied)) << "the replaced handle was released";

    copy.SetHandle(CopyIcon(LoadIconA(nullptr, IDI_APPLICATION)));
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
}

TEST(Icon, LoadsFromAResourceNameOrKeepsItsPicture) {
    TIcon icon;
    // user32 carries the system's standard icons as resources.
    const HINSTANCE user32 = GetModuleHandleA("user32.dll");
    ASSERT_TRUE(icon.LoadFromResourceName(user32, MAKEINTRESOURCEA(32512)));
    const HICON loaded = icon.Handle();
    EXPECT_TRUE(IsIcon(loaded));
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), [&] {
        ICONINFO info{};
        GetIconInfo(loaded, &info);
        BITMAP bitmap{};
        GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        return static_cast<int>(bitmap.bmWidth);
    }());

    EXPECT_FALSE(icon.LoadFromResourceName(GetModuleHandleA(nullptr), "NOSUCHICON"));
    EXPECT_EQ(icon.Handle(), loaded);
}

}  // namespace
