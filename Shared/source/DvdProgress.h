#pragma once
// The progress sink that every long operation of the engine reports to. The
// operation picks the unit of total and position (sectors, bytes or items)
// and polls IsCancelled in each long loop; that poll is the only way it
// learns of a cancel. A sink is called only on the thread running the
// operation.

#include <cstdint>
#include <string>

class CDvdProgress
{
public:
    virtual ~CDvdProgress() = default;
    virtual void SetText(const char* text) = 0;
    virtual uint64_t GetRange() = 0;
    virtual uint64_t GetPosition() = 0;
    virtual const char* GetText() = 0;
    // Also sets the position to 0.
    virtual void SetRange(uint64_t total) = 0;
    virtual void Advance(uint64_t delta) = 0;
    virtual void SetPosition(uint64_t position) = 0;
    virtual bool IsCancelled() = 0;
};

// The state of a sink (range, position, text), put back when an inner step
// that reported its own progress is done.
class CSavedProgress
{
public:
    // pProgress may be null: then nothing is saved or restored.
    explicit CSavedProgress(CDvdProgress* pProgress) : m_pProgress(pProgress)
    {
        if (!m_pProgress)
            return;
        m_nRange = m_pProgress->GetRange();
        m_nPosition = m_pProgress->GetPosition();
        const char* pszText = m_pProgress->GetText();
        m_text = pszText ? pszText : "";
    }
    void Restore()
    {
        if (!m_pProgress)
            return;
        m_pProgress->SetRange(m_nRange);
        m_pProgress->SetPosition(m_nPosition);
        m_pProgress->SetText(m_text.c_str());
    }

private:
    CDvdProgress* m_pProgress;
    uint64_t m_nRange = 0;
    uint64_t m_nPosition = 0;
    std::string m_text;
};
