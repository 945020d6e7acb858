/*
 * Checks the resource manager against the resources linked into this module: its defaults and RTL
 * switches, string lookups in plain and own-language mode, falling back from a preferred language
 * to English, and menus, accelerators, bitmaps and raw buffers. Several tests run once per mode,
 * because a plain lookup searches the framework's current resource module while an own-language
 * lookup searches by language. Failed lookups are checked for what they report through the
 * language and module out-pointers. One test swaps the framework's resource module and puts it
 * back before its last checks.
 */
#include "uitoolkit/commands/ExtResourceManager.h"

#include "framework/win/Menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace resource_manager_test
{

// Language ids for the two string sets; kEnglish is also what a new manager reports as its default
// language.
const WORD kGerman = 0x0407;
const WORD kEnglish = 0x0409;

TEST(ExtResourceManager, FreshManagerDefaults)
{
    CExtResourceManager manager;
    EXPECT_FALSE(manager.IsOwnLanguage());
    EXPECT_EQ(manager.GetLanguage(), kEnglish);
    EXPECT_EQ(manager.GetDefaultLanguage(), kEnglish);
    EXPECT_EQ(manager.GetRTLMode(), -1);
    // With the RTL mode left at -1 the answer comes from the user's language, so it is only
    // checked where that language is kEnglish.
    if (::GetUserDefaultLangID() == kEnglish)
    {
        EXPECT_EQ(manager.IsRTL(), 0);
    }
    // The global holder hands out one object: two calls return the same pointer.
    EXPECT_EQ(g_ResourceManager.GetOrCreate(), g_ResourceManager.GetOrCreate());
    EXPECT_FALSE(g_ResourceManager->IsOwnLanguage());
}

TEST(ExtResourceManager, RtlModeAndOwnLanguage)
{
    CExtResourceManager manager;
    // SetRTLMode returns the mode it replaces (-1, then 1), and a forced mode decides IsRTL
    // whatever the language is.
    EXPECT_EQ(manager.SetRTLMode(1), -1);
    EXPECT_EQ(manager.IsRTL(), 1);
    EXPECT_EQ(manager.SetRTLMode(0), 1);
    EXPECT_EQ(manager.IsRTL(), 0);
    // Back to -1 so that the language set below decides IsRTL.
    manager.SetRTLMode(-1);
    // SetOwnLanguage and SetLanguage both return the value they replace: false (0) and kEnglish
    // here.
    EXPECT_EQ(manager.SetOwnLanguage(true), 0);
    EXPECT_EQ(manager.SetLanguage(0x0401), kEnglish);
    EXPECT_EQ(manager.IsRTL(), 1);
    // only Arabic counts in the own-language mode
    manager.SetLanguage(0x040D);
    EXPECT_EQ(manager.IsRTL(), 0);
    EXPECT_EQ(manager.SetOwnLanguage(false), 1);
}

TEST(ExtResourceManager, StringsInBothModes)
{
    // Same lookups with own-language mode off and on; the trace names the failing pass.
    for (bool own : {false, true})
    {
        SCOPED_TRACE(own ? "own language" : "plain");
        CExtResourceManager manager(own);
        CString text;
        WORD language = 0;
        HINSTANCE module = nullptr;
        // 0x1234 lives in block 0x124 as entry 4, between entries 3 and 5
        EXPECT_TRUE(manager.LoadString(text, 0x1234, &language, &module));
        EXPECT_STREQ(text, "Entry four");
        EXPECT_EQ(language, kEnglish);
        EXPECT_EQ(module, AfxGetResourceHandle());
        // 0x1233 is entry 3 of the same block 0x124, so a neighbour in one block is reached.
        EXPECT_TRUE(manager.LoadString(text, 0x1233));
        EXPECT_STREQ(text, "Entry three");
        // an empty entry of an existing block exists only for the own-language lookup
        EXPECT_EQ(manager.LoadString(text, 0x1236), own);
        // The text is emptied whether or not the lookup reports success.
        EXPECT_TRUE(text.IsEmpty());
        // a missing block: the plain lookup still searched the resource module
        EXPECT_FALSE(manager.LoadString(text, 0x6543, &language, &module));
        // A missing block still reports kEnglish as the language.
        EXPECT_EQ(language, kEnglish);
        EXPECT_EQ(module, own ? nullptr : AfxGetResourceHandle());
    }
}

TEST(ExtResourceManager, OwnLanguageFallsBack)
{
    // Own-language mode with kGerman preferred, so lookups try German before English.
    CExtResourceManager manager(true, kGerman);
    CString text;
    WORD language = 0;
    // 0x1250 is entry 0 of block 0x126 (0x1250 / 16 + 1), a block that exists in German.
    EXPECT_TRUE(manager.LoadString(text, 0x1250, &language));
    EXPECT_STREQ(text, "Deutscher Text");
    EXPECT_EQ(language, kGerman);
    // only in English: found through the fallback, which is reported
    EXPECT_TRUE(manager.LoadString(text, 0x1234, &language));
    EXPECT_STREQ(text, "Entry four");
    EXPECT_EQ(language, kEnglish);
    // the exact lookup does not fall back
    HRSRC resource = nullptr;
    // Type 6 with name 0x124 is the string block that holds 0x1234; asked for in German only, it
    // is not found and the HRSRC stays null.
    EXPECT_EQ(manager.FindResourceHandle(MAKEINTRESOURCEA(6), MAKEINTRESOURCEA(0x124), kGerman, &language, &resource),
              nullptr);
    EXPECT_EQ(resource, nullptr);
    // The automatic lookup finds the same block through English, in the current resource module.
    EXPECT_EQ(manager.FindResourceHandleAuto(MAKEINTRESOURCEA(6), MAKEINTRESOURCEA(0x124), &language, &resource),
              AfxGetResourceHandle());
    EXPECT_NE(resource, nullptr);
    EXPECT_EQ(language, kEnglish);

    // an accelerator table in both languages: the German one wins
    WORD accelLanguage = 0;
    // Table 0x7330 exists in both languages, so the German one must be picked.
    HACCEL accel = manager.LoadAccelerators(0x7330, &accelLanguage);
    ASSERT_NE(accel, nullptr);
    ACCEL entry = {};
    // Copies only the first entry; the return value is the number copied.
    ASSERT_EQ(::CopyAcceleratorTableA(accel, &entry, 1), 1);
    EXPECT_EQ(entry.cmd, 101);
    EXPECT_EQ(entry.key, 'D');
    // Only these two flag bits are compared.
    EXPECT_EQ(entry.fVirt & (FVIRTKEY | FCONTROL), FVIRTKEY | FCONTROL);
    EXPECT_EQ(accelLanguage, kGerman);
    ::DestroyAcceleratorTable(accel);
}

TEST(ExtResourceManager, MenusReplaceTheHeldMenu)
{
    for (bool own : {false, true})
    {
        SCOPED_TRACE(own ? "own language" : "plain");
        CExtResourceManager manager(own);
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        HMENU old = menu.GetSafeHmenu();
        // the id forms use the low 16 bits only
        EXPECT_TRUE(manager.LoadMenu(menu, 0x10007320));
        EXPECT_NE(menu.GetSafeHmenu(), old);
        EXPECT_FALSE(::IsMenu(old));
        // The loaded menu has two items and the one at position 1 has id 104.
        EXPECT_EQ(menu.GetMenuItemCount(), 2u);
        EXPECT_EQ(menu.GetMenuItemID(1), 104u);
        old = menu.GetSafeHmenu();
        // a failed load still lets go of the old menu
        EXPECT_FALSE(manager.LoadMenu(menu, 0x7399));
        EXPECT_EQ(menu.GetSafeHmenu(), nullptr);
        EXPECT_FALSE(::IsMenu(old));
    }
}

TEST(ExtResourceManager, ToolBarDialogAndInitialisationData)
{
    for (bool own : {false, true})
    {
        SCOPED_TRACE(own ? "own language" : "plain");
        CExtResourceManager manager(own);
        HRSRC resource = nullptr;
        // The toolbar data (type 241) and its bitmap share id 0x7310; 0x7340 is a dialog.
        EXPECT_NE(manager.FindResourceHandleAuto(MAKEINTRESOURCEA(241), MAKEINTRESOURCEA(0x7310), nullptr, &resource),
                  nullptr);
        EXPECT_NE(manager.FindResourceHandleAuto(RT_BITMAP, MAKEINTRESOURCEA(0x7310)), nullptr);
        EXPECT_NE(manager.FindResourceHandleAuto(RT_DIALOG, MAKEINTRESOURCEA(0x7340)), nullptr);

        CExtResourceBuffer buffer;
        HINSTANCE module = nullptr;
        ASSERT_TRUE(
            manager.LoadResourceBufferAuto(buffer, MAKEINTRESOURCEA(241), MAKEINTRESOURCEA(0x7310), nullptr, &module));
        EXPECT_EQ(module, AfxGetResourceHandle());
        // 14 bytes are seven WORDs: words[3] is 3 and words[6], the last, is 101.
        ASSERT_EQ(buffer.GetSize(), 14u);
        const WORD* words = reinterpret_cast<const WORD*>(buffer.GetBuffer());
        EXPECT_EQ(words[3], 3);
        EXPECT_EQ(words[6], 101);

        // the dialog-init list: control, message, length, bytes ... then 0
        ASSERT_TRUE(manager.LoadResourceBufferAuto(buffer, MAKEINTRESOURCEA(240), MAKEINTRESOURCEA(0x7340)));
        const BYTE* p = buffer.GetBuffer();
        std::string texts;
        // Each entry is 8 header bytes plus its data: "One" with its terminating zero is 4 bytes,
        // so p moves 12 bytes per entry; the loop also stops before reading past the buffer.
        while (p + 2 <= buffer.GetBuffer() + buffer.GetSize() && (p[0] | p[1] << 8) != 0)
        {
            EXPECT_EQ(p[0] | p[1] << 8, 0x7341);
            EXPECT_EQ(p[2] | p[3] << 8, 0x0403);
            DWORD length = DWORD(p[4] | p[5] << 8 | p[6] << 16 | p[7] << 24);
            ASSERT_EQ(length, 4u);
            // The data bytes include their terminating zero, so they are read as a C string.
            texts += reinterpret_cast<const char*>(p + 8);
            texts += ';';
            p += 8 + length;
        }
        EXPECT_EQ(texts, "One;Two;");
        // A failed load leaves the buffer empty rather than holding the previous contents.
        EXPECT_FALSE(manager.LoadResourceBufferAuto(buffer, MAKEINTRESOURCEA(240), MAKEINTRESOURCEA(0x7399)));
        EXPECT_TRUE(buffer.IsEmpty());
    }
}

TEST(ExtResourceManager, Bitmaps)
{
    for (bool own : {false, true})
    {
        SCOPED_TRACE(own ? "own language" : "plain");
        // kGerman is preferred, but the bitmap is reported as kEnglish in both modes.
        CExtResourceManager manager(own, kGerman);
        WORD language = 0;
        HINSTANCE module = nullptr;
        // 0x10007310 loads bitmap 0x7310: the bits above the low 16 are ignored, as with the menu
        // ids.
        HBITMAP bitmap = manager.LoadBitmap(0x10007310, &language, &module);
        ASSERT_NE(bitmap, nullptr);
        BITMAP info = {};
        ::GetObjectA(bitmap, sizeof(info), &info);
        EXPECT_EQ(info.bmWidth, 48);
        EXPECT_EQ(info.bmHeight, 15);
        EXPECT_EQ(language, kEnglish);
        EXPECT_EQ(module, AfxGetResourceHandle());
        ::DeleteObject(bitmap);
        EXPECT_EQ(manager.LoadBitmap(0x7399, &language, &module), nullptr);
        EXPECT_EQ(module, own ? nullptr : AfxGetResourceHandle());
    }
}

// After a failed lookup the module out-pointer names the module searched by
// a plain lookup, and nothing after an own-language lookup.
TEST(ExtResourceManager, FailedLookupsReportTheModuleSearched)
{
    // One entry per loading method, so every failure path is checked the same way in both modes.
    struct Loader
    {
        const char* what;
        bool (*load)(CExtResourceManager& manager, WORD* language, HINSTANCE* module);
    };
    const Loader loaders[] = {
        {"LoadString",
         [](CExtResourceManager& m, WORD* l, HINSTANCE* h)
         {
             CString text;
             return m.LoadString(text, 0x6543, l, h);
         }},
        {"LoadResourceBuffer",
         [](CExtResourceManager& m, WORD* l, HINSTANCE* h)
         {
             CExtResourceBuffer buffer;
             return m.LoadResourceBuffer(buffer, MAKEINTRESOURCEA(240), "NO_SUCH_NAME", kEnglish, l, h);
         }},
        {"LoadResourceBufferAuto",
         [](CExtResourceManager& m, WORD* l, HINSTANCE* h)
         {
             CExtResourceBuffer buffer;
             return m.LoadResourceBufferAuto(buffer, MAKEINTRESOURCEA(240), MAKEINTRESOURCEA(0x7399), l, h);
         }},
        {"LoadMenu",
         [](CExtResourceManager& m, WORD* l, HINSTANCE* h)
         {
             CMenu menu;
             return m.LoadMenu(menu, 0x7399, l, h);
         }},
        {"LoadAccelerators",
         [](CExtResourceManager& m, WORD* l, HINSTANCE* h) { return m.LoadAccelerators(0x7399u, l, h) != nullptr; }},
        {"LoadBitmap",
         [](CExtResourceManager& m, WORD* l, HINSTANCE* h) { return m.LoadBitmap(0x7399u, l, h) != nullptr; }},
    };
    for (bool own : {false, true})
    {
        CExtResourceManager manager(own, kGerman);
        for (const Loader& loader : loaders)
        {
            SCOPED_TRACE(std::string(loader.what) + (own ? ", own language" : ", plain"));
            WORD language = 0;
            // A non-null start value shows that the out-pointer was written, also when nullptr is
            // expected.
            HINSTANCE module = reinterpret_cast<HINSTANCE>(1);
            EXPECT_FALSE(loader.load(manager, &language, &module));
            // Every failed lookup reports kEnglish, even with kGerman preferred.
            EXPECT_EQ(language, kEnglish);
            EXPECT_EQ(module, own ? nullptr : AfxGetResourceHandle());
        }
    }
}

// Plain string lookups read the framework's current resource module, the one
// they report, also when a program has set another than itself.
TEST(ExtResourceManager, PlainStringsComeFromTheCurrentResourceModule)
{
    CExtResourceManager manager(false, kEnglish);
    const HINSTANCE hOwn = AfxGetResourceHandle();
    // kernel32 is loaded in every Win32 process and serves here as a resource module without
    // string 0x1234.
    const HINSTANCE hOther = ::GetModuleHandleA("kernel32.dll");
    ASSERT_NE(hOther, nullptr);
    AfxSetResourceHandle(hOther);
    // Non-empty text shows that a failed lookup clears it.
    CString text("left over");
    WORD language = 0;
    HINSTANCE module = nullptr;
    EXPECT_FALSE(manager.LoadString(text, 0x1234, &language, &module));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(module, hOther);
    EXPECT_EQ(language, kEnglish);
    text = "left over";
    // Asking for kGerman with kEnglish as the fallback searches the same module and fails the same
    // way.
    EXPECT_FALSE(manager.LoadStringEx(text, 0x1234, kGerman, kEnglish, &language, &module));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(module, hOther);
    // The own module is set back before the last checks, so the rest of the tests read their own
    // resources.
    AfxSetResourceHandle(hOwn);
    module = nullptr;
    EXPECT_TRUE(manager.LoadString(text, 0x1234, &language, &module));
    EXPECT_EQ(text, CString("Entry four"));
    EXPECT_EQ(module, hOwn);
    EXPECT_EQ(language, kEnglish);
}

TEST(ExtResourceManager, BufferAllocation)
{
    CExtResourceBuffer buffer;
    // A zero-byte allocation fails.
    EXPECT_FALSE(buffer.Alloc(0));
    // The second argument zero-fills the block, which the memcmp below checks over all 8 bytes.
    ASSERT_TRUE(buffer.Alloc(8, true));
    EXPECT_EQ(buffer.GetSize(), 8u);
    const BYTE zero[8] = {};
    EXPECT_EQ(std::memcmp(buffer.GetBuffer(), zero, 8), 0);
    buffer.Free();
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.GetSize(), 0u);
}

TEST(ExtResourceManager, LocaleInfo)
{
    CExtResourceManager manager(true, kGerman);
    char name[64] = {};
    // A positive return means the name was written; it is the English name of the German locale.
    ASSERT_GT(manager.GetLocaleInfo(LOCALE_SENGLANGUAGE, name, sizeof(name)), 0);
    EXPECT_STREQ(name, "German");
}

} // namespace
