#pragma once
// A property editor for tests: it lists the fields of each editor pass, keeps
// the items of each list view and in a read pass gives one float field a
// chosen value, as a user's edit would.
#include "edax/EdaxArchive.h"
#include "edax/EdaxEditor.h"

#include <map>
#include <string>
#include <vector>

namespace edaxtest {

class FieldEditor final : public IEdaxEditor {
public:
    void TransferField(EdaxArchive& ar, const EdaxField& field) override
    {
        fields.push_back(field.sName.c_str());
        if (ar.Has(EDAX_READ) && field.sName == sEdited.c_str() && field.eType == EdaxFieldType::Float)
            *static_cast<float*>(field.pValue) = fEdited;
        if (field.eType == EdaxFieldType::OwnedRecords) {
            const auto& items = *static_cast<const EdaxRecordItems*>(field.pValue);
            std::vector<EdaxStruct*>& list = lists[field.sName.c_str()];
            list.clear();
            for (uint32_t i = 0; i < items.dwCount; ++i)
                list.push_back(items.GetItem(i));
        }
    }
    void* InsertRecordItem(EdaxStruct&, void*, void*, uintptr_t, int) override { return &item; }
    void AppendMenuEntry(void*, const char*, uint32_t) override {}
    void* GetSelectedItem(void*) override { return &item; }

    int item = 0;
    std::vector<std::string> fields;
    // The items of each list view, by field name.
    std::map<std::string, std::vector<EdaxStruct*>> lists;
    std::string sEdited;
    float fEdited = 0.0f;
};

} // namespace edaxtest
