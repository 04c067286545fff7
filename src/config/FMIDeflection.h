#pragma once
#include "config/ForumMessage.h"

// Kind name of axis messages; its address identifies the kind.
extern const char FCOM_INPUT_DEFLECTION[];

// An axis binding moved.
class CFMIDeflection : public CForumMessage {
public:
    CFMIDeflection() = default;
    CFMIDeflection(uint32_t dwCommand, float fValue, float fDelta, float fTime)
        : m_dwCommand(dwCommand), m_fValue(fValue), m_fDelta(fDelta), m_fTime(fTime) {}

    // The time is not handed to scripts.
    ForumFieldList GetFieldTypes() const override;

    uint32_t m_dwCommand = 0;
    float m_fValue = 0.0f;   // new value, -1..1
    float m_fDelta = 0.0f;   // the change this message reports
    float m_fTime = 0.0f;
};
