/*
 * Reads a shell's DDE execute string of bracketed open commands into a list of paths. Each command
 * must be `[`, "open" in any case, `(`, one non-empty parameter, `)` and `]`, with blanks allowed
 * between the parts. Paths collect in a local array and reach the caller only when the whole
 * string parsed, so a refusal leaves the caller's array empty.
 */
#include "framework/core/ShellExecuteString.h"

namespace
{

void SkipBlanks(const char*& p)
{
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
}

// One parameter, quoted or plain; p is left after it.
bool ReadParameter(const char*& p, CString& value)
{
    if (*p != '"')
    {
        // A plain parameter ends at the list's end; it has no quotes, commas
        // or parentheses of its own.
        const char* pStart = p;
        while (*p && *p != ')' && *p != ',' && *p != '(' && *p != '"' && *p != '[' && *p != ']')
            ++p;
        int nLength = int(p - pStart);
        // Trailing blanks are cut, so `open(C:\a.kxp )` gives "C:\a.kxp"; an all-blank plain
        // parameter counts as none.
        while (nLength > 0 && (pStart[nLength - 1] == ' ' || pStart[nLength - 1] == '\t'))
            --nLength;
        value = CString(pStart, nLength);
        return nLength > 0;
    }
    ++p;
    value.Empty();
    for (;;)
    {
        if (*p == '\0')
            return false;
        if (*p == '"')
        {
            // A doubled quote stands for one: the first quote is skipped and the second is
            // appended. A string that ends before the closing quote fails.
            if (p[1] != '"')
            {
                ++p;
                return true;
            }
            ++p;
        }
        value += *p++;
    }
}

bool StartsWithNoCase(const char* p, const char* word)
{
    for (; *word; ++p, ++word)
    {
        // Only the input is lowered, so the word must be given in lower case.
        const char c = (*p >= 'A' && *p <= 'Z') ? char(*p - 'A' + 'a') : *p;
        if (c != *word)
            return false;
    }
    return true;
}

} // namespace

bool ParseShellOpenCommands(LPCSTR lpszCommands, CStringArray& paths)
{
    paths.RemoveAll();
    const char* p = lpszCommands != nullptr ? lpszCommands : "";
    CStringArray found;
    SkipBlanks(p);
    while (*p)
    {
        if (*p++ != '[')
            return false;
        SkipBlanks(p);
        if (!StartsWithNoCase(p, "open"))
            return false;
        // Prefix matching alone would accept "opened", but the next character then fails the `(`
        // check.
        p += 4;
        SkipBlanks(p);
        if (*p++ != '(')
            return false;
        SkipBlanks(p);
        CString path;
        if (!ReadParameter(p, path) || path.IsEmpty())
            return false;
        SkipBlanks(p);
        if (*p++ != ')')
            return false;
        SkipBlanks(p);
        if (*p++ != ']')
            return false;
        found.Add(path);
        SkipBlanks(p);
    }
    if (found.IsEmpty())
        return false;
    paths.Copy(found);
    return true;
}
