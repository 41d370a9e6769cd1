#include <gtest/gtest.h>

#include "base/errors.h"
#include "fixture.h"

namespace {

struct Placement {
    const char* name;
    TControl* control;
    RECT bounds;  // left, top, right, bottom
};

void ExpectPlaced(const Placement& p) {
    const RECT actual = BoundsInParent(p.control->Handle());
    EXPECT_EQ(actual.left, p.bounds.left) << p.name;
    EXPECT_EQ(actual.top, p.bounds.top) << p.name;
    EXPECT_EQ(actual.right, p.bounds.right) << p.name;
    EXPECT_EQ(actual.bottom, p.bounds.bottom) << p.name;
}

SIZE TextExtent(HFONT font, const std::wstring& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return size;
}

}  // namespace

TEST_F(GuiTest, FormIsLaidOutAsDesignedOnAScreenOfTheDesignTextHeight) {
    SampleForm form;
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // The virtual display draws this font 13 pixels high at 96 DPI, as designed.
    ASSERT_EQ(dpi, 96);
    ASSERT_EQ(ScreenTextHeight(form.Font()), TForm::kDesignTextHeight);

    RECT outer{};
    GetWindowRect(form.Handle(), &outer);
    EXPECT_EQ(outer.left, 477);
    EXPECT_EQ(outer.top, 263);
    RECT client{};
    GetClientRect(form.Handle(), &client);
    EXPECT_EQ(client.right, 425);
    EXPECT_EQ(client.bottom, 120);
    EXPECT_EQ(form.FontHeight(), -11);

    const Placement placements[] = {
        {"Proc1Edit", form.Proc1Edit, {8, 24, 417, 45}},
        {"Proc2Edit", form.Proc2Edit, {8, 64, 417, 85}},
        {"TimeIntEdit", form.TimeIntEdit, {160, 88, 201, 110}},
        {"StartButton", form.StartButton, {216, 88, 291, 113}},
        {"StopButton", form.StopButton, {296, 88, 371, 113}},
    };
    for (const auto& p : placements) ExpectPlaced(p);
    // Labels keep their place; their size is their caption's.
    for (TLabel* label : {form.Proc1Label, form.Proc2Label, form.TimeIntLabel}) {
        const RECT bounds = BoundsInParent(label->Handle());
        const SIZE text = TextExtent(form.Font(), label->Caption());
        EXPECT_EQ(bounds.left, 8);
        EXPECT_EQ(bounds.right - bounds.left, text.cx);
        EXPECT_EQ(bounds.bottom - bounds.top, text.cy);
    }
    EXPECT_EQ(BoundsInParent(form.TimeIntLabel->Handle()).top, 88);
}

TEST_F(GuiTest, ScalingMultipliesTheLayoutAndTheFontButNotThePosition) {
    SampleForm form;
    form.ScaleBy(3, 2);
    EXPECT_EQ(form.ClientWidth(), 638);  // 425 * 1.5, rounded
    EXPECT_EQ(form.ClientHeight(), 180);
    EXPECT_EQ(form.Left(), 477);
    EXPECT_EQ(form.Top(), 263);
    EXPECT_EQ(form.FontHeight(), -17);  // -16.5 rounded away from zero
    // Edges scale, so controls that lined up still do.
    ExpectPlaced({"Proc1Edit", form.Proc1Edit, {12, 36, 626, 68}});
    ExpectPlaced({"TimeIntEdit", form.TimeIntEdit, {240, 132, 302, 165}});
    ExpectPlaced({"StopButton", form.StopButton, {444, 132, 557, 170}});

    // Every control now draws with the new font; labels fit their captions in it.
    LOGFONTW font{};
    GetObjectW(form.Font(), sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -17);
    for (int i = 0; i < form.ComponentCount(); ++i) {
        if (auto* control = dynamic_cast<TControl*>(form.Components(i))) {
            EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(control->Handle(), WM_GETFONT, 0, 0)),
                      form.Font())
                << i;
        }
    }
    const RECT label = BoundsInParent(form.Proc2Label->Handle());
    const SIZE text = TextExtent(form.Font(), form.Proc2Label->Caption());
    EXPECT_EQ(label.left, 12);
    EXPECT_EQ(label.top, 72);
    EXPECT_EQ(label.right - label.left, text.cx);
    EXPECT_EQ(label.bottom - label.top, text.cy);
    // The spin edit's arrows grow with it and stay at its right edge.
    const RECT arrows = BoundsInParent(GetWindow(form.TimeIntEdit->Handle(), GW_CHILD));
    RECT editClient{};
    GetClientRect(form.TimeIntEdit->Handle(), &editClient);
    EXPECT_EQ(arrows.right - arrows.left, 23);  // 15 * 1.5, rounded
    EXPECT_EQ(arrows.right, editClient.right);
    EXPECT_EQ(arrows.bottom, editClient.bottom);
}

