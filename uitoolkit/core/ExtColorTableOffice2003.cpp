// The Office 2003 colours: gradients in the tones of the Luna scheme when
// the platform's visual style is one, tones derived from the system colours
// otherwise; and the Studio 2005 colours laid over them.
#include "uitoolkit/core/ExtColorTable.h"

#include "uitoolkit/core/ExtColorMath.h"

#include <initializer_list>

namespace
{

// Install maps every index of a list to one new entry (the rules that say
// "one entry"); InstallEach gives each index a new entry of its own.
struct TableWriter
{
    // References only. Every method writes through them into the caller's array and map.
    CExtColorArray& colors;
    CExtColorIndexMap& map;

    // Reads the colour an index maps to right now, so a rule that derives from another index sees
    // whatever was installed for it last. The order of the Install calls therefore matters.
    COLORREF T(int nIndex) const { return CExtColorTable::LookupColorIn(colors, map, nIndex); }
    // All listed indices get the same entry number, so they share one stored colour.
    void Install(std::initializer_list<int> indices, COLORREF color) const
    {
        const int nEntry = CExtColorTable::InstallColorIn(colors, color);
        for (int nIndex : indices)
            map.SetAt(nIndex, nEntry);
    }
    // A separate entry per index, each starting with the same colour.
    void InstallEach(std::initializer_list<int> indices, COLORREF color) const
    {
        for (int nIndex : indices)
            map.SetAt(nIndex, CExtColorTable::InstallColorIn(colors, color));
    }
    // Maps indices straight to an existing entry number and adds no colour. The indices then show
    // whatever that entry holds, including the system entries rewritten at the end of the Luna and
    // Studio rules.
    void Entry(std::initializer_list<int> indices, int nEntry) const
    {
        for (int nIndex : indices)
            map.SetAt(nIndex, nEntry);
    }
};

// Forwards to CExtColorMath::AdjustColorHls with the amounts in hue, lightness, saturation order.
COLORREF H(COLORREF c, double dHue, double dLightness, double dSaturation)
{
    return CExtColorMath::AdjustColorHls(c, dHue, dLightness, dSaturation);
}

// Scales each channel by a per-mille factor, truncating. With 857, a channel of 210 gives 179970 /
// 1000 = 179.
COLORREF ScaleChannels(COLORREF c, int nRed, int nGreen, int nBlue)
{
    return RGB(GetRValue(c) * nRed / 1000, GetGValue(c) * nGreen / 1000, GetBValue(c) * nBlue / 1000);
}

// A pale tint of the base colour, warmed towards red.
COLORREF LunaLight(COLORREF b)
{
    // After the HLS step, red moves 40 percent and green 20 percent of the way to 255, and blue
    // stays. A red of 200 gains the rounded value of 55 * 40 / 100 = 22.
    const COLORREF light = H(b, 0, 0.95, -0.05);
    return RGB(GetRValue(light) + CExtColorMath::MulDivRound(255 - GetRValue(light), 40, 100),
               GetGValue(light) + CExtColorMath::MulDivRound(255 - GetGValue(light), 20, 100), GetBValue(light));
}

// The bar edges and their highlights, 3027 to 3033.
void InstallLunaEdgeRules(const TableWriter& w, COLORREF b)
{
    using T = CExtColorTable;
    // Shared by the Luna rules and the Studio 2005 blue rules, so both give the bar edges the same
    // tones from the base colour.
    w.Install({T::TC_2003_SHADOW_A}, H(b, 0.1, -0.55, 0));
    w.Install({T::TC_2003_LIGHT_A}, H(b, 0.02, -0.23, -0.25));
    w.Install({T::TC_2003_SHADOW_B}, H(b, 0.05, -0.6, 0));
    w.Install({T::TC_2003_HILIGHT_B}, H(b, 0, 0.45, 0));
    w.Install({T::TC_2003_LIGHT_B}, H(b, 0, 0, 0));
    w.Install({T::TC_2003_HILIGHT_C}, H(b, 0, 0.55, 0.2));
    w.Install({T::TC_2003_LIGHT_C}, H(b, 0, -0.13, -0.15));
}

// nScheme must be 1 to 3, because it selects a row of the tables below. b is the base colour and k
// the accent, both used only through derived tones.
void InitLunaRules(const TableWriter& w, int nScheme, COLORREF b, COLORREF k)
{
    using T = CExtColorTable;
    const COLORREF light = H(LunaLight(b), 0, 0.06, 0.05);
    // dark1 stays within a few tenths of a percent of b, while dark2 takes every channel to 857
    // per mille.
    const COLORREF dark1 = ScaleChannels(b, 999, 995, 995);
    const COLORREF dark2 = ScaleChannels(b, 857, 857, 857);

    w.Install({T::TC_FACE_NORMAL}, H(b, 0, 0.2, 0));
    w.Install({T::TC_FACE_ACTIVE}, H(k, 0.02, 0.6, 0.45));
    // One shared entry for this whole list. TC_XP_SOFT_SHADOW, TC_XP_HOT_BORDER and TC_XP_HOT_TEXT
    // are remapped further down, and the later mapping wins.
    w.Install({T::TC_LIGHT_NORMAL, T::TC_LIGHT_ACTIVE, T::TC_HILIGHT_NORMAL, T::TC_HILIGHT_ACTIVE, T::TC_SHADOW_NORMAL,
               T::TC_SHADOW_ACTIVE, T::TC_DKSHADOW_NORMAL, T::TC_DKSHADOW_ACTIVE, T::TC_XP_SOFT_SHADOW,
               T::TC_XP_HOT_BORDER, T::TC_XP_HOT_TEXT, T::TC_XP_FRAME_LIGHT},
              H(b, 0, -0.25, 0));
    w.Entry({T::TC_TEXT_NORMAL, T::TC_TEXT_ACTIVE}, T::kColorWindowText);
    w.Entry({T::TC_XP_EDGE_ACTIVE}, T::kColor3dFace);
    w.Entry({T::TC_XP_HOT_TEXT}, T::kColorBtnText);
    w.Install({T::TC_XP_EDGE_NORMAL}, dark2);
    w.Install({T::TC_XP_FACE}, H(b, 0, 0.2, 0));
    w.Install({T::TC_XP_LIGHT_FACE}, light);
    w.Install({T::TC_XP_SOFT_SHADOW}, dark2);
    w.Install({T::TC_XP_PRESSED_FACE}, H(k, 0, -0.3, 0.45));
    // Applies three adjustments in sequence, each to the previous result, not one combined change.
    w.Install({T::TC_XP_HOT_BORDER}, H(H(H(b, 0, 0.2, 0), 0, -0.25, 0.1), 0, -0.5, 0));
    w.Install({T::TC_XP_DARK_FACE}, dark1);
    w.Install({T::TC_XP_FRAME_FACE}, H(b, 0, 0.5, 0));
    // Scheme 3 gets its own back tones. Every other scheme uses the second pair.
    const bool bSilver = nScheme == 3;
    w.Install({T::TC_2003_BACK_LIGHT}, bSilver ? H(b, 0, 0.845, 0.1) : H(b, 0, 0.43, 0));
    w.Install({T::TC_2003_BACK_DARK}, bSilver ? H(b, 0, 0.45, 0.1) : H(b, 0.02, 0.07, 0));
    w.Install({T::TC_2003_ROW_LIGHT}, H(b, 0, 0.98, 0));
    w.Install({T::TC_2003_ROW_DARK}, H(b, 0, -0.45, 0));
    w.Install({T::TC_2003_GRIPPER_DARK}, H(b, 0, -0.6, 0));
    w.Install({T::TC_2003_GRIPPER_LIGHT}, H(b, 0, 0.95, 0));
    w.Install({T::TC_2003_CHEVRON_LIGHT}, H(b, 0, -0.1, 0));
    w.Install({T::TC_2003_CHEVRON_DARK}, H(b, 0, -0.6, 0));
    w.Install({T::TC_2003_CHEVRON_HOT_LIGHT}, H(k, 0, 0.85, 0));
    w.Install({T::TC_2003_CHEVRON_HOT_DARK}, H(k, 0, -0.05, 0));
    w.Install({T::TC_2003_CHEVRON_PRESSED_LIGHT}, H(k, 0, 0.3, 0));
    w.Install({T::TC_2003_CHEVRON_PRESSED_DARK}, H(k, 0, -0.3, 0));
    w.Install({T::TC_2003_CHEVRON_ARROW_LIGHT}, H(b, 0, 0.97, 0));
    w.Install({T::TC_2003_CHEVRON_ARROW_DARK}, H(b, 0, -0.97, 0));
    w.Entry({T::TC_2003_SEPARATOR}, T::kColor3dShadow);

    // 3015 to 3020, 2007, 1012, 1013, 1014 to 1017, 1018 and 1021, 1019 and 1020
    static const COLORREF kScheme[3][11] = {
        {RGB(227, 239, 255), RGB(202, 225, 252), RGB(135, 173, 228), RGB(203, 221, 246), RGB(161, 196, 248),
         RGB(121, 161, 220), RGB(0, 45, 150), RGB(221, 236, 254), RGB(74, 122, 201), RGB(0, 45, 134),
         RGB(196, 219, 249)},
        {RGB(255, 255, 237), RGB(206, 219, 167), RGB(184, 199, 146), RGB(230, 230, 209), RGB(186, 200, 143),
         RGB(164, 180, 120), RGB(117, 141, 94), RGB(243, 242, 231), RGB(190, 198, 152), RGB(90, 107, 70),
         RGB(210, 223, 174)},
        {RGB(249, 249, 255), RGB(225, 226, 236), RGB(159, 157, 185), RGB(215, 215, 226), RGB(184, 185, 202),
         RGB(128, 126, 158), RGB(124, 124, 148), RGB(238, 238, 244), RGB(177, 176, 195), RGB(92, 91, 121),
         RGB(207, 207, 222)},
    };
    static const COLORREF kSchemeSel[3] = {RGB(101, 143, 224), RGB(161, 176, 128), RGB(169, 168, 191)};
    const COLORREF* c = kScheme[nScheme - 1];
    // Assumes the six toolbar indices are consecutive from TC_2003_TOOLBAR_LIGHT, matching the
    // first six columns of the scheme row.
    for (int i = 0; i < 6; ++i)
        w.Install({T::TC_2003_TOOLBAR_LIGHT + i}, c[i]);
    w.Install({T::TC_XP_GRIPPER}, c[6]);

    w.Install({T::TC_2003_HOT_FROM}, H(k, 0.05, 0.75, 0));
    w.Install({T::TC_2003_HOT_TO}, H(k, -0.05, -0.02, 0));
    w.Install({T::TC_2003_PRESSED_FROM}, H(k, 0.02, 0.4, 0));
    w.Install({T::TC_2003_PRESSED_TO}, H(k, -0.07, -0.31, 0));
    // The hot-pressed gradient uses the pressed tones in reverse order.
    w.Install({T::TC_2003_HOT_PRESSED_FROM}, H(k, -0.07, -0.31, 0));
    w.Install({T::TC_2003_HOT_PRESSED_TO}, H(k, 0.02, 0.4, 0));
    InstallLunaEdgeRules(w, b);
    // Reads the toolbar colours just installed above, so these lines must stay after the toolbar
    // loop. The alternate indices get new entries of their own holding those colours.
    w.Install({T::TC_2003_ALT_LIGHT}, w.T(T::TC_2003_TOOLBAR_LIGHT));
    w.Install({T::TC_2003_ALT_DARK}, w.T(T::TC_2003_TOOLBAR_DARK));

    w.Install({T::TC_WINDOW_NORMAL}, c[7]);
    w.Install({T::TC_WINDOW_ACTIVE}, c[8]);
    // Four independent entries, so each text colour can later be changed without moving the
    // others.
    w.InstallEach({T::TC_WINDOWTEXT_NORMAL, T::TC_WINDOWTEXT_ACTIVE, T::TC_SELTEXT_NORMAL, T::TC_SELTEXT_ACTIVE}, c[9]);
    w.InstallEach({T::TC_ACCENT_FACE_1, T::TC_ACCENT_SEL_2}, c[10]);
    w.InstallEach({T::TC_ACCENT_SEL_1, T::TC_ACCENT_FACE_2}, kSchemeSel[nScheme - 1]);

    // Every painter that reads the system faces and edges follows the scheme.
    CExtColorTable::InstallColorIn(w.colors, b, T::kColor3dFace);
    // These system entries are written after every rule above. Indices mapped with Entry to
    // kColor3dFace or kColor3dShadow, such as TC_XP_EDGE_ACTIVE and TC_2003_SEPARATOR, show the
    // scheme tones written here.
    CExtColorTable::InstallColorIn(w.colors, H(b, 0, 0.45, 0.1), T::kColor3dLight);
    CExtColorTable::InstallColorIn(w.colors, H(b, 0, 0.75, 0), T::kColor3dHilight);
    CExtColorTable::InstallColorIn(w.colors, H(b, 0, -0.45, 0.1), T::kColor3dShadow);
    CExtColorTable::InstallColorIn(w.colors, H(b, 0, -0.75, 0), T::kColor3dDkShadow);
}

// Used when no Luna scheme applies. Every tone is read through T from entries already in the
// table, including TC_XP_FACE, TC_XP_LIGHT_FACE and TC_XP_PRESSED_FACE, so those must be mapped
// before this runs.
void InitSystemRules(const TableWriter& w)
{
    using T = CExtColorTable;
    using M = CExtColorMath;
    w.Install({T::TC_2003_BACK_LIGHT}, M::BlendColors(w.T(T::kColor3dFace), w.T(T::kColorWindow), 222));
    w.Entry({T::TC_2003_BACK_DARK}, T::kColor3dFace);
    w.Install({T::TC_2003_ROW_LIGHT}, RGB(255, 255, 255));
    w.Install({T::TC_2003_ROW_DARK}, H(w.T(T::kColorWindow), 0, -0.36, -0.8));
    w.Install({T::TC_2003_GRIPPER_DARK}, H(w.T(T::kColor3dShadow), 0, 0.2, 0));
    w.Entry({T::TC_2003_GRIPPER_LIGHT}, T::kColorWindow);
    w.Install({T::TC_2003_CHEVRON_LIGHT}, H(w.T(T::kColor3dShadow), 0, 0.7, 0.1));
    w.Install({T::TC_2003_CHEVRON_DARK}, H(w.T(T::kColor3dShadow), 0, -0.05, 0));
    // Hot light and dark share one entry, and so do pressed light and dark, giving flat chevron
    // fills.
    w.Install({T::TC_2003_CHEVRON_HOT_LIGHT, T::TC_2003_CHEVRON_HOT_DARK}, H(w.T(T::TC_XP_PRESSED_FACE), 0, 0.3, 0));
    w.Install({T::TC_2003_CHEVRON_PRESSED_LIGHT, T::TC_2003_CHEVRON_PRESSED_DARK},
              H(w.T(T::TC_XP_PRESSED_FACE), 0, 0.6, 0));
    w.Entry({T::TC_2003_CHEVRON_ARROW_LIGHT}, T::kColorWindow);
    w.Entry({T::TC_2003_CHEVRON_ARROW_DARK}, T::kColorBtnText);
    w.Entry({T::TC_2003_SEPARATOR}, T::kColor3dShadow);
    w.Install({T::TC_2003_TOOLBAR_LIGHT}, w.T(T::TC_XP_LIGHT_FACE));
    w.Install({T::TC_2003_TOOLBAR_MID}, H(w.T(T::TC_XP_FACE), 0, 0.4, 0));
    w.Install({T::TC_2003_TOOLBAR_DARK}, H(w.T(T::TC_XP_FACE), 0, -0.04, 0));
    w.Install({T::TC_2003_TOOLBAR2_LIGHT}, M::BlendColors(w.T(T::kColorWindow), w.T(T::TC_XP_FACE), 500));
    // Reads TC_2003_TOOLBAR_DARK as installed just above, so these two lines must follow it.
    w.Install({T::TC_2003_TOOLBAR2_MID}, H(w.T(T::TC_2003_TOOLBAR_DARK), 0, 0.3, 0));
    w.Install({T::TC_2003_TOOLBAR2_DARK}, H(w.T(T::TC_2003_TOOLBAR_DARK), 0, -0.04, 0));
    // Each edge index gets its own copy of the system colour, unlike the Entry mappings, which
    // would follow later changes to the system entry.
    w.InstallEach({T::TC_2003_SHADOW_A, T::TC_2003_SHADOW_B}, w.T(T::kColor3dShadow));
    w.InstallEach({T::TC_2003_LIGHT_A, T::TC_2003_LIGHT_B, T::TC_2003_LIGHT_C}, w.T(T::kColor3dLight));
    w.InstallEach({T::TC_2003_HILIGHT_B, T::TC_2003_HILIGHT_C}, w.T(T::kColor3dHilight));
    w.Install({T::TC_2003_ALT_LIGHT}, w.T(T::TC_XP_LIGHT_FACE));
    w.Install({T::TC_2003_ALT_DARK}, M::BlendColors(w.T(T::kColorWindow), w.T(T::kColor3dFace), 550));
    w.Install({T::TC_WINDOW_NORMAL}, M::BlendColors(w.T(T::kColor3dFace), w.T(T::kColorWindow), 50));
    w.Install({T::TC_WINDOW_ACTIVE}, w.T(T::kColor3dFace));
    w.Entry({T::TC_WINDOWTEXT_NORMAL, T::TC_WINDOWTEXT_ACTIVE, T::TC_SELTEXT_NORMAL, T::TC_SELTEXT_ACTIVE},
            T::kColorWindowText);
    w.Install({T::TC_ACCENT_FACE_1, T::TC_ACCENT_SEL_2},
              M::BlendColors(w.T(T::kColor3dFace), w.T(T::kColorWindow), 39));
    w.Install({T::TC_ACCENT_SEL_1, T::TC_ACCENT_FACE_2},
              M::BlendColors(w.T(T::kColor3dFace), w.T(T::kColorWindow), 70));
}

// The blue scheme's neutral development-environment tones over its fixed
// base and accent colours.
void InitStudio2005BlueRules(const TableWriter& w, COLORREF b, COLORREF k)
{
    using T = CExtColorTable;
    const COLORREF light = LunaLight(b);
    w.Install({T::TC_FACE_NORMAL}, b);
    w.Install({T::TC_FACE_ACTIVE}, H(k, 0, 0.7, 0));
    // As in the Luna rules, the shared entry is overridden later for soft shadow, hot border and
    // hot text.
    w.Install({T::TC_LIGHT_NORMAL, T::TC_LIGHT_ACTIVE, T::TC_HILIGHT_NORMAL, T::TC_HILIGHT_ACTIVE, T::TC_SHADOW_NORMAL,
               T::TC_SHADOW_ACTIVE, T::TC_DKSHADOW_NORMAL, T::TC_DKSHADOW_ACTIVE, T::TC_XP_SOFT_SHADOW,
               T::TC_XP_HOT_BORDER, T::TC_XP_HOT_TEXT, T::TC_XP_FRAME_LIGHT},
              light);
    w.Entry({T::TC_TEXT_NORMAL, T::TC_TEXT_ACTIVE}, T::kColorWindowText);
    w.Entry({T::TC_XP_EDGE_ACTIVE}, T::kColor3dFace);
    w.Install({T::TC_XP_EDGE_NORMAL}, ScaleChannels(b, 857, 857, 857));
    w.Entry({T::TC_XP_HOT_TEXT}, T::kColorBtnText);
    w.Install({T::TC_XP_FACE}, b);
    w.Install({T::TC_XP_LIGHT_FACE}, light);
    w.Install({T::TC_XP_SOFT_SHADOW}, ScaleChannels(b, 857, 857, 857));
    w.Install({T::TC_XP_PRESSED_FACE}, H(k, 0, 0.5, 0));
    w.Install({T::TC_XP_HOT_BORDER}, k);
    w.Install({T::TC_XP_DARK_FACE}, ScaleChannels(b, 999, 995, 995));
    w.Install({T::TC_XP_FRAME_FACE}, b);
    w.Install({T::TC_2003_BACK_LIGHT}, H(b, 0, 0.8, 0));
    w.Install({T::TC_2003_BACK_DARK}, H(b, 0, 0.15, 0));
    w.Install({T::TC_2003_ROW_LIGHT}, H(b, 0, 0.98, 0));
    w.Install({T::TC_2003_ROW_DARK}, H(b, 0, -0.4, 0));
    w.Install({T::TC_2003_GRIPPER_DARK}, H(b, 0, -0.2, 0));
    w.Install({T::TC_2003_GRIPPER_LIGHT}, H(b, 0, 0.95, 0));
    w.Install({T::TC_2003_CHEVRON_LIGHT}, H(b, 0, 0.6, 0));
    w.Install({T::TC_2003_CHEVRON_DARK}, H(b, 0, -0.4, -0.4));
    w.Install({T::TC_2003_CHEVRON_HOT_LIGHT}, H(k, 0, 0.7, 0));
    w.Install({T::TC_2003_CHEVRON_HOT_DARK}, H(k, 0, 0.7, 0));
    w.Install({T::TC_2003_CHEVRON_PRESSED_LIGHT}, H(k, 0, 0.5, 0));
    w.Install({T::TC_2003_CHEVRON_PRESSED_DARK}, H(k, 0, 0.5, 0));
    w.Install({T::TC_2003_CHEVRON_ARROW_LIGHT}, H(b, 0, 0.97, 0));
    w.Install({T::TC_2003_CHEVRON_ARROW_DARK}, H(b, 0, -0.97, 0));
    w.Entry({T::TC_2003_SEPARATOR}, T::kColor3dShadow);
    // The blue scheme's toolbar and gripper tones are fixed values, independent of b and k.
    w.Install({T::TC_2003_TOOLBAR_LIGHT}, RGB(252, 252, 249));
    w.Install({T::TC_2003_TOOLBAR_MID}, RGB(246, 244, 236));
    w.Install({T::TC_2003_TOOLBAR_DARK}, RGB(186, 186, 160));
    w.Install({T::TC_2003_TOOLBAR2_LIGHT}, RGB(245, 245, 241));
    w.Install({T::TC_2003_TOOLBAR2_MID}, RGB(222, 222, 209));
    w.Install({T::TC_2003_TOOLBAR2_DARK}, RGB(165, 165, 127));
    w.Install({T::TC_XP_GRIPPER}, RGB(138, 134, 122));
    // Each gradient gets the same colour at both ends.
    w.InstallEach({T::TC_2003_HOT_FROM, T::TC_2003_HOT_TO}, H(k, 0, 0.7, 0));
    w.InstallEach(
        {T::TC_2003_PRESSED_FROM, T::TC_2003_PRESSED_TO, T::TC_2003_HOT_PRESSED_FROM, T::TC_2003_HOT_PRESSED_TO},
        H(k, 0, 0.5, 0));
    InstallLunaEdgeRules(w, b);
    w.Install({T::TC_2003_ALT_LIGHT}, w.T(T::TC_2003_TOOLBAR_LIGHT));
    w.Install({T::TC_2003_ALT_DARK}, w.T(T::TC_2003_TOOLBAR_DARK));

    // These system entries are rewritten last, after every rule that maps to them with Entry.
    CExtColorTable::InstallColorIn(w.colors, b, T::kColor3dFace);
    CExtColorTable::InstallColorIn(w.colors, H(b, 0, 0.1, 0), T::kColor3dLight);
    CExtColorTable::InstallColorIn(w.colors, H(b, 0, 0.95, 0), T::kColor3dHilight);
    CExtColorTable::InstallColorIn(w.colors, H(b, 0, -0.3, -0.5), T::kColor3dShadow);
    CExtColorTable::InstallColorIn(w.colors, H(b, 0, -0.7, -0.5), T::kColor3dDkShadow);
}

} // namespace

