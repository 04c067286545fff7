/*
 * Turns a member's source name into its field name at run time; null gives an empty one.
 */
#include "edax/FieldName.h"

#include "edax/MemberKey.h"

StringA FieldNameToCaption(const char* pszMemberName)
{
    const std::string caption = edaxdetail::MemberCaption<std::string>(pszMemberName ? pszMemberName : "");
    return StringA(caption.c_str(), static_cast<uint32_t>(caption.size()));
}