TEST_F(GuiTest, FormIsAFixedWindowOwnedByTheApplication) {
    SampleForm form;
    const HICON icon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    form.SetIcon(icon);

    // Owned by the application's window: the taskbar button stays the application's.
    EXPECT_EQ(GetWindow(form.Handle(), GW_OWNER), app.Handle());
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(form.Handle(), GWL_STYLE));
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_CHILD);
    EXPECT_FALSE(IsWindowVisible(form.Handle()));
    EXPECT_EQ(WindowTextOf(form.Handle()), L"Тестирование процесса на зависание и перезапуск");
    EXPECT_EQ(GetClassLongPtrW(form.Handle(), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(form.Handle(), WM_GETICON, ICON_BIG, 0)), icon);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(form.Handle(), WM_GETICON, ICON_SMALL, 0)),
              icon);
    EXPECT_EQ(form.Icon(), icon);

    LOGFONTW font{};
    ASSERT_TRUE(GetObjectW(form.Font(), sizeof font, &font));
    EXPECT_STREQ(font.lfFaceName, L"MS Sans Serif");
    EXPECT_EQ(font.lfHeight, -11);
    EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
}

TEST_F(GuiTest, ComponentsAreOwnedInCreationOrderAndTheEditsAreKnownAsSuch) {
    SampleForm form;
    const std::vector<std::pair<TComponent*, bool>> expected = {
        {form.Proc1Label, false},     {form.Proc2Label, false}, {form.TimeIntLabel, false},
        {form.Proc1Edit, true},       {form.Proc2Edit, true},   {form.TimeIntEdit, true},
        {form.StartButton, false},    {form.StopButton, false}, {form.MainTimer, false},
        {form.MainOpenDialog, false},
    };
    ASSERT_EQ(form.ComponentCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < form.ComponentCount(); ++i) {
        EXPECT_EQ(form.Components(i), expected[i].first) << i;
        EXPECT_EQ(form.Components(i)->Owner(), &form) << i;
        EXPECT_EQ(IsEditControl(form.Components(i)), expected[i].second) << i;
    }
    // Eight child windows: the fields in creation order (which is the tab
    // order), then the labels, which lie beneath them. The spin edit's arrows
    // are its own child, not the form's.
    std::vector<HWND> children;
    for (HWND child = GetWindow(form.Handle(), GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    const std::vector<HWND> controls = {
        form.Proc1Edit->Handle(),   form.Proc2Edit->Handle(),    form.TimeIntEdit->Handle(),
        form.StartButton->Handle(), form.StopButton->Handle(),   form.Proc1Label->Handle(),
        form.Proc2Label->Handle(),  form.TimeIntLabel->Handle(),
    };
    EXPECT_EQ(children, controls);
}

TEST_F(GuiTest, EnabledStatesReachTheWindows) {
    SampleForm form;
    EXPECT_TRUE(form.StartButton->Enabled());
    EXPECT_FALSE(form.StopButton->Enabled());
    EXPECT_FALSE(IsWindowEnabled(form.StopButton->Handle()));
    const HWND arrows = GetWindow(form.TimeIntEdit->Handle(), GW_CHILD);
    for (TControl* control :
         {static_cast<TControl*>(form.Proc1Edit), static_cast<TControl*>(form.TimeIntEdit),
          static_cast<TControl*>(form.StartButton)}) {
        control->SetEnabled(false);
        EXPECT_FALSE(control->Enabled());
        EXPECT_FALSE(IsWindowEnabled(control->Handle()));
        control->SetEnabled(true);
        EXPECT_TRUE(IsWindowEnabled(control->Handle()));
    }
    // The spin edit's arrows follow it.
    form.TimeIntEdit->SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(arrows));
    form.TimeIntEdit->SetEnabled(true);
    EXPECT_TRUE(IsWindowEnabled(arrows));
}

TEST_F(GuiTest, OnCreateRunsOnceAfterTheComponentsExistAndItsErrorIsShown) {
    int calls = 0;
    int componentsSeen = 0;
    SampleForm form([&](TComponent* sender) {
        ++calls;
        componentsSeen = static_cast<TForm*>(sender)->ComponentCount();
        throw EConvertError("");
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(componentsSeen, 10);
    ASSERT_EQ(app.errors.size(), 1u);
    EXPECT_EQ(app.errors[0].text, L"'' is not a valid integer value.");
    EXPECT_EQ(app.errors[0].caption, L"Quorvial 1.0");
    EXPECT_TRUE(IsWindow(form.Handle()));
}

TEST_F(GuiTest, AnErrorInOnCloseKeepsTheWindowOpenAndIsShown) {
    SampleForm form;
    app.SetMainWindow(form.Handle());
    ShowWindow(form.Handle(), SW_SHOW);
    form.OnClose = [](TComponent*, TCloseAction&) {
        throw EIniFileException("C:\\Tools\\quorvial.ini");
    };
    SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
    ASSERT_EQ(app.errors.size(), 1u);
    EXPECT_EQ(app.errors[0].text, L"Unable to write to C:\\Tools\\quorvial.ini.");
    EXPECT_EQ(app.errors[0].caption, L"Quorvial 1.0");
    EXPECT_TRUE(IsWindowVisible(form.Handle()));
    EXPECT_FALSE(app.Terminated());
}

TEST_F(GuiTest, ClosingTheMainWindowEndsTheApplicationUnlessOnCloseKeepsItOpen) {
    SampleForm form;
    app.SetMainWindow(form.Handle());
    ShowWindow(form.Handle(), SW_SHOW);
    std::vector<TCloseAction> offered;
    TCloseAction answer = TCloseAction::caNone;
    form.OnClose = [&](TComponent* sender, TCloseAction& action) {
        EXPECT_EQ(sender, &form);
        offered.push_back(action);
        action = answer;
    };
    SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(app.Terminated());
    EXPECT_TRUE(IsWindowVisible(form.Handle()));

    // Closed from the taskbar button this time, with the action left alone.
    answer = TCloseAction::caHide;
    SendMessageW(app.Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return app.Terminated(); }, 2000));
    EXPECT_EQ(offered, (std::vector<TCloseAction>{TCloseAction::caHide, TCloseAction::caHide}));
}

TEST_F(GuiTest, ClosingAnotherFormHidesIt) {
    SampleForm main;
    SampleForm other;
    app.SetMainWindow(main.Handle());
    ShowWindow(other.Handle(), SW_SHOW);
    SendMessageW(other.Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(other.Handle()));
    EXPECT_FALSE(app.Terminated());
}

TEST_F(GuiTest, DestroyingTheMainWindowEndsTheApplication) {
    auto* form = new SampleForm;
    app.SetMainWindow(form->Handle());
    delete form;
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(app.MainWindow(), nullptr);
}

TEST_F(GuiTest, TheFormsMinimizeRaisesTheApplicationsMinimizeOnlyOnce) {
    SampleForm form;
    app.SetMainWindow(form.Handle());
    ShowWindow(app.Handle(), SW_SHOW);
    ShowWindow(form.Handle(), SW_SHOW);
    std::vector<TComponent*> events;
    app.OnMinimize = [&](TComponent* sender) { events.push_back(sender); };
    SendMessageW(form.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(app.Minimized());
    // Already minimized: nothing more happens.
    SendMessageW(form.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(GuiTest, ActivationFocusesTheFirstControlAndTabFollowsTheCreationOrder) {
    SampleForm form;
    app.SetMainWindow(form.Handle());
    ShowWindow(form.Handle(), SW_SHOW);
    SetActiveWindow(form.Handle());
    EXPECT_EQ(GetFocus(), form.Proc1Edit->Handle());
    // The disabled Stop button is passed over, and the labels take no focus.
    const HWND expected[] = {form.Proc2Edit->Handle(), form.TimeIntEdit->Handle(),
                             form.StartButton->Handle(), form.Proc1Edit->Handle()};
    for (HWND next : expected) {
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
        EXPECT_TRUE(PumpUntil([&] { return GetFocus() == next; }, 2000));
    }
}