// Nothing is written at 8 bits per pixel or fewer. Outside schemes 1 to 3, the captions are mapped
// directly to entries 2 and 3. Only scheme 1 runs the blue rules, while all three schemes install
// a caption row.
void CExtColorTable::InitStudio2005Colors(CExtColorArray& colors, CExtColorIndexMap& map, int nBitsPerPixel,
                                          int nLunaScheme, COLORREF clrBase, COLORREF clrAccent)
{
    const TableWriter w{colors, map};
    if (nBitsPerPixel <= 8)
        return;
    if (nLunaScheme < 1 || nLunaScheme > 3)
    {
        w.Entry({TC_2005_CAPTION_INACTIVE}, 3);
        w.Entry({TC_2005_CAPTION_ACTIVE_FROM, TC_2005_CAPTION_ACTIVE_TO}, 2);
    }
    else
    {
        if (nLunaScheme == 1)
            InitStudio2005BlueRules(w, clrBase, clrAccent);
        // inactive, active from, active to; for blue, olive and silver
        static const COLORREF kCaption[3][3] = {
            {RGB(204, 199, 186), RGB(59, 128, 237), RGB(49, 106, 197)},
            {RGB(204, 199, 186), RGB(182, 195, 146), RGB(145, 160, 117)},
            {RGB(240, 240, 245), RGB(211, 212, 221), RGB(166, 165, 191)},
        };
        // Relies on the inactive, active-from and active-to caption indices being consecutive.
        for (int i = 0; i < 3; ++i)
            w.Install({TC_2005_CAPTION_INACTIVE + i}, kCaption[nLunaScheme - 1][i]);
    }
    // These run after the blue rules, so for scheme 1 they read the rewritten system entries. Any
    // window and accent mappings made earlier for these indices are replaced.
    w.Install({TC_WINDOW_NORMAL}, CExtColorMath::BlendColors(w.T(kColor3dFace), w.T(kColorWindow), 50));
    w.Install({TC_WINDOW_ACTIVE}, CExtColorMath::BlendColors(w.T(kColor3dShadow), w.T(kColorWindow), 60));
    // Two entries with the same text colour. Each pair shares one of them.
    w.Install({TC_WINDOWTEXT_NORMAL, TC_SELTEXT_NORMAL}, w.T(kColorWindowText));
    w.Install({TC_WINDOWTEXT_ACTIVE, TC_SELTEXT_ACTIVE}, w.T(kColorWindowText));
    w.Install({TC_ACCENT_FACE_1, TC_ACCENT_SEL_2},
              CExtColorMath::BlendColors(w.T(kColor3dFace), w.T(kColorWindow), 39));
    w.Install({TC_ACCENT_SEL_1, TC_ACCENT_FACE_2},
              CExtColorMath::BlendColors(w.T(kColor3dShadow), w.T(kColorWindow), 60));
}

