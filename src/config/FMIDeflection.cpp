/*
 * Reports the field types in order: command, value, change.
 */
#include "config/FMIDeflection.h"

const char FCOM_INPUT_DEFLECTION[] = "FCOM_INPUT_DEFLECTION";

ForumFieldList CFMIDeflection::GetFieldTypes() const {
    // Static, so the array outlives the call.
    static constexpr ForumFieldType s_types[] = {ForumFieldType::Unsigned, ForumFieldType::Float,
                                                 ForumFieldType::Float};
    return {s_types, 3};
}
