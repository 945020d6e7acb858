// What the editor's modal popups (the original preview and the angle
// selection) share: a row with a confirming button and "Cancel" at the
// bottom right, both in the system's message font, the background around
// it, and a window placement that each popup keeps in the registry's
// "Settings" between runs.
#pragma once

#include "framework/win/AfxWin.h"

enum : UINT
{
    IDC_POPUP_CANCEL = 1500,
    IDC_POPUP_CONFIRM = 1501,
};

// The buttons' font from the system's message font, and the size of a
// button measured on pszMeasure in it.
void MakePopupButtonFont(CWnd& popup, CFont& font, const char* pszMeasure, int& nWidth, int& nHeight);
// "Cancel" (1500), then the confirming button (1501), of that size and font.
void CreatePopupButtons(CWnd& popup, CButton& cancel, CButton& confirm, const char* pszConfirm, CFont& font, int nWidth,
                        int nHeight);
// Moves the popup to the placement stored under the prefix ("_X", "_Y",
// "_W" and "_H" follow it), made to fit the screen.
void MovePopupToStoredPlacement(CWnd& popup, const char* pszPrefix);
// Writes the window rectangle to the four placement values, when the
// window exists.
void SavePopupPlacement(CWnd& popup, const char* pszPrefix);
// Places both buttons in the bottom row of the client area; answers the
// height of the content above the row.
int PlacePopupButtons(CWnd& popup, CButton& cancel, CButton& confirm, int nWidth, int nHeight);
// The client area in the face colour with a black line on top of the
// button row.
void PaintPopupBackground(CDC& dc, const CRect& client, int nButtonWidth, int nButtonHeight);
