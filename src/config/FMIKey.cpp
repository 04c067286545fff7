/*
 * Declares the message's three script-visible values as unsigned, signed and float, in that order.
 */
#include "config/FMIKey.h"

const char FCOM_INPUT_KEY[] = "FCOM_INPUT_KEY";

ForumFieldList CFMIKey::GetFieldTypes() const {
    static constexpr ForumFieldType s_types[] = {ForumFieldType::Unsigned, ForumFieldType::Signed,
                                                 ForumFieldType::Float};
    return {s_types, 3};
}
