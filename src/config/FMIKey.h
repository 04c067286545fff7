#pragma once
#include "config/ForumMessage.h"

// Kind name of key messages; its address identifies the kind.
extern const char FCOM_INPUT_KEY[];

// A key went down or up: a raw input code on the global input channel, or a
// bound command on a block's channel.
class CFMIKey : public CForumMessage {
public:
    CFMIKey() = default;
    CFMIKey(uint32_t dwCode, int32_t nState, float fTime) : m_dwCode(dwCode), m_nState(nState), m_fTime(fTime) {}

    ForumFieldList GetFieldTypes() const override;

    uint32_t m_dwCode = 0;   // input code or command
    int32_t m_nState = 0;    // 1 down, 0 up
    float m_fTime = 0.0f;    // real time of the event, seconds
};
