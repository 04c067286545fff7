#pragma once
// The base of every message carried by the bus. A message's kind travels
// beside it as the address of its kind-name string: readers compare that
// address, never the text.

#include <cstdint>

using ForumKind = const char*;

// Types of a payload's fields in order, as handed to scripts.
enum class ForumFieldType : uint8_t { Unsigned, Signed, Float };

struct ForumFieldList {
    const ForumFieldType* pTypes;
    uint32_t dwCount;
};

class CForumMessage {
public:
    virtual ~CForumMessage() = default;
    virtual ForumFieldList GetFieldTypes() const = 0;
};