// Returns true only when the Luna rules were applied. At 8 bits per pixel or fewer, only the
// separator is set, to the current shadow colour. The system rules read TC_XP_* entries, so those
// must already be mapped.
bool CExtColorTable::InitOffice2003Colors(CExtColorArray& colors, CExtColorIndexMap& map, int nBitsPerPixel,
                                          int nLunaScheme, COLORREF clrBase, COLORREF clrAccent)
{
    const TableWriter w{colors, map};
    if (nBitsPerPixel <= 8)
    {
        w.Install({TC_2003_SEPARATOR}, w.T(kColor3dShadow));
        return false;
    }
    if (nLunaScheme < 1 || nLunaScheme > 3)
    {
        InitSystemRules(w);
        return false;
    }
    InitLunaRules(w, nLunaScheme, clrBase, clrAccent);
    return true;
}

// Either output may be null, and its work is then skipped. The base colour takes its hue and
// saturation from taskBand[5] and its lightness from the average of taskBand[0] and taskBand[2].
// The accent is taskBand[6] with a hue shift of 0.01.
void CExtColorTable::LunaBaseColors(const COLORREF taskBand[7], COLORREF* pClrBase, COLORREF* pClrAccent)
{
    if (pClrBase != nullptr)
    {
        double hue = 0, saturation = 0, lightEdge = 0, shadowEdge = 0;
        // RgbToHls reports hue, saturation and lightness in that order, and a null pointer skips
        // that part. HlsToRgb takes hue, lightness, saturation.
        CExtColorMath::RgbToHls(taskBand[5], &hue, &saturation, nullptr);
        CExtColorMath::RgbToHls(taskBand[0], nullptr, nullptr, &lightEdge);
        CExtColorMath::RgbToHls(taskBand[2], nullptr, nullptr, &shadowEdge);
        *pClrBase = CExtColorMath::HlsToRgb(hue, (lightEdge + shadowEdge) / 2.0, saturation);
    }
    if (pClrAccent != nullptr)
        *pClrAccent = CExtColorMath::AdjustColorHls(taskBand[6], 0.01, 0, 0);
}
