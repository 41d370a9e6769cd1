// The program's icon at the sizes the screen asks for: its resource holds an
// image drawn for every usual size, and the notification area, the main
// window and the taskbar's window each get the image for the size the
// system asks for. Built with the program's own resources and manifest, and
// run by CTest at 96 pixels per inch and again at 144 (at_dpi.sh).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/handle.h"
#include "tests/gui/fixture.h"
#include "tests/helpers/launch.h"
#include "ui/testu.h"

namespace {

constexpr int kUsualSizes[] = {16, 20, 24, 32, 40, 48, 64, 256};
// The small icon's size at 96 pixels per inch, from which the system scales it.
constexpr int kSmallIconAt96Dpi = 16;

// Only what the window hands the shell is looked at; the shell stays out.
std::vector<HICON> g_addedIcons;

BOOL WINAPI RecordShellCall(DWORD message, PNOTIFYICONDATAA data) {
    if (message == NIM_ADD) g_addedIcons.push_back(data->hIcon);
    return TRUE;
}

// The icon drawn at its size over a grey ground, as 32-bit pixels: two icons
// that draw the same are the same picture.
std::vector<std::uint32_t> Drawn(HICON icon) {
    const SIZE size = IconSize(icon);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size.cx;
    format.bmiHeader.biHeight = -size.cy;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const ScopedGdiObject<HBITMAP> canvas(
        CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!canvas || size.cx <= 0) return {};
    const std::size_t count = static_cast<std::size_t>(size.cx) * size.cy;
    std::vector<std::uint32_t> pixels(count, 0x00808080);
    std::memcpy(bits, pixels.data(), count * sizeof pixels[0]);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, canvas.Get());
    DrawIconEx(dc, 0, 0, icon, size.cx, size.cy, 0, nullptr, DI_NORMAL);
    GdiFlush();
    std::memcpy(pixels.data(), bits, count * sizeof pixels[0]);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return pixels;
}

HICON WindowIcon(HWND window, WPARAM which) {
    return reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
}

void ExpectSize(HICON icon, SIZE expected, const char* what) {
    const SIZE found = IconSize(icon);
    EXPECT_EQ(found.cx, expected.cx) << what;
    EXPECT_EQ(found.cy, expected.cy) << what;
}

// The test program sits in a folder of its own (see CMakeLists.txt): the
// window places the settings file and the log beside it.
class IconSizeTest : public GuiTest {
protected:
    IconSizeTest() {
        g_addedIcons.clear();
        RemoveFiles();
    }
    ~IconSizeTest() override {
        form.reset();
        RemoveFiles();
    }
    void SetUp() override {
        // Were another Quorvial running in this Wine session, creating the
        // window would end this process with exit code 0: a pass to CTest.
        const ScopedHandle other(OpenFileMappingA(FILE_MAP_READ, FALSE, kInstanceName));
        ASSERT_FALSE(other) << "another Quorvial runs in this Wine session";
        // Run at another DPI, the test must see that DPI and, being DPI
        // aware as the program is, the icon sizes grown with it.
        if (const char* expected = std::getenv("QV_EXPECT_DPI")) {
            const ScopedGetDC screen(nullptr);
            const int dpi = std::atoi(expected);
            ASSERT_EQ(GetDeviceCaps(screen.Get(), LOGPIXELSX), dpi);
            ASSERT_EQ(GetSystemMetrics(SM_CXSMICON), MulDiv(kSmallIconAt96Dpi, dpi, 96));
        }
    }
    static void RemoveFiles() {
        DeleteFileA((OwnDirectory() + "quorvial.ini").c_str());
        DeleteFileA((OwnDirectory() + "quorvial.log").c_str());
    }

    // Declared before the form, so that the form's last shell calls are
    // recorded too.
    decltype(TrayShellNotifyIcon)::Scope shell_ = TrayShellNotifyIcon.Replace(RecordShellCall);
    std::unique_ptr<TQuorvialForm> form;
};

TEST_F(IconSizeTest, TheResourceHoldsAnImageDrawnForEveryUsualSizeIn32BitsWithAlpha) {
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC group = FindResourceA(module, TApplication::kMainIconResource, RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    auto* directory = static_cast<BYTE*>(LockResource(LoadResource(module, group)));
    ASSERT_NE(directory, nullptr);
    for (const int size : kUsualSizes) {
        SCOPED_TRACE(size);
        // The image the system itself picks for the size.
        const int id = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
        const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), RT_ICON);
        ASSERT_NE(found, nullptr);
        const auto* image = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
        const DWORD length = SizeofResource(module, found);
        // And the system reads it.
        const HICON loaded = static_cast<HICON>(LoadImageA(
            module, TApplication::kMainIconResource, IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        ExpectSize(loaded, {size, size}, "loaded");
        if (loaded) DestroyIcon(loaded);
        constexpr BYTE kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (length > 33 && std::memcmp(image, kPngSignature, sizeof kPngSignature) == 0) {
            // IHDR: width and height (big-endian), bit depth 8, colour type 6 (RGBA).
            auto bigEndian = [&](int at) {
                return (image[at] << 24) | (image[at + 1] << 16) | (image[at + 2] << 8) |
                       image[at + 3];
            };
            EXPECT_EQ(bigEndian(16), size);
            EXPECT_EQ(bigEndian(20), size);
            EXPECT_EQ(image[24], 8);
            EXPECT_EQ(image[25], 6);
            continue;
        }
        ASSERT_GE(length, sizeof(BITMAPINFOHEADER));
        BITMAPINFOHEADER header;
        std::memcpy(&header, image, sizeof header);
        EXPECT_EQ(header.biWidth, size);
        EXPECT_EQ(header.biHeight, 2 * size);  // the colours and the AND mask
        ASSERT_EQ(header.biBitCount, 32);
        // Smooth edges: some pixels are neither transparent nor opaque.
        const BYTE* colours = image + header.biSize;
        bool partlyTransparent = false;
        for (int i = 0; i < size * size && !partlyTransparent; ++i) {
            const BYTE alpha = colours[i * 4 + 3];
            partlyTransparent = alpha != 0 && alpha != 255;
        }
        EXPECT_TRUE(partlyTransparent);
    }
}

TEST_F(IconSizeTest, TheTrayTheWindowAndTheTaskbarButtonGetTheSizesTheSystemAsksFor) {
    form = std::make_unique<TQuorvialForm>();
    app.SetMainWindow(form->Handle());
    const SIZE small = IconPixels(TIconSize::Small);
    const SIZE large = IconPixels(TIconSize::Large);

    ASSERT_EQ(g_addedIcons.size(), 1u);
    ExpectSize(g_addedIcons[0], small, "notification area");
    // The image drawn for that size, not another one shrunk or stretched.
    TIcon drawnForIt;
    ASSERT_TRUE(drawnForIt.LoadFromResourceName(GetModuleHandleW(nullptr),
                                                TApplication::kMainIconResource, TIconSize::Small));
    EXPECT_EQ(Drawn(g_addedIcons[0]), Drawn(drawnForIt.Handle()));

    ExpectSize(WindowIcon(form->Handle(), ICON_SMALL), small, "window, small");
    ExpectSize(WindowIcon(form->Handle(), ICON_BIG), large, "window, large");
    ExpectSize(WindowIcon(app.Handle(), ICON_SMALL), small, "taskbar window, small");
    ExpectSize(WindowIcon(app.Handle(), ICON_BIG), large, "taskbar window, large");
}

}  // namespace
